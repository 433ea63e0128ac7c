// The volume-key hook: the volume keys ask the lock screen for its volume overlay while
// no call rings and no camera, radio or full-screen player has the keys. The hook runs
// on the phone's hook thread in this program; install and removal are serialized because
// the phone-line thread switches it off while timers switch it on.
#include "lock_screen.h"
#include "phone_line.h"
#include "protocol/protocol.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"

#include <mutex>

namespace {

std::mutex g_hook_lock;

constexpr DWORD VK_VOLUME_UP = 0x75, VK_VOLUME_DOWN = 0x76;

// Binds all three functions or none. HookLibrary is set last, so a value there means the pointers
// are usable, and after a failure the next call starts over.
bool BindHookFunctions() {
    ServiceGlobals& g = g_service;
    if (g.HookLibrary) return true;
    HMODULE lib = LoadLibraryW(u"coredll.dll");
    if (!lib) return false;
    g.SetWindowsHookExProc = (HHOOK(*)(int, HOOKPROC, HINSTANCE, DWORD))(void*)GetProcAddressW(
        lib, u"SetWindowsHookExW");
    g.UnhookWindowsHookExProc = (BOOL(*)(HHOOK))(void*)GetProcAddressW(lib, u"UnhookWindowsHookEx");
    g.CallNextHookExProc =
        (LRESULT(*)(HHOOK, int, WPARAM, LPARAM))(void*)GetProcAddressW(lib, u"CallNextHookEx");
    if (!g.SetWindowsHookExProc || !g.UnhookWindowsHookExProc || !g.CallNextHookExProc) {
        FreeLibrary(lib);
        return false;
    }
    g.HookLibrary = lib;
    return true;
}

LRESULT PassOn(int code, WPARAM message, LPARAM data) {
    ServiceGlobals& g = g_service;
    // Copied once, because SetKeyboardHook(false) may clear the pointer on another thread between
    // the test and the call.
    auto next = g.CallNextHookExProc;
    return next ? next(g.KeyHook, code, message, data) : 0;
}

} // namespace

// Compares the beginning of the class name without regard to case. With no foreground window the
// name stays empty and neither matches.
bool IsMediaAppInFront() {
    HWND fg = GetForegroundWindow();
    WCHAR cls[64] = {};
    if (fg) GetClassNameW(fg, cls, 64);
    DebugLog(u"Volume FG: %s, 0x%0X", cls, fg);
    return _wcsnicmp(cls, u"PlayerFullScreen", 16) == 0 || _wcsnicmp(cls, u"FMRadioMain", 11) == 0;
}

// Looks for the windows anywhere, not just in front, so a camera left open in the background keeps
// the volume keys as well.
bool IsCameraOrRadioOpen() {
    static const LPCWSTR kClasses[] = {u"camera", u"arcsoft_camera", u"fmradiomain", u"MITSCAMERA"};
    for (LPCWSTR cls : kClasses)
        if (FindWindowW(cls, nullptr)) return true;
    return false;
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM message, LPARAM data) {
    ServiceGlobals& g = g_service;
    if (code != HC_ACTION || g.DisplayOff) return PassOn(code, message, data);
    DWORD key = ((const KBDLLHOOKSTRUCT*)data)->vkCode;
    // Only the volume keys are logged: any other key may be part of a PIN.
    if (key == VK_VOLUME_UP)
        DebugLog(u"Key: volume up");
    else if (key == VK_VOLUME_DOWN)
        DebugLog(u"Key: volume down");
    if (!g.VolumeControl || g.Incoming || IsMediaAppInFront() || IsCameraOrRadioOpen())
        return PassOn(code, message, data);
    // Lets the next events through untouched, one per count: with 2, two events pass before keys
    // are examined again. Presses and releases both count, as the message is not looked at.
    if (DWORD skip = g.HookSkipCount) {
        g.LastHookKey = 0;
        g.HookSkipCount = skip - 1;
        DebugLog(u"Skipped: 0x%0X (%d)", 0, (int)(skip - 1));
        return PassOn(code, message, data);
    }
    if (key == 0xC8) {
        g.HookSkipCount = 1;
        return 1;
    }
    // These keys pass without being remembered, so 0x5C, then 0x26, then volume up still meets the
    // next condition.
    if ((key >= 0x26 && key <= 0x28) || key == 0xDF) return PassOn(code, message, data);
    if (key == VK_VOLUME_UP && g.LastHookKey == 0x5C) {
        g.HookSkipCount = 2;
        return PassOn(code, message, data);
    }
    if (key != VK_VOLUME_UP && key != VK_VOLUME_DOWN) {
        g.LastHookKey = (BYTE)key;
        return PassOn(code, message, data);
    }
    if (g.VolumeOverlayUp) return PassOn(code, message, data);
    // With the lock screen in front its window gets the keys directly, unless NoVolumeKeyLock is
    // set.
    if (!g.NoVolumeKeyLock && g.LockScreenWindow && GetForegroundWindow() == g.LockScreenWindow)
        return PassOn(code, message, data);
    SendToLockScreen(WM_VolumeControl, 1);
    // Returning 1 keeps this event from the rest of the system. The added count lets the following
    // one, normally the release of the same key, pass without asking for the overlay again.
    g.HookSkipCount = g.HookSkipCount + 1;
    return 1;
}

