/*
 * Brings the lock window to the front and keeps the time of locking in the registry. FadeInStart
 * runs the whole sequence, from foreground, full screen and display to the lock time, the
 * curtains, the timers and the notice to the service, while SetSlideForeground does only the first
 * three steps. A stored time of 0 stands for no lock, so FadeInStart writes one only then, and
 * showing the screen again while locked keeps the first time.
 */
#include "lock_show.h"

#include "common/log.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "transitions.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "registry/registry.h"
#include "time/time.h"
#include "window/window.h"

namespace {
constexpr LPCWSTR LAST_LOCK_TIME = u"LastLockTime";

void BringToFront(LockGlobals& g) {
    HWND front = GetForegroundWindow();
    if (front != g.LockWindow) {
        WriteLog(u"FG is 0%X", (unsigned)(UINT_PTR)front);
        SetForegroundWindow(g.LockWindow);
    }
}
} // namespace

void FadeInStart(LockGlobals& g, bool transition) {
    WriteLog(u"FadeInStart %d", transition ? 1 : 0);
    BringToFront(g);
    FullScreenOn(g);
    ResumeDisplay(g.display);
    // The lock time is that of the first showing after an unlock; a showing after a call
    // records none.
    if (!g.modes.FrameHold && LoadLastLockTime() == 0) SaveLastLockTime(GetLocalSeconds());
    // Cleared only after the test above has used it, so it holds back the lock time for one
    // showing.
    g.modes.FrameHold = 0;
    g.content.WallpaperPosition = 1.0;
    g.modes.LockScreenShown = 1;
    if (transition) CloseCurtains(g, true);
    SetAllTimer(g);
    PostToService(WM_Locked, 0, 0);
    g.modes.LockedFlag = 1;
}

void SetSlideForeground(LockGlobals& g) {
    WriteLog(u"SetSlideForeground");
    BringToFront(g);
    FullScreenOn(g);
    ResumeDisplay(g.display);
}

void SaveLastLockTime(LONGLONG seconds) {
    HKEY key = 0;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return;
    BYTE bytes[8];
    // Lowest byte first, whatever the processor's byte order: 0x0102 is stored as 02 01 and six
    // zeros. LoadLastLockTime puts the bytes together in the same order.
    for (int i = 0; i < 8; i++)
        bytes[i] = (BYTE)((ULONGLONG)seconds >> (8 * i));
    RegSetValueExW(key, LAST_LOCK_TIME, 0, REG_BINARY, bytes, sizeof bytes);
    RegFlushKey(key);
    RegCloseKey(key);
    WriteLog(u"SaveLastLockTime %0X", (unsigned)(ULONGLONG)seconds);
}

LONGLONG LoadLastLockTime() {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 0;
    // Zeroed so that a shorter value still reads as a number with its upper bytes 0.
    BYTE bytes[8] = {};
    DWORD type = 0, size = sizeof bytes;
    LONGLONG seconds = 0;
    if (RegQueryValueExW(key, LAST_LOCK_TIME, nullptr, &type, bytes, &size) == ERROR_SUCCESS)
        for (int i = 0; i < 8; i++)
            seconds |= (LONGLONG)((ULONGLONG)bytes[i] << (8 * i));
    RegCloseKey(key);
    return seconds;
}

// FILETIME counts steps of 100 ns, so ten million make a second and the rest is cut: 25,000,000
// ticks give 2. Being local time, the result jumps when the clock or the time zone changes.
LONGLONG GetLocalSeconds() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    ULONGLONG ticks = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    const LONGLONG seconds = (LONGLONG)(ticks / 10000000ull);
    WriteLog(u"Current Sec %0X", (unsigned)seconds);
    return seconds;
}
