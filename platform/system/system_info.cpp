/*
 * Answers a program's questions about the phone: screen size, work area, OS version, platform
 * texts and memory. The functions ending in Of work out their answers from a profile passed in and
 * read no shared state, so they can be run on any profile. The API calls take the profile from
 * LinkProfile(), check the caller's buffer first, and mostly report failure through SetLastError.
 * The memory figures are constants and do not follow the profile.
 */
#include "system/system.h"

#include "screen/screen.h"

#include "text/utf.h"

#include <algorithm>
#include <string>

namespace {

constexpr DWORD kMB = 1024 * 1024;

BOOL CopyText(const std::string& text, UINT bytes, LPVOID out) {
    std::u16string t = Utf8ToUtf16(text);
    // The size is in bytes and the terminator needs room too: for 14 characters, 28 bytes give 14
    // < 15 and fail, 30 bytes pass.
    if (!out || (size_t)bytes / sizeof(WCHAR) < t.size() + 1) {
        SetLastError(out ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WCHAR* w = (WCHAR*)out;
    std::copy(t.begin(), t.end(), w);
    w[t.size()] = 0;
    return TRUE;
}

bool Turned(const PhoneProfile& p) {
    return p.orientation == 90 || p.orientation == 270;
}

} // namespace

int SystemMetricOf(const PhoneProfile& p, int nIndex) {
    switch (nIndex) {
    case SM_CXSCREEN:
        return Turned(p) ? p.screen_height : p.screen_width;
    case SM_CYSCREEN:
        return Turned(p) ? p.screen_width : p.screen_height;
    default:
        return 0;
    }
}

RECT SystemWorkAreaOf(const PhoneProfile& p) {
    // Whole steps, at least 1: a dpi of 192 gives 2 and a top of 52, a dpi of 131 gives 1 and a
    // top of 26.
    int scale = std::max(1, p.dpi / 96);
    return RECT{0, 26 * scale, SystemMetricOf(p, SM_CXSCREEN), SystemMetricOf(p, SM_CYSCREEN)};
}

void SystemVersionOf(const PhoneProfile& p, OSVERSIONINFOW& out) {
    // Clearing the record would wipe the size the caller set, so it is saved and put back.
    DWORD size = out.dwOSVersionInfoSize;
    out = OSVERSIONINFOW{};
    out.dwOSVersionInfoSize = size;
    out.dwMajorVersion = (DWORD)p.os_major;
    out.dwMinorVersion = (DWORD)p.os_minor;
    out.dwBuildNumber = (DWORD)p.os_build;
    out.dwPlatformId = VER_PLATFORM_WIN32_CE;
}

int GetSystemMetrics(int nIndex) {
    // The screen turns while the phone runs: its size is the screen's, not the profile's.
    int w, h;
    if ((nIndex == SM_CXSCREEN || nIndex == SM_CYSCREEN) && ScreenUserViewSize(&w, &h))
        return nIndex == SM_CXSCREEN ? w : h;
    return SystemMetricOf(LinkProfile(), nIndex);
}

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT) {
    const PhoneProfile& p = LinkProfile();
    switch (uiAction) {
    case SPI_GETWORKAREA:
        if (!pvParam) break;
        *(RECT*)pvParam = SystemWorkAreaOf(p);
        return TRUE;
    case SPI_GETPLATFORMTYPE:
        return CopyText(p.platform_type, uiParam, pvParam);
    case SPI_GETOEMINFO:
        return CopyText(p.oem_info, uiParam, pvParam);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(info ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SystemVersionOf(LinkProfile(), *info);
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS s) {
    if (!s) return;
    *s = MEMORYSTATUS{};
    s->dwLength = sizeof(MEMORYSTATUS);
    s->dwTotalPhys = 128 * kMB;
    s->dwAvailPhys = 52 * kMB;
    // The product needs 64 bits: 54525952 * 100 is above the DWORD range. The share free is 40
    // after rounding down, so the load is 60.
    s->dwMemoryLoad = 100 - (DWORD)((uint64_t)s->dwAvailPhys * 100 / s->dwTotalPhys);
    s->dwTotalVirtual = 32 * kMB;
    s->dwAvailVirtual = 24 * kMB;
}
