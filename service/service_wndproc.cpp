/*
 * Runs the service window: ServiceWndProc takes the system messages itself and passes the rest to
 * OnProtocolMessage, which updates g_service and forwards news to the lock screen or to the client
 * windows. The handlers share their state through g_service, so one message often decides how a
 * later one is treated: OnLocked sets Locked, and the call, message and reminder handlers read it.
 * Work that has to wait is left to a timer on the same window, and setting that timer again
 * restarts the wait. OnServiceCreate builds the events, threads and watches, and OnServiceDestroy
 * takes them down. Handlers run on the window's thread, so a pause in one delays the messages
 * behind it.
 */
#include "service_wndproc.h"

#include "broadcast.h"
#include "incoming_window.h"
#include "keep_in_front.h"
#include "lock_screen.h"
#include "protocol/protocol.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "shell/shell.h"
#include "service_settings.h"
#include "service_start.h"
#include "state_watches.h"

namespace {

constexpr WPARAM SETTING_SCREEN_ROTATED = 0x3002;
// A vibration runs on the service's own thread; a request beyond this is cut to it so
// that no message can stall the service.
constexpr DWORD VIBRATE_MAX_MS = 2000;

// Set while MessageBoxW is open. That call runs its own message loop, so a second WM_CLOSE can
// reach OnServiceClose before the first has returned; both run on the same thread, so a plain bool
// is enough.
bool g_closing_box_up = false;

// A few messages go to the lock screen with the lParam their row gives, not DisplayOff.
void PostToLockScreenWith(UINT msg, WPARAM wparam, LPARAM lparam) {
    // The lookup comes before the test so that the handle is current even after the lock screen
    // has restarted. With no lock screen window the message is dropped, not kept for later.
    FindLockScreen();
    if (g_service.LockScreenWindow) PostMessageW(g_service.LockScreenWindow, msg, wparam, lparam);
}

// Reads the wParam as a signed 32-bit number, so 0xFFFFFFFF becomes -1. The handlers depend on
// this sign: several hold back a count below zero instead of forwarding it.
LONG Count(WPARAM wparam) {
    return (LONG)(DWORD)wparam;
}

// A message arriving while the display is off keeps the phone up a little longer.
void KeepUpForMessage() {
    // The delayed stop is scheduled only when StartUnattendedMode reports success, so no stop is
    // queued for a start that did not happen. With the display on, neither call is made.
    if (g_service.DisplayOff && StartUnattendedMode()) StopUnattendedLater(6000);
}

// Applies what a lock changes outside the service's own state, then tells the lock screen.
// OnUnlocked and UndoLockChanges reverse these steps, so a change added here needs its counterpart
// in both.
void OnLocked() {
    ServiceGlobals& g = g_service;
    g.Locked = 1;
    SubclassManila();
    SubclassDesktop();
    if (g.LockNotification) {
        // The option has to be saved before it is disabled, otherwise RestoreReminderOption would
        // bring back the disabled state.
        SaveReminderOption();
        DisableReminderOption();
    }
    g.SystemNotificationTick = 0;
    // With the display off the stop is delayed, so the steps below still run in unattended mode;
    // with the display on it happens at once.
    if (g.DisplayOff)
        StopUnattendedLater(2000);
    else
        StopUnattendedMode(true);
    LockLongPressEndKey();
    LockSamsungMouse();
    DebugLog(u"Locked %d", g.DisplayOff.get());
    PostToLockScreen(WM_ServiceLockState, 1);
}

// Clears Locked first and then reverses OnLocked step by step. It also cancels a pending wake-up
// delay, which belongs to the locked state, and records the time of the unlock.
void OnUnlocked() {
    ServiceGlobals& g = g_service;
    g.Locked = 0;
    KillTimer(g.ServiceWindow, TIMER_WAKE_UP_DELAY);
    RestoreManila();
    RestoreDesktop();
    RestoreReminderOption();
    StartUnattendedMode();
    CurrentLineClose();
    UnlockLongPressEndKey();
    UnlockSamsungMouse();
    DebugLog(u"Unlocked");
    g.UnlockTick = GetTickCount();
    PostToLockScreen(WM_ServiceLockState, 0);
}

// Pulling the stylus out unlocks when StylusOutUnlock is set. Putting it back locks only when both
// StylusOutUnlock and StylusInLock are set, so the second setting has no effect alone.
void OnStylusOut(WPARAM out) {
    ServiceGlobals& g = g_service;
    if (out) {
        if (g.StylusOutUnlock) DelayUnlock(0);
    } else if (g.StylusOutUnlock && g.StylusInLock) {
        LockNow();
    }
}

// Follows the same pattern as the stylus: closing locks only if opening is also set to unlock.
// Here the unlock is requested with a delay of 1000 instead of 0.
void OnKeyboardSlide(WPARAM out) {
    ServiceGlobals& g = g_service;
    if (out) {
        if (g.KeyboardOpenUnlock) DelayUnlock(1000);
    } else if (g.KeyboardOpenUnlock && g.KeyboardCloseLock) {
        LockNow();
    }
}

// Handles both the start and the end of an incoming call, told apart by g.Incoming. At the end
// there are three cases: another call is still in progress, the call ended without the caller
// screen (CallerID off), or it ended with it.
void OnCallIncoming() {
    ServiceGlobals& g = g_service;
    if (g.Incoming) {
        DebugLog(u"WM Phone is incoming IWnd=%0X MWnd=%0X", g.IncomingWindow.get(),
                 g.SoftKeyBar.get());
        if (!g.CallerID) {
            HideLockScreen();
        } else {
            ServiceHideTaskBar();
            HideIncomingWindow();
        }
        return;
    }
    DebugLog(u"EndCaller: lk=%d cw=%d nh=%d", g.Locked.get(), +g.CallWaiting, IsOnHold());
    if (IsInCall()) {
        if (g.CallerID) {
            // CallerShown is cleared before anything else, because WM_LockScreenReady runs the
            // caller screen again for as long as it is set.
            g.CallerShown = 0;
            PostToLockScreenWith(WM_EndCaller, 0, 0);
            RestoreLongSend();
            SetTimer(g.ServiceWindow, TIMER_CALLER_TOPMOST_OFF, 1000, nullptr);
        }
        RestoreManila();
        RestoreDesktop();
        InCallLockStart();
    } else if (!g.CallerID) {
        if (g.Locked)
            SetTimer(g.ServiceWindow, TIMER_RELOCK_AFTER_CALL, 1600, nullptr);
        else
            UnhideTaskBar();
    } else {
        g.CallerShown = 0;
        SetTimer(g.ServiceWindow, TIMER_CALLER_TOPMOST_OFF, 1000, nullptr);
        // CallerState decides whether the phone is locked afterwards. State 3 leaves Locked as it
        // is, state 1 locks again, and any other value unlocks. Only state 1 sets
        // StayLockedAfterCall, so it posts WM_EndCaller with 1 and leaves the task bar alone,
        // while state 0, for example, posts 0 and brings the task bar back.
        if (g.CallerState == 3) {
            g.StayLockedAfterCall = 0;
        } else if (g.CallerState == 1) {
            g.StayLockedAfterCall = 1;
            // Locked is set directly here without going through OnLocked, so the two subclass
            // calls have to be made on the spot.
            g.Locked = 1;
            SubclassManila();
            SubclassDesktop();
        } else {
            g.Locked = 0;
            g.StayLockedAfterCall = 0;
        }
        PostToLockScreenWith(WM_EndCaller, g.StayLockedAfterCall, 0);
        RestoreLongSend();
        if (!g.StayLockedAfterCall) UnhideTaskBar();
        // Cleared only after the post and the task bar test have used it, so that the next call
        // starts from 0.
        g.StayLockedAfterCall = 0;
    }
}

// Runs when a conversation starts and when it ends, told apart by g.Talking. The start may arm the
// blanking timer and vibrate; the end updates the last call and, when locked, schedules the
// relock.
void OnCallConnection() {
    ServiceGlobals& g = g_service;
    // Blanking has one setting for external power and another for battery. The power source is
    // read at each message, so a change during the call counts when the call ends.
    BYTE blank = g.OnExternalPower ? g.ACBlankOnTalk : g.BlankOnTalk;
    if (g.Talking) {
        if (blank) SetTimer(g.ServiceWindow, TIMER_BLANK_ON_TALK, g.BlankOnTalkDelayMS, nullptr);
        if (g.VibrateOnConnect) Vibrate(150);
        if (g.CallerState == 0) InCallLockStart();
        return;
    }
    if (blank) SetLcdPower(false);
    DebugLog(u"UpdateLastCall? %d", +g.CallerState);
    // The call dialog's handle travels in the wParam, so this message is posted only when there is
    // a dialog to name. It precedes the reset of CallerState and the hold test, so it goes out
    // even with a call on hold.
    if (g.Locked && g.CallerID && g.IncomingWindow && g.CallDialog)
        PostToLockScreenWith(WM_UpdateLastCall, g.CallDialog, 0);
    g.CallerState = 0;
    // With a call still on hold the relock below is skipped, but CallerState has already been
    // reset.
    if (IsOnHold()) return;
    if (g.Locked) {
        PostToLockScreen(WM_SetLockedFlag, 0);
        SetTimer(g.ServiceWindow, TIMER_RELOCK_AFTER_CALL, 1600, nullptr);
    } else if (IsInCallLock()) {
        PostToLockScreenWith(WM_UpdateLastCall, 0, 0);
    }
}

// Runs when dialing starts and when it stops. With DialedID on, the caller screen is shown in
// state 4 or ended; with it off, the lock screen itself steps aside and comes back.
void OnCallDialing() {
    ServiceGlobals& g = g_service;
    DebugLog(u"Dialing %d %d", +g.Dialing, +g.CallerState);
    // Reset before any of the early returns, so a state left from an earlier call does not survive
    // even while the emergency pad is up.
    g.CallerState = 0;
    if (g.EmergencyPadUp) return;
    if (g.DialedID) {
        FindLockScreen();
        if (!g.CallerID || !g.CallDialog || !g.LockScreenWindow) return;
        if (g.Dialing) {
            g.CallerState = 4;
            PostMessageW(g.LockScreenWindow, WM_RunCaller, g.CallDialog, 4);
            // Cleared at the start of each shown dial. If it is still 0 when dialing stops,
            // WM_EndCaller is posted; if it has been set meanwhile, the post is skipped.
            g.DialCallerClosed = 0;
        } else if (!g.DialCallerClosed) {
            PostToLockScreenWith(WM_EndCaller, 0, 0);
            RestoreLongSend();
        }
        return;
    }
    if (g.Dialing) {
        if (g.Locked) HideLockScreen();
    } else if (IsInCall()) {
        RestoreManila();
        RestoreDesktop();
    } else if (g.Locked) {
        BringLockScreenForward();
    }
}

// Any program can write DialNumber: while locked only an emergency number is dialled.
bool IsEmergencyNumber(LPCWSTR number) {
    // The call below is told of 255 characters out of 256, which leaves the last element at zero.
    WCHAR list[256] = {};
    // A failed read counts as no match, so a locked phone then refuses the number.
    if (FAILED(SHGetEmergencyCallList(list, 255))) return false;
    // The list holds numbers one after another, each ended by a zero, with an empty one as the
    // end. For 112 and 911 the pointer goes from 0 to 4 to 8, where it stops. The comparison is
    // exact, so a number written with spaces or a prefix does not match.
    for (const WCHAR* p = list; *p; p += wcslen(p) + 1)
        if (wcscmp(p, number) == 0) return true;
    return false;
}

// A nonzero wParam closes the current line; zero dials the number stored under DialNumber. A
// missing or empty value does nothing.
void OnDialNumber(WPARAM wparam) {
    if (wparam != 0) {
        CurrentLineClose();
        return;
    }
    WCHAR number[82] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"DialNumber", number, 82)) ||
        !number[0])
        return;
    if (g_service.Locked && !IsEmergencyNumber(number)) {
        DebugLog(u"MakePhoneCall refused");
        return;
    }
    MakePhoneCall(number);
}

