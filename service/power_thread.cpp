// The power thread: it reads the power broadcasts and acts on each through the rules of
// power_rules. It never pumps messages; what must run on the main thread (installing a
// subclass) is posted there by the functions it calls.
#include "power_thread.h"

#include "broadcast.h"
#include "lock_screen.h"
#include "protocol/protocol.h"
#include "running_programs.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"

namespace {

// The same value as PHONE_KEY_IGNORE in protocol.h; OnUnattended posts it as WM_PhoneKey's wParam.
constexpr WPARAM kIgnoreCallKey = 0x71;

// IsInCall is asked only once the in-call lock is found on; without that lock the answer is false
// even during a call.
bool InCallLockAndCall() {
    return IsInCallLock() && IsInCall() != 0;
}

// The check is made at the moment of the call, so callers that sleep first send nothing to a lock
// screen that left the front meanwhile. The wallpaper check is skipped then too.
void ActivateIfInFront(bool wallpaper) {
    if (!IsLockScreenInFront()) return;
    PostToLockScreen(WM_ACTIVATE, 1);
    PostToLockScreen(WM_SETFOCUS, 1);
    if (wallpaper) CheckWallpaperChange();
}

// Facts are copied from the globals before DisplayOff and LastPowerStateTick change, so the
// decision sees the state as the broadcast found it. BacklightOff is cleared even when the display
// turns out to have been on.
void OnWakeUp() {
    ServiceGlobals& g = g_service;
    g.BacklightOff = 0;
    WakeFacts f;
    f.display_off = g.DisplayOff != 0;
    f.now = GetTickCount();
    f.last_power_state_tick = g.LastPowerStateTick;
    f.last_call_end_tick = g.LastCallEndTick;
    f.unlock_tick = g.UnlockTick;
    f.wake_delay_ms = g.WakeUpDelayMS;
    f.delayed_unlock_pending = g.DelayedUnlockPending != 0;
    f.in_call_lock = IsInCallLock();
    f.in_call = f.in_call_lock && IsInCall() != 0;
    f.phone_busy = IsPhoneBusy() != 0;
    f.auto_start = g.AutoStart != 0;
    WakeAction a = DecideWakeUp(f);
    if (a == WAKE_DISPLAY_WAS_ON) {
        DebugLog(u"LCD is ON");
        return;
    }
    // Cleared for the ignored wake-ups too, so another one arriving before the display goes off
    // again takes the "LCD is ON" path.
    g.DisplayOff = 0;
    // Kept for the log line of WAKE_REPEATED, as the next statement may already overwrite the
    // global with now.
    DWORD previous = g.LastPowerStateTick;
    if (WakeMovesPowerStateTick(a)) g.LastPowerStateTick = f.now;
    switch (a) {
    case WAKE_DISPLAY_WAS_ON:
    case WAKE_AFTER_UNLOCK:
        break;
    case WAKE_REPEATED:
        DebugLog(u"PS: %0X ignored (%d - %d)", 0, f.now, previous);
        break;
    case WAKE_AFTER_CALL:
        DebugLog(u"DS: %0X ignored (%d - %d)", 0, f.now, f.last_call_end_tick);
        break;
    case WAKE_DELAYED_UNLOCK:
        DebugLog(u"DelayUnlocking");
        break;
    case WAKE_ACTIVATE_OVER_CALL:
        // The wait holds this thread: broadcasts arriving meanwhile stay in the queue until it
        // ends.
        Sleep(g.WakeUpDelayMS);
        ActivateIfInFront(false);
        break;
    case WAKE_PHONE_BUSY:
        DebugLog(u"Phone is running");
        break;
    case WAKE_ACTIVATE_IF_FRONT:
        Sleep(g.WakeUpDelayMS);
        ActivateIfInFront(true);
        break;
    case WAKE_LOCK_AFTER_DELAY:
        if (IsLockScreenInFront()) PostToLockScreen(WM_ACTIVATE, 1);
        // The delay is a timer of the service window here, so the thread returns to its queue
        // without sleeping.
        SetTimer(g.ServiceWindow, TIMER_WAKE_UP_DELAY, g.WakeUpDelayMS, nullptr);
        break;
    }
}

void OnDisplayOff() {
    ServiceGlobals& g = g_service;
    g.DisplayOff = 1;
    DisplayOffFacts f;
    f.in_call_lock_and_call = InCallLockAndCall();
    f.phone_busy = IsPhoneBusy() != 0;
    f.volume_overlay = g.VolumeOverlayUp != 0;
    FindLockScreen();
    f.lock_in_front = IsLockScreenInFront();
    f.blank_start = g.BlankStart;
    f.ac_blank_start = g.ACBlankStart;
    f.on_external_power = g.OnExternalPower;
    f.exception_running = ExceptionIsRunning;
    DisplayOffDecision d = DecideDisplayOff(f);
    // Closing the overlay is independent of the action, and is posted before any sleep or wake of
    // the lock screen below.
    if (d.close_volume_overlay) PostToLockScreen(WM_VolumeControl, 0);
    if (d.action == OFF_SHOW_OVER_CALL) WakeLockScreen(false, true);
    if (d.action == OFF_LOCK_AFTER_DELAY) {
        Sleep(g.WakeUpDelayMS);
        WakeLockScreen(true, false);
    }
}

void OnUnattended() {
    ServiceGlobals& g = g_service;
    UnattendedFacts f;
    f.display_off = g.DisplayOff != 0;
    f.caller_id = g.CallerID != 0;
    f.incoming = g.Incoming != 0;
    f.power_button_end_call = g.PowerButtonEndCall != 0;
    // With the display already off the phone is not asked: both facts stay false, and the function
    // returns before acting.
    f.in_call_lock_and_call = !f.display_off && InCallLockAndCall();
    f.phone_busy = !f.display_off && IsPhoneBusy() != 0;
    f.reminder_active = g.ReminderCount != 0;
    f.volume_overlay = g.VolumeOverlayUp != 0;
    f.power_off_screen = g.PowerOffScreenUp != 0;
    // Handed over uncalled, so whether music runs is asked only if the decision needs it.
    f.music_running = MusicIsRunning;
    UnattendedDecision d = DecideUnattended(f);
    if (d.action == UNATTENDED_DISPLAY_WAS_OFF) return;
    g.DisplayOff = 1;
    switch (d.action) {
    case UNATTENDED_DISPLAY_WAS_OFF:
    case UNATTENDED_PHONE_BUSY:
        break;
    case UNATTENDED_END_CALL:
        PostMessageW(g.ServiceWindow, WM_PhoneKey, kIgnoreCallKey, 0);
        FindLockScreen();
        // The window handle is tested after FindLockScreen, so with no lock screen only the
        // service gets the key.
        if (g.LockScreenWindow) PostMessageW(g.LockScreenWindow, WM_PowerKeyEndCall, 0, 0);
        DebugLog(u"Power button hang up");
        break;
    case UNATTENDED_SHOW_OVER_CALL:
        WakeLockScreen(false, true);
        break;
    case UNATTENDED_STAY_IDLE:
        StopUnattendedMode(true);
        SetSystemPowerState(nullptr, POWER_STATE_IDLE, 0);
        break;
    case UNATTENDED_BG_AUTOSTART:
        DebugLog(u"Set WM_BGAutoStart VC=%d SD=%d", g.VolumeOverlayUp.get(),
                 g.PowerOffScreenUp.get());
        if (d.close_volume_overlay) SendToLockScreen(WM_VolumeControl, 0);
        if (d.close_power_off_screen) SendToLockScreen(WM_ShutDown, 1);
        SetTimer(g.ServiceWindow, TIMER_BG_AUTOSTART, d.period_ms, nullptr);
        break;
    }
}

void OnBacklightOff() {
    ServiceGlobals& g = g_service;
    // Stays set until OnWakeUp clears it, whichever action is chosen below.
    g.BacklightOff = 1;
    BacklightFacts f;
    f.phone_busy = IsPhoneBusy() != 0;
    FindLockScreen();
    f.lock_in_front = IsLockScreenInFront();
    f.idle_start = g.IdleStart;
    f.ac_idle_start = g.ACIdleStart;
    f.on_external_power = g.OnExternalPower;
    f.exception_running = ExceptionIsRunning;
    switch (DecideBacklightOff(f)) {
    case BACKLIGHT_TELL_LOCK_SCREEN:
        PostToLockScreen(WM_BACKLIGHT_OFF, 0);
        break;
    case BACKLIGHT_LOCK:
        WakeLockScreen(true, false);
        break;
    case BACKLIGHT_PHONE_BUSY:
    case BACKLIGHT_NO_LOCK:
        break;
    }
}

// The decision compares the new line status with the stored one, so it must come before the store.
// An unchanged line still updates the percentage and is broadcast.
void OnPowerInfo(const PowerBroadcastView& b) {
    ServiceGlobals& g = g_service;
    PowerInfoAction a = DecidePowerInfo(b.line_status, g.OnExternalPower, g.ActionOnAC);
    if (a != POWER_INFO_BATTERY_ONLY) {
        // Stored before DelayUnlock or LockNow runs, so code reading the global from there sees
        // the new power source. Any non-zero status, 255 included, sets PowerConnected, and
        // nothing here clears it.
        g.OnExternalPower = b.line_status;
        if (b.line_status != 0) g.PowerConnected = 1;
    }
    if (a == POWER_INFO_DELAY_UNLOCK) DelayUnlock(0);
    if (a == POWER_INFO_LOCK_NOW) LockNow();
    g.BatteryPercent = b.percent;
    DebugLog(u"Battery: %d(%d)", b.percent, b.line_status);
    BroadcastBattery();
}

} // namespace

