// The phone's call state, the ringer, the power key and the shell's bars as the timers
// and the caller screen use them.
#include "common/log.h"
#include "kernel/kernel.h"
#include "lock_globals.h"
#include "lock_timers.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "shell/shell.h"
#include "window/keyboard.h"
#include "window/message.h"

namespace {
constexpr DWORD PHONE_STATUS_INCOMING = 0x10000;
constexpr BYTE VK_OFF_KEY = 0xDF;
constexpr WPARAM HOTKEY_VOLUME_ID = 2;
constexpr LPARAM HOTKEY_VOLUME_DOWN = 0x750000, HOTKEY_VOLUME_UP = 0x751000;
} // namespace

// A status that cannot be read counts as no incoming call. Only one bit is tested, so the others
// do not matter: 0x10003 is an incoming call, 0x0FFFF is not.
bool IsIncomingCall() {
    DWORD status = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", &status)))
        return false;
    return (status & PHONE_STATUS_INCOMING) != 0;
}

// Slide2Answer 0 turns the slider off for calls, 2 covers incoming calls on a locked and an
// unlocked device, and every other value covers the locked one only.
bool IsSlide2AnswerCall(const LockGlobals& g) {
    BYTE s2a = g.settings.Slide2Answer, call = g.modes.CallType;
    return (s2a == 2 && (call == CallIncomingLocked || call == CallIncomingUnlocked)) ||
           (s2a != 0 && call == CallIncomingLocked);
}

// The ringer is silenced by posting a hotkey press and its release to the taskbar. The two lparams
// carry the same key in the high word and differ only in the 0x1000 bit of the low word. During a
// waiting call, or without a taskbar window, nothing is posted.
void MuteRing(LockGlobals& g) {
    WriteLog(u"MuteRing %0X", (unsigned)(UINT_PTR)g.ShellTaskBar);
    if (g.modes.CallType == CallWaiting || !g.ShellTaskBar) return;
    PostMessageW(g.ShellTaskBar, WM_HOTKEY, HOTKEY_VOLUME_ID, HOTKEY_VOLUME_DOWN);
    PostMessageW(g.ShellTaskBar, WM_HOTKEY, HOTKEY_VOLUME_ID, HOTKEY_VOLUME_UP);
}

// Presses and releases the off key in software, silently. The two sleeps hold up the calling
// thread for about 120 ms altogether.
void PowerOffDevice(LockGlobals& g) {
    KillAllTimer(g, false);
    WriteLog(u"Powering OFF");
    Sleep(60);
    keybd_event(VK_OFF_KEY, 0, KEYEVENTF_SILENT, 0);
    keybd_event(VK_OFF_KEY, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
    Sleep(60);
}

void FullScreenOn(LockGlobals& g) {
    SHFullScreen(g.LockWindow, g.settings.FullScreenHideFlags);
}

void FullScreenOff(LockGlobals& g) {
    SHFullScreen(g.LockWindow, g.settings.FullScreenShowFlags);
}