// Chooses between turning off only the display and powering off. The display alone goes off when
// suspend is disabled, music is playing, a sync runs on external power or reminders are pending;
// otherwise the power-off timer is started.
void OnIdleOff() {
    ServiceGlobals& g = g_service;
    DebugLog(u"WM_IdleOff");
    if (g.NoPowerSuspend || MusicIsRunning() || (IsSyncing() && g.OnExternalPower) ||
        g.ReminderCount != 0)
        PostMessageW(g.ServiceWindow, WM_OffDisplay, 0, 0);
    else
        SetTimer(g.ServiceWindow, TIMER_POWER_OFF_LATER, 0, nullptr);
}

void OnDeviceOff() {
    ServiceGlobals& g = g_service;
    if (ServiceFileExists(u"\\Windows\\HtcUtil.dll")) {
        DeviceOff();
    } else {
        // A path longer than its field counts as none.
        WCHAR path[MAX_PATH + 1] = {};
        if (SUCCEEDED(RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"ShutDownEXE", path,
                                        MAX_PATH + 1)) &&
            ServiceFileExists(path)) {
            // Cleared before the undo, so a later OnServiceDestroy finds the phone unlocked and
            // does not undo the lock a second time.
            g.Locked = 0;
            UndoLockChanges();
            CurrentLineClose();
            DebugLog(u"Shut Down");
            // The program as the application name and no command line: nothing of the
            // value is parsed as arguments.
            PROCESS_INFORMATION pi{};
            if (CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &pi)) {
                // Closing these handles does not end the program; it only releases the service's
                // hold on the process and its thread.
                if (pi.hThread) CloseHandle(pi.hThread);
                if (pi.hProcess) CloseHandle(pi.hProcess);
            }
        }
    }
    Sleep(500);
}

