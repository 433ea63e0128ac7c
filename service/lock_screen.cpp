/*
 * Finds the lock screen program's window, starts the program when there is none, and shows, hides
 * and messages it. The window handle is kept in g_service and looked up again once that window is
 * gone. WakeLockScreen and RunCaller can both start the program; they set WakeStarted and a timer,
 * because the window appears only some time after the launch. Bringing the lock screen forward
 * while locked also subclasses the desktop and Manila, and hiding it undoes that. The wallpaper
 * functions share one timer and the minute it was last started or served.
 */
#include "lock_screen.h"

#include "long_send.h"

#include "protocol/protocol.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "service_start.h"

void FindLockScreen() {
    ServiceGlobals& g = g_service;
    if (g.LockScreenWindow && IsWindow(g.LockScreenWindow)) return;
    g.LockScreenWindow = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    DebugLog(u"SlideWnd %0X", g.LockScreenWindow.get());
}

// True means that a window was found, not that the message was handled. The display state travels
// along as lParam.
bool PostToLockScreen(UINT msg, WPARAM wparam) {
    FindLockScreen();
    if (!g_service.LockScreenWindow) return false;
    PostMessageW(g_service.LockScreenWindow, msg, wparam, g_service.DisplayOff);
    return true;
}

// Waits until the lock screen has handled the message, unlike PostToLockScreen, so a busy lock
// screen holds up the caller.
void SendToLockScreen(UINT msg, WPARAM wparam) {
    FindLockScreen();
    if (g_service.LockScreenWindow) SendMessageW(g_service.LockScreenWindow, msg, wparam, 0);
}

bool IsLockScreenInFront() {
    HWND front = GetForegroundWindow();
    DebugLog(u"Already Locked? %0X(%0X)", front, g_service.LockScreenWindow.get());
    // Without the test for 0, no foreground window and no lock screen would compare as equal and
    // count as in front.
    return front != 0 && front == g_service.LockScreenWindow;
}

void BringLockScreenForward() {
    DebugLog(u"SetSlideForeground");
    ShowWindow(g_service.LockScreenWindow, SW_SHOW);
    PostMessageW(g_service.LockScreenWindow, WM_SETFOCUS, 1, 0);
    SubclassManila();
    SubclassDesktop();
}

void HideLockScreen() {
    // Restored before the window is looked up, so the task bar comes back even when no lock screen
    // exists.
    RestoreManila();
    RestoreDesktop();
    FindLockScreen();
    if (!g_service.LockScreenWindow) return;
    DebugLog(u"Hiding Veyra");
    ShowWindow(g_service.LockScreenWindow, SW_HIDE);
}

// True means the program was launched; its window may not exist yet.
bool StartLockScreenProgram(bool hidden) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = g_service.VeyraPath;
    info.lpParameters = hidden ? LOCK_START_HIDDEN : nullptr;
    info.nShow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    if (!ShellExecuteEx(&info)) return false;
    // The service never waits on the program: the handle is not kept.
    if (info.hProcess) CloseHandle(info.hProcess);
    return true;
}

// SetForegroundWindow with the lowest bit of the handle set brings the window forward
// with the windows it owns.
static void ShowAndBringForward(HWND w) {
    ShowWindow(w, SW_SHOW);
    if (!SetForegroundWindow((HWND)(w | 1))) SetForegroundWindow(w);
}

void WakeLockScreen(bool bring_forward, bool start_hidden) {
    ServiceGlobals& g = g_service;
    DebugLog(u"Awaking Veyra cl:%d lk:%d", bring_forward ? 1 : 0, g.Locked.get());
    // A busy phone stops a visible wake, but not a hidden start, which puts nothing in front of
    // the call.
    if (!start_hidden && IsPhoneBusy()) return;
    if (bring_forward && g.Locked) {
        HWND front = GetForegroundWindow();
        if (front && front == g.LockScreenWindow) return;
        DebugLog(u"GW %0X", front);
        BringLockScreenForward();
        return;
    }
    DebugLog(u"Awaking Veyra");
    DebugLog(u"Incoming=%d Talking=%d OnHold=%d Dialing=%d", +g.Incoming, +g.Talking, IsOnHold(),
             +g.Dialing);
    FindLockScreen();
    if (g.LockScreenWindow) ShowAndBringForward(g.LockScreenWindow);
    // The first attempt may not have reached the front, so an existing window gets a second one.
    // With no window the program is started, and WakeStarted prevents another launch while that
    // one is under way.
    if (!g.LockScreenWindow || GetForegroundWindow() != g.LockScreenWindow) {
        if (g.LockScreenWindow) {
            ShowAndBringForward(g.LockScreenWindow);
        } else if (!g.WakeStarted) {
            g.WakeStarted = 1;
            if (start_hidden) {
                DebugLog(u"Start & Hide Veyra");
                g.Locked = 0;
            }
            StartLockScreenProgram(start_hidden);
            SetTimer(g.ServiceWindow, TIMER_FIND_LOCK_SCREEN, 1000, nullptr);
        }
    }
    DebugLog(u"Finish Awaking Veyra");
}

