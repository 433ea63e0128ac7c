// The service's timers (ids 1025 to 1053). Each handler kills its timer first unless it
// keeps running.
#include "service_wndproc.h"

#include "lock_screen.h"
#include "protocol/protocol.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "service_start.h"

namespace {

void RelockAfterCall() {
    ServiceGlobals& g = g_service;
    if (GetTickCount() - g.UnlockTick < 1600) return;
    SubclassManila();
    SubclassDesktop();
    WakeLockScreen(false, true);
    if (IsInCallLock()) {
        Sleep(1000);
        DebugLog(u"Try to Hide Dialog %0X", g.CallDialog.get());
        for (int i = 0; i < 10 && IsInCall(); i++) {
            if (g.CallDialog && GetForegroundWindow() == g.CallDialog) {
                ShowWindow(g.CallDialog, SW_MINIMIZE);
                DebugLog(u"Hide Dialog %0X", g.CallDialog.get());
                break;
            }
            Sleep(500);
        }
    }
    if (g.Locked) PostToLockScreen(WM_SetLockedFlag, 1);
}

void BootServices() {
    ServiceGlobals& g = g_service;
    PoomLogon(g.ServiceWindow);
    SetKeyboardHook(true);
    SubclassStartMenu();
    if (g.ShowAppointment)
        DebugLog(u"SubNotifyApt %d", SubscribePimFolder(PIM_FOLDER_CALENDAR, true));
    if (g.ShowTask) DebugLog(u"SubNotifyTask %d", SubscribePimFolder(PIM_FOLDER_TASKS, true));
}

void CheckPlayer(HWND hwnd) {
    ServiceGlobals& g = g_service;
    if (!g.Locked || IsLockScreenInFront()) return;
    HWND player = FindWindowW(PLAYER_WINDOW, PLAYER_WINDOW);
    if (player && GetForegroundWindow() == player) {
        BringLockScreenForward();
        return;
    }
    SetTimer(hwnd, TIMER_PLAYER_CHECK, 1000, nullptr);
}

// Timer 1044: the e-mail count has settled.
void EmailSettled(HWND hwnd) {
    ServiceGlobals& g = g_service;
    if (IsSyncing()) return; // the timer stays and fires again
    KillTimer(hwnd, TIMER_EMAIL_SETTLE);
    if (g.EmailCount >= 0)
        PostToLockScreen(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, (WPARAM)g.EmailCount);
    if (g.EmailCount == 0) return;
    CopyLastEmailAccount();
    if (g.ShowEmailPreview && g.Locked && !IsPhoneBusy()) {
        SetSystemPowerState(nullptr, POWER_STATE_ON, 0);
        PostToLockScreen(WM_ShowMessage, 2);
    }
}

void SleepTimerFired() {
    ServiceGlobals& g = g_service;
    if (g.AutoStart && !IsLockScreenInFront() && !ExceptionIsRunning()) {
        WakeLockScreen(false, false);
        Sleep(800);
    }
    if (g.SleepTimerListener) StopTimerEventListener(g.SleepTimerEvents, &g.SleepTimerListener);
    if (g.DisplayOff)
        StopUnattendedMode(false);
    else
        PostToLockScreen(WM_PowerOffDevice, 0);
}

void PowerOffLater(HWND hwnd) {
    ServiceGlobals& g = g_service;
    DebugLog(u"WM_PowerOFFLater %d", g.DisplayOff.get());
    if (g.DisplayOff) {
        if (IsSyncing()) {
            SetTimer(hwnd, TIMER_POWER_OFF_LATER, 8000, nullptr);
        } else {
            KillTimer(hwnd, TIMER_STOP_UNATTENDED);
            PostToLockScreen(WM_PowerOffDevice, 0);
        }
    } else {
        PostMessageW(g.ServiceWindow, WM_OffDisplay, 0, 0);
        SetTimer(hwnd, TIMER_POWER_OFF_LATER, 1000, nullptr);
    }
}

void CloseClosingBox() {
    HWND box = FindWindowW(u"Dialog", CLOSING_CAPTION);
    if (box) PostMessageW(box, WM_CLOSE, 0, 0);
    PostMessageW(g_service.ServiceWindow, WM_CLOSE, 0, 0);
}

} // namespace