// Handles both counters, with msg choosing the text and the field. A message preview replaces the
// usual forward with PostAndRepeatLock when it applies; in both cases the new count is stored.
void OnSmsOrMms(UINT msg, WPARAM wparam) {
    ServiceGlobals& g = g_service;
    bool sms = msg == WM_CHANGE_MESSAGINGSMSUNREAD;
    LONG count = Count(wparam);
    // A reference into g_service, so assigning kept updates the stored count. It must keep the old
    // value until the preview test has compared the two.
    LONG& kept = sms ? g.SmsCount : g.MmsCount;
    KeepUpForMessage();
    if (g.LockNotification && count != 0) {
        Sleep(500);
        MapiStoreAction(sms ? u"SMS" : u"MMS", 0);
        BYTE preview = sms ? g.ShowSMSPreview : g.ShowMMSPreview;
        // Only a rising count wakes the display: from 2 to 3 shows the preview, from 3 to 2 does
        // not. A busy phone or an unlocked one takes the ordinary path below.
        if (preview && g.Locked && count > kept && !IsPhoneBusy()) {
            SetSystemPowerState(nullptr, POWER_STATE_ON, 0);
            PostToLockScreen(WM_ShowMessage, sms ? 0 : 1);
            kept = count;
            if (sms || count >= 0) PostToLockScreen(msg, (WPARAM)count);
            return;
        }
    }
    kept = count;
    if (sms || count >= 0) PostAndRepeatLock(msg, count);
}

