// The phone's call state, the ringer, the power key and the shell's bars as the timers
// and the caller screen use them.
#include "common/log.h"
#include "kernel/kernel.h"
#include "lock_globals.h"
#include "lock_timers.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "window/message.h"
#if __has_include("shell/shell.h")
#include "shell/shell.h"
#include "window/keyboard.h"
#define VEYRA_HAS_SHELL_CALLS 1
#endif

namespace {
constexpr DWORD PHONE_STATUS_INCOMING = 0x10000;
constexpr BYTE VK_OFF_KEY = 0xDF;
constexpr DWORD KEY_SILENT = 4, KEY_UP = 2;
constexpr WPARAM HOTKEY_VOLUME_ID = 2;
constexpr LPARAM HOTKEY_VOLUME_DOWN = 0x750000, HOTKEY_VOLUME_UP = 0x751000;

void PressKey(BYTE vk, DWORD flags) {
#ifdef VEYRA_HAS_SHELL_CALLS
    keybd_event(vk, 0, flags, 0);
#else
    (void)vk;
    (void)flags;
#endif
}

void ShellBars(HWND window, DWORD flags) {
#ifdef VEYRA_HAS_SHELL_CALLS
    SHFullScreen(window, flags);
#else
    (void)window;
    (void)flags;
#endif
}
} // namespace

bool IsIncomingCall() {
    DWORD status = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", &status)))
        return false;
    return (status & PHONE_STATUS_INCOMING) != 0;
}

bool IsSlide2AnswerCall(const LockGlobals& g) {
    BYTE s2a = g.settings.Slide2Answer, call = g.modes.CallType;
    return (s2a == 2 && (call == CallIncomingLocked || call == CallIncomingUnlocked)) ||
           (s2a != 0 && call == CallIncomingLocked);
}

void MuteRing(LockGlobals& g) {
    WriteLog(u"MuteRing %0X", (unsigned)(UINT_PTR)g.ShellTaskBar);
    if (g.modes.CallType == CallWaiting || !g.ShellTaskBar) return;
    PostMessageW(g.ShellTaskBar, WM_HOTKEY, HOTKEY_VOLUME_ID, HOTKEY_VOLUME_DOWN);
    PostMessageW(g.ShellTaskBar, WM_HOTKEY, HOTKEY_VOLUME_ID, HOTKEY_VOLUME_UP);
}

void PowerOffDevice(LockGlobals& g) {
    KillAllTimer(g, false);
    WriteLog(u"Powering OFF");
    Sleep(60);
    PressKey(VK_OFF_KEY, KEY_SILENT);
    PressKey(VK_OFF_KEY, KEY_UP | KEY_SILENT);
    Sleep(60);
}

void FullScreenOn(LockGlobals& g) {
    ShellBars(g.LockWindow, g.settings.FullScreenHideFlags);
}

void FullScreenOff(LockGlobals& g) {
    ShellBars(g.LockWindow, g.settings.FullScreenShowFlags);
}