void OnServiceTimer(HWND hwnd, UINT_PTR id) {
    ServiceGlobals& g = g_service;
    // These keep running: the slide show, the password post until it gets through, and
    // the e-mail settle while a synchronisation runs.
    if (id != TIMER_WALLPAPER && id != TIMER_LOCK_PASSWORD && id != TIMER_EMAIL_SETTLE &&
        id != TIMER_APPOINTMENTS)
        KillTimer(hwnd, id);
    switch (id) {
    case TIMER_FIND_LOCK_SCREEN:
        FindLockScreen();
        g.WakeStarted = 0;
        break;
    case TIMER_TAPI_RESTART:
        InitializeTapi();
        break;
    case TIMER_RESTART_LOCK_SCREEN:
        WakeLockScreen(false, true);
        break;
    case TIMER_UNKNOWN_CALLER:
        UnknownCallerFallback();
        break;
    case TIMER_CALLER_TOPMOST_OFF:
        FindLockScreen();
        if (g.LockScreenWindow)
            SetWindowLongW(g.LockScreenWindow, GWL_EXSTYLE, WS_EX_NODRAG | WS_EX_ABOVESTARTUP);
        break;
    case TIMER_TAPI_REINITIALIZE:
        ShutdownTapi();
        SetTimer(hwnd, TIMER_TAPI_RESTART, 500, nullptr);
        DebugLog(u"TAPI_ReInitialize");
        break;
    case TIMER_WALLPAPER:
        WallpaperTimer();
        break;
    case TIMER_CLOSING_BOX:
        CloseClosingBox();
        break;
    case TIMER_WAKE_UP_DELAY:
        DebugLog(u"WM_WakeUpDelay %d", g.DelayedUnlockPending.get());
        if (g.DelayedUnlockPending)
            PostToLockScreen(WM_ACTIVATE, 0);
        else
            WakeUpDelayDone();
        break;
    case TIMER_RELOCK_AFTER_CALL:
        RelockAfterCall();
        break;
    case TIMER_APPOINTMENTS:
        if (IsAptRebuilding()) {
            RequestAptStop();
            DebugLog(u"stop refreshing apt");
        } else {
            KillTimer(hwnd, id);
            PulseAppointmentRefresh();
            DebugLog(u"Pulsed");
        }
        break;
    case TIMER_DELAYED_UNLOCK:
        DebugLog(u"WM_DelayUnlocked");
        if (g.Locked) PostToLockScreen(WM_Unlocked, g.PowerConnected);
        g.DelayedUnlockPending = 0;
        g.PowerConnected = 0;
        break;
    case TIMER_HOOK_ON_LATER:
        SetKeyboardHook(true);
        break;
    case TIMER_BOOT_SERVICES:
        BootServices();
        break;
    case TIMER_PLAYER_CHECK:
        CheckPlayer(hwnd);
        break;
    case TIMER_MANILA_BACK:
        ForgetManilaSubclass();
        BringLockScreenForward();
        break;
    case TIMER_REMINDER_RECOUNT:
        PostMessageW(g.ServiceWindow, WM_CHANGE_REMINDER, 0, 0);
        break;
    case TIMER_LOCK_PASSWORD:
        if (PostToLockScreen(WM_LOCK_PASSWORD, 0)) KillTimer(hwnd, id);
        break;
    case TIMER_EMAIL_SETTLE:
        EmailSettled(hwnd);
        break;
    case TIMER_BG_AUTOSTART:
        BGAutoStart();
        break;
    case TIMER_BOOT_LOCK:
        WakeLockScreen(false, false);
        PostMessageW(g.ServiceWindow, WM_Locked, 0, 0);
        SetTimer(hwnd, TIMER_LOCK_PASSWORD, 1000, nullptr);
        break;
    case TIMER_SLEEP_FIRED:
        SleepTimerFired();
        break;
    case TIMER_STOP_UNATTENDED:
        DebugLog(u"WM_StopUnattendedLater");
        StopUnattendedMode(false);
        if (g.UnattendedCount != 0) StopUnattendedLater(6000);
        break;
    case TIMER_POWER_OFF_LATER:
        PowerOffLater(hwnd);
        break;
    case TIMER_START_MENU:
        UpdateStartText();
        SubclassStartMenu();
        break;
    case TIMER_BLANK_ON_TALK:
        SetLcdPower(true);
        break;
    default:
        break;
    }
}