// Stores the count at once but may delay the news. With LockNotification off it is forwarded
// directly; with it on, a positive count waits for the settle timer, which starts again with each
// new count.
void OnEmailCount(WPARAM wparam) {
    ServiceGlobals& g = g_service;
    LONG count = Count(wparam);
    DebugLog(u"WM_CHANGE_MESSAGINGTOTALEMAILUNREAD %d(%d)", count, g.EmailCount);
    KeepUpForMessage();
    LONG old = g.EmailCount;
    g.EmailCount = count;
    if (!g.LockNotification) {
        if (count >= 0) PostAndRepeatLock(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, count);
    } else if (count <= 0) {
        // With no mail left, a settle timer still running would report mail that is gone. Zero is
        // then forwarded, a negative count is not.
        KillTimer(g.ServiceWindow, TIMER_EMAIL_SETTLE);
        if (count == 0) PostToLockScreen(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, 0);
    } else {
        // A rising count waits longer: from 2 to 5 gives 3000 ms, from 5 to 3 gives 500 ms.
        SetTimer(g.ServiceWindow, TIMER_EMAIL_SETTLE, count > old ? 3000 : 500, nullptr);
    }
}

// Counts the reminders afresh instead of trusting the message. With LockNotification on, the lock
// screen is asked to show them; with it off, only the time is noted for later use.
void OnReminder() {
    ServiceGlobals& g = g_service;
    g.ReminderCount = CountReminders();
    if (g.ReminderCount != 0) {
        if (g.LockNotification) {
            if (g.Locked && !IsPhoneBusy())
                PostToLockScreen(WM_ShowNotification, (WPARAM)g.ReminderCount);
        } else {
            g.SystemNotificationTick = GetTickCount();
        }
    }
    // The count is posted only when it differs from the one sent last, while the request to show
    // the reminders above can go out again for the same count.
    if (g.ReminderCount != g.ReminderCountSent) {
        PostToLockScreen(WM_CHANGE_REMINDER, (WPARAM)g.ReminderCount);
        g.ReminderCountSent = g.ReminderCount;
    }
    DebugLog(u"Change_Reminder %d(%d) LCD=%d", g.ReminderCount, g.ReminderCountSent,
             g.DisplayOff.get());
}

// A changed task sends the known task count back through this window, where the
// WM_CHANGE_TASKSACTIVE case rebuilds the list. Items outside the task folder start the
// appointment timer, so a burst of changes ends in one run after the last.
void OnPimItem(UINT msg, LPARAM folder) {
    ServiceGlobals& g = g_service;
    if (folder == PIM_FOLDER_TASKS) {
        if (msg == PIM_ITEM_CHANGED_REMOTE)
            PostMessageW(g.ServiceWindow, WM_CHANGE_TASKSACTIVE, (WPARAM)g.TaskCount, 0);
        return;
    }
    SetTimer(g.ServiceWindow, TIMER_APPOINTMENTS, 3500, nullptr);
}

// Sends the lock screen the stored state, so that one that has just started need not wait for the
// next change. MMS, voicemail and email counts below zero are left out, and the music title, album
// and status go only when the player window exists.
void OnResendCounts() {
    ServiceGlobals& g = g_service;
    PostToLockScreen(WM_CHANGE_TASKSACTIVE, (WPARAM)g.TaskCount);
    PostToLockScreen(WM_CHANGE_PHONEMISSEDCALLS, (WPARAM)g.MissedCallCount);
    PostToLockScreen(WM_CHANGE_MESSAGINGSMSUNREAD, (WPARAM)g.SmsCount);
    if (g.MmsCount >= 0) PostToLockScreen(WM_CHANGE_MESSAGINGMMSUNREAD, (WPARAM)g.MmsCount);
    if (g.VoicemailCount >= 0)
        PostToLockScreen(WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, (WPARAM)g.VoicemailCount);
    if (g.EmailCount >= 0)
        PostToLockScreen(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, (WPARAM)g.EmailCount);
    PostToLockScreen(WM_CHANGE_FLEXMAILUNREAD, (WPARAM)g.FlexMailCount);
    PostToLockScreen(WM_CHANGE_WLMUNREAD, (WPARAM)g.WindowsLiveCount);
    PostToLockScreen(WM_CHANGE_REMINDER, (WPARAM)g.ReminderCount);
    PostToLockScreen(WM_CHANGE_ACTIVESYNC, g.ActiveSyncState);
    if (FindWindowW(PLAYER_WINDOW, PLAYER_WINDOW)) {
        PostToLockScreen(WM_CHANGE_MUSICTITLE, 0);
        PostToLockScreen(WM_CHANGE_MUSICALBUM, 0);
        PostToLockScreen(WM_CHANGE_MUSICSTATUS, g.MusicStatus);
    }
    PostToLockScreen(WM_CHANGE_MUSICVOLUME, g.MusicVolume);
}