// Posts the caller screen once: CallerPosted ends later calls early. It stays 0 when no window was
// found, so a following call tries again.
void RunCaller(bool repeat) {
    ServiceGlobals& g = g_service;
    DebugLog(u"RunCaller: %d(%d)", +g.CallerState, +g.CallerPosted);
    if (g.CallerPosted) return;
    if (g.PhoneSkinned) {
        if (IsSlideToAnswerActive() && !g.S2AAnsKey)
            SwapLongSend();
        else
            RestoreLongSend();
    }
    FindLockScreen();
    if (g.LockScreenWindow) {
        PostMessageW(g.LockScreenWindow, WM_RunCaller, g.ServiceWindow, g.CallerState);
        SetWindowLongW(g.LockScreenWindow, GWL_EXSTYLE,
                       WS_EX_NODRAG | WS_EX_ABOVESTARTUP | WS_EX_TOPMOST);
        g.CallerPosted = 1;
        DebugLog(u"Posted Caller: %d(%d)", +g.CallerState, +g.CallerPosted);
    } else {
        // The phone is busy while it rings, so WakeLockScreen would not start the lock
        // screen: start it here, at most once a second; its WM_LockScreenReady brings the
        // caller screen.
        DWORD now = GetTickCount();
        // The flag lets the first start through whatever the tick holds. The unsigned difference
        // survives the counter's wrap: from 0xFFFFFF00 to 100 is 356 ms, too soon for another
        // start.
        if (!g.CallerStartedLockScreen || now - g.CallerLockStartTick >= 1000) {
            g.CallerStartedLockScreen = 1;
            g.CallerLockStartTick = now;
            g.WakeStarted = 1;
            StartLockScreenProgram(false);
            SetTimer(g.ServiceWindow, TIMER_FIND_LOCK_SCREEN, 1000, nullptr);
        }
    }
    if (repeat) g.CallerShown = 1;
    g.PropNameForwarded = 0;
}

void PostAndRepeatLock(UINT msg, LONG count) {
    ServiceGlobals& g = g_service;
    PostToLockScreen(msg, (WPARAM)count);
    if (g.LockNotification && !g.DisplayOff && g.Locked) {
        DebugLog(u"Post & Repeat Lock %d", count);
        // The repeat is asked for only with a count above or below 0 and no conversation going on;
        // the count itself has been posted in either case.
        if (count != 0 && !g.Talking) PostToLockScreen(WM_RepeatLock, 0);
    }
}

void StartWallpaperTimer() {
    ServiceGlobals& g = g_service;
    if (!g.WallpaperChangeTime) return;
    g.LastWallpaperMinute = CurrentMinute();
    SetTimer(g.ServiceWindow, TIMER_WALLPAPER, g.WallpaperChangeTime * 60000u, nullptr);
    DebugLog(u"Set Change Wallpaper %d", g.WallpaperChangeTime);
}

void WallpaperTimer() {
    ServiceGlobals& g = g_service;
    // Set again with the full interval because CheckWallpaperChange may have shortened this same
    // timer to 2 seconds, and it would go on firing at that rate.
    if (g.WallpaperChangeTime)
        SetTimer(g.ServiceWindow, TIMER_WALLPAPER, g.WallpaperChangeTime * 60000u, nullptr);
    DebugLog(u"WM_ChangeWallpaper");
    // The minute is not updated here, so a change skipped for a ringing call still counts as due.
    if (g.Incoming) return;
    PostToLockScreen(WM_ChangeWallpaper, 0);
    g.LastWallpaperMinute = CurrentMinute();
}

void CheckWallpaperChange() {
    ServiceGlobals& g = g_service;
    if (!g.WallpaperChangeTime) return;
    DWORD now = CurrentMinute();
    DebugLog(u"t=%d pc=%d", now, g.LastWallpaperMinute);
    // Strictly later: with the last change at minute 100 and an interval of 15, minute 115 does
    // nothing and 116 sets the short timer.
    if (now > g.LastWallpaperMinute + g.WallpaperChangeTime)
        SetTimer(g.ServiceWindow, TIMER_WALLPAPER, 2000, nullptr);
}