void SetKeyboardHook(bool on) {
    ServiceGlobals& g = g_service;
    std::lock_guard<std::mutex> lock(g_hook_lock);
    if (g.NoKeyBoardHook) return;
    if (!BindHookFunctions()) return;
    if (on) {
        if (g.KeyHook) {
            DebugLog(u"Already Key Hooked");
            return;
        }
        HHOOK hook = g.SetWindowsHookExProc(WH_KEYBOARD_LL, KeyboardHookProc, g.Instance, 0);
        if (hook) {
            g.KeyHook = hook;
            DebugLog(u"Turn on Key Hook %0X", hook);
            return;
        }
        DebugLog(u"Turn on Key Hook failed");
        // From now on every call returns at the top, so the message box appears once and no
        // further attempt is made while the flag is set.
        g.NoKeyBoardHook = 1;
        MessageBoxW(0, u"Cannot hook the keyboard. Some of the functions will be disabled.",
                    u"Corvel2 Message", MB_ICONINFORMATION);
        return;
    }
    if (g.KeyHook) {
        if (g.UnhookWindowsHookExProc(g.KeyHook)) {
            // Cleared only after a successful removal. Otherwise the handle stays, a later
            // switch-off tries again and a switch-on finds the hook still in place.
            g.KeyHook = 0;
            DebugLog(u"Turn off Key Hook");
        } else {
            DebugLog(u"Turn off Key Hook failed");
        }
    }
    // A hook still installed keeps the library its procedures came from.
    if (!g.KeyHook) {
        FreeLibrary(g.HookLibrary);
        g.HookLibrary = 0;
        g.SetWindowsHookExProc = nullptr;
        g.UnhookWindowsHookExProc = nullptr;
        g.CallNextHookExProc = nullptr;
    }
}

void InCallLockStart() {
    ServiceGlobals& g = g_service;
    if (!IsInCallLock()) return;
    DebugLog(u"IsInCallLock CID=%d IWND=%0X CWND=%0X", +g.CallerID, g.IncomingWindow.get(),
             g.CallDialog.get());
    // The timer is set for any in-call lock; the messages below also need CallerID and both call
    // windows.
    SetTimer(g.ServiceWindow, TIMER_RELOCK_AFTER_CALL, 1600, nullptr);
    if (g.CallerID && g.IncomingWindow && g.CallDialog) {
        // Posted before the update, so the lock screen handles the flag first: messages posted by
        // one thread to one window keep their order.
        if (g.Locked) PostToLockScreen(WM_SetLockedFlag, 0);
        if (g.LockScreenWindow) PostMessageW(g.LockScreenWindow, WM_UpdateInCall, g.CallDialog, 0);
    }
}
