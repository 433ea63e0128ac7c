// The long-press Send shortcut, the radios and switching the phone off. A swap runs on
// the phone-line thread (RunCaller) and a restore on the main thread: one lock keeps the
// phone's own shortcut from being lost between the two.
#include "long_send.h"

#include "file/folders.h"
#include "radio/radio.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"

#include <mutex>

namespace {

constexpr WCHAR kLongSend[] = u"\\windows\\long_send.lnk";
constexpr WCHAR kLongSendBackup[] = u"\\windows\\long_send.bak";

std::mutex g_long_send_lock;

bool Exists(LPCWSTR path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool IsSlideToAnswerActive() {
    ServiceGlobals& g = g_service;
    BYTE state = g.CallerState;
    return (g.Slide2Answer == 2 && (state == 1 || state == 2)) ||
           (g.Slide2Answer != 0 && state == 1);
}

void SwapLongSend() {
    ServiceGlobals& g = g_service;
    std::lock_guard<std::mutex> lock(g_long_send_lock);
    if (Exists(kLongSend) && !Exists(kLongSendBackup)) MoveFileW(kLongSend, kLongSendBackup);
    WCHAR programs[MAX_PATH] = {};
    WCHAR shortcut[MAX_PATH] = {};
    SHGetSpecialFolderPath(0, programs, CSIDL_PROGRAMS, FALSE);
    swprintf(shortcut, MAX_PATH, u"%s\\veyra\\veyra.lnk", programs);
    CopyFileW(shortcut, kLongSend, FALSE);
    g.LongSendSwapped = 1;
    DebugLog(u"%s %d", shortcut, Exists(shortcut) ? 1 : 0);
}

void RestoreLongSend() {
    ServiceGlobals& g = g_service;
    std::lock_guard<std::mutex> lock(g_long_send_lock);
    if (Exists(kLongSendBackup)) {
        DeleteFileW(kLongSend);
        MoveFileW(kLongSendBackup, kLongSend);
    } else if (g.LongSendSwapped) {
        DeleteFileW(kLongSend);
    }
    g.LongSendSwapped = 0;
}

bool LoadRadioFunctions() {
    ServiceGlobals& g = g_service;
    g.RadioLibrary = LoadLibraryW(u"ossvcs.dll");
    if (!g.RadioLibrary) return false;
    FARPROC* slots[] = {&g.ListRadiosProc, &g.SetRadioProc, &g.FreeRadiosProc, &g.RadioProc218};
    const WORD ordinals[] = {RADIO_ORDINAL_LIST, RADIO_ORDINAL_SET, RADIO_ORDINAL_FREE,
                             RADIO_ORDINAL_UNUSED};
    for (int i = 0; i < 4; i++) {
        *slots[i] = GetProcAddressW(g.RadioLibrary, (LPCWSTR)(uintptr_t)ordinals[i]);
        if (!*slots[i]) return false;
    }
    return true;
}

void FreeRadioFunctions() {
    ServiceGlobals& g = g_service;
    if (g.RadioLibrary) FreeLibrary(g.RadioLibrary);
    g.RadioLibrary = 0;
    g.ListRadiosProc = g.SetRadioProc = g.FreeRadiosProc = g.RadioProc218 = nullptr;
}

int SetRadioState(DWORD type, DWORD state) {
    ServiceGlobals& g = g_service;
    if (!g.ListRadiosProc || !g.SetRadioProc || !g.FreeRadiosProc || !g.RadioProc218) return -1;
    RADIODEVICE* list = nullptr;
    if (FAILED(((GetWirelessDevicesProc)(void*)g.ListRadiosProc)(&list, 0))) return -1;
    if (!list) return 0;
    HRESULT last = S_OK;
    for (RADIODEVICE* d = list; d; d = d->next)
        if (d->type == type)
            last = ((ChangeRadioStateProc)(void*)g.SetRadioProc)(d, state, RADIODEVICES_PRE_SAVE);
    ((FreeDeviceListProc)(void*)g.FreeRadiosProc)(list);
    return FAILED(last) ? -2 : 0;
}

void DeviceOff() {
    HMODULE lib = LoadLibraryW(u"HTCUtil.dll");
    if (!lib) return;
    FARPROC off = GetProcAddressW(lib, u"HTCUtilDeviceOff");
    DebugLog(u"HTCUtilDeviceOff");
    if (off) off();
    FreeLibrary(lib);
}