// The caller decides what connected means, because the two messages differ: the Bluetooth one
// tests the bits 0x14, the other takes any nonzero value. The unmodified wParam is what gets
// broadcast.
void OnHeadset(UINT msg, WPARAM wparam, bool connected) {
    ServiceGlobals& g = g_service;
    DebugLog(msg == WM_CHANGE_HEADPHONE ? u"WM_CHANGE_HEADPHONE %d"
                                        : u"WM_CHANGE_BT_MSHEADPHONE %d",
             (int)wparam);
    BroadcastState(msg, wparam);
    if (connected) {
        if (g.HPstartPavo) WakePlayer();
    } else if (g.HPclosePavo) {
        ClosePlayer();
    }
}

// Turns the message kind into a store name: 2 and 3 are fixed, 4 takes the account from the
// registry. For any other kind, or a failed read, the name stays empty and the call is still made.
void OnMessageAction(WPARAM kind, int operation) {
    WCHAR store[MAX_PATH + 1] = {};
    if (kind == 2) {
        wcscpy(store, u"SMS");
    } else if (kind == 3) {
        wcscpy(store, u"MMS");
    } else if (kind == 4) {
        if (FAILED(RegistryGetString(HKEY_CURRENT_USER, SETTINGS_MESSAGE_KEY, u"Account", store,
                                     MAX_PATH + 1)))
            store[0] = 0;
    }
    MapiStoreAction(store, operation);
}

// Replaces the armed sleep timer. The old notification is cleared and the old listener stopped
// before a new listener starts, and arming comes last so that a thread is already waiting.
// Stopping can hold this thread for up to 2 seconds.
void OnAddSleepTimer() {
    ServiceGlobals& g = g_service;
    DebugLog(u"WM_ADD_SLEEPTIMER");
    ClearUserNotifications(SLEEP_TIMER_EVENT);
    if (g.SleepTimerListener) StopTimerEventListener(g.SleepTimerEvents, &g.SleepTimerListener);
    StartTimerEventListener(g.SleepTimerEvents, &g.SleepTimerListener);
    AddTimer(SLEEP_TIMER_EVENT);
}

void OnRefreshSetting() {
    ServiceGlobals& g = g_service;
    DebugLog(u"WM_RefreshSetting");
    // What the lock changed is put back before the settings that drive it change.
    if (g.Locked) UndoLockChanges();
    LoadServiceSettings();
    KillTimer(g.ServiceWindow, TIMER_WALLPAPER);
    StartWallpaperTimer();
    FindLockScreen();
    // Sent, not posted, so the lock screen has handled the close before its handle is forgotten
    // below. The timer at the end starts it again after 800 ms with the new settings.
    if (g.LockScreenWindow) SendMessageW(g.LockScreenWindow, WM_CLOSE, 0, 0);
    g.Locked = 0;
    g.LockScreenWindow = 0;
    ReregisterSmsWatch();
    SetTimer(g.ServiceWindow, TIMER_RESTART_LOCK_SCREEN, 800, nullptr);
}