void ActOnPowerBroadcast(const PowerBroadcastView& b) {
    ServiceGlobals& g = g_service;
    PowerRule rule = ChoosePowerRule(b);
    if (rule == POWER_RULE_POWER_INFO) {
        OnPowerInfo(b);
        return;
    }
    // Past this point the broadcast is a transition with a state to name, so the log line also
    // records transitions that match no rule.
    if (rule == POWER_RULE_EMPTY_TRANSITION || b.message != PBT_TRANSITION) return;
    DebugLog(u"Power State: 0x%0X %s LCDOff=%d", b.flags, b.name, g.DisplayOff.get());
    switch (rule) {
    case POWER_RULE_RESUMING:
        // With an unlock pending, a wake-up that follows finds the display marked on and does
        // nothing more; otherwise the flag is left for OnWakeUp.
        if (g.DelayedUnlockPending) g.DisplayOff = 0;
        break;
    case POWER_RULE_WAKE_UP:
        OnWakeUp();
        break;
    case POWER_RULE_DISPLAY_OFF:
        OnDisplayOff();
        break;
    case POWER_RULE_SUSPEND:
        g.DisplayOff = 1;
        g.UnattendedCount = 0;
        break;
    case POWER_RULE_UNATTENDED:
        OnUnattended();
        break;
    case POWER_RULE_BACKLIGHT_OFF:
        OnBacklightOff();
        break;
    case POWER_RULE_NONE:
    case POWER_RULE_POWER_INFO:
    case POWER_RULE_EMPTY_TRANSITION:
        break;
    }
}