// Returns true when the message is one of the protocol's and was handled.
bool OnProtocolMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    ServiceGlobals& g = g_service;
    switch (msg) {
    // ---- Lock and unlock ----
    case WM_Locked:
        OnLocked();
        return true;
    case WM_Unlocked:
        OnUnlocked();
        return true;
    case WM_CHANGE_STYLUSOUT:
        OnStylusOut(wparam);
        return true;
    case WM_CHANGE_KEYBOARDSLIDE:
        OnKeyboardSlide(wparam);
        return true;

    // ---- Calls ----
    case WM_CallIncoming:
        OnCallIncoming();
        return true;
    case WM_CallConnection:
        OnCallConnection();
        return true;
    case WM_CallDialing:
        OnCallDialing();
        return true;
    case WM_PhoneKey:
        ForgetGonePhoneWindows();
        // On 6.5 the start menu has a worker of that class too: the dialog's own comes first.
        if (!g.SoftKeyBar && g.IncomingWindow) FindSoftKeyBar(g.IncomingWindow);
        if (!g.SoftKeyBar) g.SoftKeyBar = FindWindowW(u"menu_worker", nullptr);
        SendPhoneKey(wparam);
        return true;
    case WM_EndCallerKey:
        if (g.CallDialog) EndCallerKey(wparam);
        return true;
    case WM_LockScreenReady:
        FindLockScreen();
        // A lock screen that starts while the caller screen should be up gets it again.
        if (g.CallerShown) RunCaller(true);
        return true;
    case WM_DialNumber:
        OnDialNumber(wparam);
        return true;

    // ---- Display and power ----
    case WM_IdleOff:
        OnIdleOff();
        return true;
    case WM_OffDisplay:
        DebugLog(u"WM_OffDisplay");
        PostToLockScreen(WM_StopAllTimer, 0);
        PowerSuspend(1);
        return true;
    case WM_DeviceOff:
        OnDeviceOff();
        return true;

    // ---- Counters and previews ----
    case WM_CHANGE_PHONEMISSEDCALLS:
        DebugLog(u"WM_CHANGE_PHONEMISSEDCALLS %d", Count(wparam));
        g.MissedCallCount = Count(wparam);
        PostToLockScreen(msg, wparam);
        // The lock is repeated only for a nonzero count on a locked phone and not in the middle of
        // a conversation.
        if (g.MissedCallCount != 0 && g.Locked && !g.Talking) PostToLockScreen(WM_RepeatLock, 0);
        return true;
    case WM_CHANGE_MESSAGINGSMSUNREAD:
    case WM_CHANGE_MESSAGINGMMSUNREAD:
        OnSmsOrMms(msg, wparam);
        return true;
    case WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD:
        KeepUpForMessage();
        g.VoicemailCount = Count(wparam);
        if (g.VoicemailCount >= 0) PostAndRepeatLock(msg, g.VoicemailCount);
        return true;
    case WM_CHANGE_MESSAGINGTOTALEMAILUNREAD:
        OnEmailCount(wparam);
        return true;
    case WM_CHANGE_REMINDERACTIVE:
        SetTimer(g.ServiceWindow, TIMER_REMINDER_RECOUNT, 1000, nullptr);
        return true;
    case WM_CHANGE_REMINDER:
        OnReminder();
        return true;
    case WM_CHANGE_TASKSACTIVE:
        g.TaskCount = Count(wparam);
        // The list is rebuilt before the count is posted, so the lock screen does not hear of the
        // new count ahead of it.
        if (g.TaskCount != 0) RebuildTasks(5, g.ShowTask);
        PostToLockScreen(msg, wparam);
        return true;
    case WM_CHANGE_FLEXMAILUNREAD:
        // The wParam is ignored and the total summed anew.
        g.FlexMailCount = SumFlexMailUnread();
        PostToLockScreen(msg, (WPARAM)g.FlexMailCount);
        return true;
    case WM_CHANGE_WLMUNREAD:
        g.WindowsLiveCount = Count(wparam);
        PostToLockScreen(msg, wparam);
        return true;
    case WM_CHANGE_APPOINTMENT:
        SetTimer(g.ServiceWindow, TIMER_APPOINTMENTS, 3000, nullptr);
        return true;
    case PIM_ITEM_CREATED_REMOTE:
    case PIM_ITEM_DELETED_REMOTE:
    case PIM_ITEM_CHANGED_REMOTE:
        OnPimItem(msg, lparam);
        return true;
    case WM_ResendCounts:
        OnResendCounts();
        return true;
    case WM_CHANGE_INCOMINGCALLERNAME:
        if (g.Incoming && g.UnknownCaller) PostToLockScreen(msg, wparam);
        return true;
    case WM_CHANGE_INCOMINGPROPNAME:
        // Forwarded once: PropNameForwarded blocks repeats until it is cleared elsewhere.
        if (g.Incoming && !g.UnknownCaller && !g.PropNameForwarded) {
            PostToLockScreen(msg, wparam);
            g.PropNameForwarded = 1;
        }
        return true;

    // ---- Plain forwards and broadcasts ----
    case WM_CHANGE_SN_PHONESIGNALSTRENGTH:
    case WM_CHANGE_SN_PHONEOPERATORNAME:
    case WM_CHANGE_SN_PHONERINGER:
    case WM_CHANGE_SN_WIFI:
        BroadcastState(msg, wparam);
        return true;
    case WM_CHANGE_SN_BLUETOOTH:
        // Only the lowest bit is stored, so 3 gives 1 and 2 gives 0, while the clients receive the
        // full value.
        g.BluetoothOn = (BYTE)(wparam & 1);
        BroadcastState(msg, wparam);
        return true;
    case WM_CHANGE_CONNECTIONSCOUNT:
        g.ConnectionCount = (DWORD)wparam;
        BroadcastState(msg, wparam);
        return true;
    case WM_CHANGE_CELLSYSTEMCONNECTED:
        g.CellClass = SignalClass((DWORD)wparam);
        // The clients get the computed class here, not the raw value that came in.
        BroadcastState(msg, g.CellClass);
        return true;
    case WM_CHANGE_MUSICSTATUS:
        // Kept as it changes, so that a lock screen that restarts gets the current state.
        g.MusicStatus = (BYTE)wparam;
        PostToLockScreen(msg, wparam);
        return true;
    case WM_CHANGE_MUSICVOLUME:
        g.MusicVolume = (BYTE)wparam;
        PostToLockScreen(msg, wparam);
        return true;
    case WM_CHANGE_ACTIVESYNC:
        g.ActiveSyncState = (BYTE)wparam;
        PostToLockScreen(msg, wparam);
        return true;
    case WM_CHANGE_WEATHER:
        DebugLog(u"WM_CHANGE_WEATHER");
        PostToLockScreen(msg, wparam);
        return true;
    case WM_ChangeNextAlarm:
    case WM_CHANGE_WALLPAPER:
    case WM_CHANGE_MUSICTITLE:
    case WM_CHANGE_MUSICALBUM:
    case WM_CHANGE_CALLERNUMBER:
    case WM_CHANGE_CALLERNAME:
    case WM_CHANGE_CFUSTATE:
    case WM_CHANGE_OWNER:
        PostToLockScreen(msg, wparam);
        return true;

    // ---- Headsets and the music player ----
    case WM_CHANGE_BT_STATE:
        // Reduces the state to the bits 0x14 and sends it round again as the headphone message:
        // 0x1C becomes 0x14, 0x08 becomes 0. Both sources thus end in OnHeadset.
        PostMessageW(g.ServiceWindow, WM_CHANGE_BT_MSHEADPHONE, wparam & 0x14, 0);
        return true;
    case WM_CHANGE_BT_MSHEADPHONE:
        OnHeadset(msg, wparam, (wparam & 0x14) != 0);
        return true;
    case WM_CHANGE_HEADPHONE:
        OnHeadset(msg, wparam, wparam != 0);
        return true;

    // ---- Clients and battery ----
    case WM_AddClient:
        if (wparam) AddClient((HWND)wparam);
        return true;
    case WM_RemoveClient:
        if (wparam) RemoveClient((HWND)wparam);
        return true;
    case WM_GetBattery:
        SendBatteryTo((HWND)wparam);
        return true;
    case WM_RequestBattery:
        BroadcastBattery();
        return true;
    case WM_BatteryToLumo:
        SendBatteryToLumo();
        return true;

    // ---- Other messages ----
    case WM_VolumeControl:
        g.VolumeOverlayUp = wparam != 0;
        return true;
    case WM_ShutDown:
        // The sense is reversed here: zero means the screen is up, unlike the volume message
        // above.
        g.PowerOffScreenUp = wparam == 0;
        return true;
    case WM_EmergencyPad:
        g.EmergencyPadUp = wparam == 1;
        return true;
    case WM_Vibrate:
        Vibrate(wparam < VIBRATE_MAX_MS ? (DWORD)wparam : VIBRATE_MAX_MS);
        return true;
    case WM_UnhideTaskBar:
        UnhideTaskBar();
        return true;
    case WM_OpenMessage:
        OnMessageAction(wparam, 1);
        return true;
    case WM_MarkReadMessage:
        OnMessageAction(wparam, 2);
        return true;
    case WM_PlayDtmf:
        PlayDtmfTone(wparam);
        return true;
    case WM_ADD_SLEEPTIMER:
        OnAddSleepTimer();
        return true;
    case WM_RefreshSetting:
        OnRefreshSetting();
        return true;
    case WM_StopWallpaperChange:
        KillTimer(g.ServiceWindow, TIMER_WALLPAPER);
        g.WallpaperChangeTime = 0;
        return true;
    case WM_FindLockScreen:
        FindLockScreen();
        return true;
    }
    (void)hwnd;
    return false;
}

} // namespace

// Reverses the outside changes of OnLocked but leaves Locked, the timers and the lock screen to
// the caller. Callers test or clear Locked themselves.
void UndoLockChanges() {
    RestoreManila();
    RestoreDesktop();
    RestoreReminderOption();
    UnlockLongPressEndKey();
    UnlockSamsungMouse();
}

// Builds what the service needs while its window is being created. Each worker thread starts only
// if its events exist, since StopWorker ends it through one of them.
void OnServiceCreate(HWND hwnd) {
    ServiceGlobals& g = g_service;
    // Stored first, because the timers and messages set up from here on go to this handle.
    g.ServiceWindow = hwnd;
    DebugLog(u"Corvel Wnd %0X", hwnd);
    StartWallpaperTimer();
    g.PowerStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (g.PowerStopEvent)
        g.PowerThread = CreateThread(nullptr, 0, PowerThread, nullptr, 0, nullptr);
    InitializeTapi();
    LoadSimPhonebook();
    g.AptQuitEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g.AptPulseEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (g.AptQuitEvent && g.AptPulseEvent)
        g.AptThread = CreateThread(nullptr, 0, AppointmentThread, nullptr, 0, nullptr);
    // Manual-reset, unlike the events above: once set it stays set until it is reset explicitly.
    g.KeyToneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    RegisterStateWatches();
}