DWORD WINAPI PowerThread(LPVOID) {
    ServiceGlobals& g = g_service;
    MSGQUEUEOPTIONS options{};
    options.dwSize = sizeof options;
    // 44 bytes are three DWORDs of header (12) and 16 WCHARs of state name (32). The read buffer
    // below has the same size.
    options.cbMaxMessage = POWER_BROADCAST_MAX_BYTES;
    options.bReadAccess = TRUE;
    HANDLE queue = CreateMsgQueue(nullptr, &options);
    HANDLE notifications =
        queue ? RequestPowerNotifications(queue, PBT_TRANSITION | PBT_POWERINFOCHANGE) : 0;
    // Notifications cannot exist without the queue, so on failure the queue is the only thing to
    // release.
    if (!queue || !notifications) {
        WriteServiceLog(u"Error: couldn't create MsgQueue or request PowerNotifications");
        if (queue) CloseMsgQueue(queue);
        return 0;
    }
    // The queue comes first because the lowest signalled index is returned: when both are
    // signalled, waiting broadcasts are handled before the stop.
    HANDLE waits[2] = {queue, g.PowerStopEvent};
    for (;;) {
        DWORD r = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (r != WAIT_OBJECT_0) break; // the stop event, or a wait that failed
        BYTE data[POWER_BROADCAST_MAX_BYTES];
        DWORD bytes = 0, flags = 0;
        // The timeout is 0, so a read that finds nothing fails at once and the thread goes back to
        // waiting on both handles.
        if (!ReadMsgQueue(queue, data, sizeof data, &bytes, 0, &flags)) continue;
        PowerBroadcastView b;
        if (ParsePowerBroadcast(data, bytes, &b)) ActOnPowerBroadcast(b);
    }
    // Released in reverse order of creation, as the notifications are delivered into the queue.
    StopPowerNotifications(notifications);
    CloseMsgQueue(queue);
    return 0;
}