// Any wParam other than 1 destroys the window at once. The value 1 first shows a notice and leaves
// the ending to the timer.
void OnServiceClose(HWND hwnd, WPARAM wparam) {
    DebugLog(u"Close Message %d", (int)wparam);
    if (wparam != 1) {
        DestroyWindow(hwnd);
        return;
    }
    // One closing box at a time; timer 1033 closes it and the service.
    if (g_closing_box_up) return;
    g_closing_box_up = true;
    // Has to be set before the box opens, because MessageBoxW does not return until the box is
    // closed. Its message loop still delivers the timer.
    SetTimer(hwnd, TIMER_CLOSING_BOX, 2000, nullptr);
    WCHAR text[64];
    swprintf(text, 64, CLOSING_FORMAT, LOCK_WINDOW);
    MessageBoxW(0, text, CLOSING_CAPTION, MB_ICONINFORMATION | MB_SETFOREGROUND);
    g_closing_box_up = false;
}

// Ends a worker: its event, a bounded wait, termination when the wait runs out.
static void StopWorker(HANDLE& thread, HANDLE& event, DWORD wait_ms) {
    if (event) SetEvent(event);
    if (thread) {
        if (WaitForSingleObject(thread, wait_ms) != WAIT_OBJECT_0) {
            DebugLog(u"worker %0X did not end: terminated", thread);
            TerminateThread(thread, 0);
        }
        CloseHandle(thread);
    }
    // Closed only after the wait, since the thread may be waiting on it until then. Both handles
    // are passed by reference and zeroed, so a second call finds nothing to do.
    if (event) CloseHandle(event);
    thread = 0;
    event = 0;
}

// Takes down what OnServiceCreate built. The workers end before the line and telephony are closed,
// and the quit message goes last.
void OnServiceDestroy() {
    ServiceGlobals& g = g_service;
    DebugLog(u"WM_DESTROY");
    // Closed while locked (a second start, a settings restart): nothing of the lock stays.
    if (g.Locked) UndoLockChanges();
    // Stopped early so that it does not look for the lock screen again during the shutdown.
    KillTimer(g.ServiceWindow, TIMER_FIND_LOCK_SCREEN);
    CloseStateWatches();
    DebugLog(u"WM_DESTROY 2");
    // Bounded, so that the service always ends.
    for (int i = 0; i < STOP_UNATTENDED_TRIES && g.UnattendedCount != 0; i++)
        StopUnattendedMode(true);
    // Given up after the tries above, even if some stops failed.
    g.UnattendedCount = 0;
    StopWorker(g.PowerThread, g.PowerStopEvent, 300);
    DebugLog(u"WM_DESTROY 3");
    RequestAptStop();
    StopWorker(g.AptThread, g.AptQuitEvent, 500);
    // Closed after its thread has ended, because StopWorker handles only the quit event.
    if (g.AptPulseEvent) CloseHandle(g.AptPulseEvent);
    g.AptPulseEvent = 0;
    DebugLog(u"WM_DESTROY 4");
    if (g.KeyToneEvent) CloseHandle(g.KeyToneEvent);
    g.KeyToneEvent = 0;
    CurrentLineClose();
    ShutdownTapi();
    DebugLog(u"WM_DESTROY 5");
    SetKeyboardHook(false);
    CloseSimPhonebook();
    PoomLogoff();
    RestoreIncomingWindow();
    DebugLog(u"WM_DESTROY 6");
    DebugLog(u"WM_DESTROY end");
    PostQuitMessage(0);
}

// Returns 1 for what it handles, 0 for the keep-in-front step, and the default procedure's result
// for the rest. For WM_CREATE, 1 lets the creation go on, as only -1 would stop it.
LRESULT CALLBACK ServiceWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
    case WM_CREATE:
        OnServiceCreate(hwnd);
        return 1;
    case WM_CLOSE:
        OnServiceClose(hwnd, wparam);
        return 1;
    case WM_DESTROY:
        OnServiceDestroy();
        return 1;
    case WM_TIMER:
        OnServiceTimer(hwnd, wparam);
        return 1;
    case WM_KEEP_IN_FRONT:
        RunKeepInFrontStep(wparam);
        return 0;
    case WM_SETTINGCHANGE:
        // Other setting changes leave the switch and end in the default procedure.
        if (wparam != SETTING_SCREEN_ROTATED) break;
        if (!g_service.DisplayOff && g_service.UnlockOnRotate) DelayUnlock(0);
        return 1;
    default:
        break;
    }
    if (OnProtocolMessage(hwnd, msg, wparam, lparam)) return 1;
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}
