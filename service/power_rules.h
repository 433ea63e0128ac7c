// The decisions of the power thread, each over a small record of facts: which rule a
// broadcast calls for, and what each rule does. The thread gathers the facts and acts;
// the decisions touch nothing, so a table runs them without a phone.
#pragma once

#include "base/types.h"

#include <functional>

constexpr size_t POWER_BROADCAST_MAX_BYTES = 44;
constexpr size_t POWER_STATE_NAME_CHARS = 16; // what fits in a broadcast after the header

// What a broadcast read from the queue says. The name is read within the bytes
// received, whatever Length claims, and always terminated.
struct PowerBroadcastView {
    DWORD message = 0, flags = 0, length = 0;
    WCHAR name[POWER_STATE_NAME_CHARS + 1] = {};
    BYTE line_status = 0, percent = 0;
};

// False when the record is shorter than its header (or, for an information change,
// than the bytes holding line status and percent).
bool ParsePowerBroadcast(const BYTE* data, size_t bytes, PowerBroadcastView* out);

enum PowerRule {
    POWER_RULE_NONE,
    POWER_RULE_POWER_INFO,
    POWER_RULE_EMPTY_TRANSITION,
    POWER_RULE_RESUMING,
    POWER_RULE_WAKE_UP,
    POWER_RULE_DISPLAY_OFF,
    POWER_RULE_SUSPEND,
    POWER_RULE_UNATTENDED,
    POWER_RULE_BACKLIGHT_OFF,
};

PowerRule ChoosePowerRule(const PowerBroadcastView& b);

// ---- The display came on ----
struct WakeFacts {
    bool display_off = false;
    DWORD now = 0, last_power_state_tick = 0, last_call_end_tick = 0, unlock_tick = 0;
    DWORD wake_delay_ms = 0;
    bool delayed_unlock_pending = false, in_call_lock = false, in_call = false;
    bool phone_busy = false, auto_start = false;
};

enum WakeAction {
    WAKE_DISPLAY_WAS_ON,     // "LCD is ON"
    WAKE_REPEATED,           // within 2000 ms of the last one
    WAKE_AFTER_CALL,         // within 1500 ms of a call's end
    WAKE_AFTER_UNLOCK,       // within WakeUpDelayMS + 3000 ms of an unlock
    WAKE_DELAYED_UNLOCK,     // an unlock is on its way
    WAKE_ACTIVATE_OVER_CALL, // wait, then activate the lock screen if in front
    WAKE_PHONE_BUSY,
    WAKE_ACTIVATE_IF_FRONT, // AutoStart clear: wait, activate if in front, wallpaper
    WAKE_LOCK_AFTER_DELAY,  // AutoStart: activate if in front, timer 1034
};

// Whether the rule moves LastPowerStateTick to now (every case past "display was on").
bool WakeMovesPowerStateTick(WakeAction a);
WakeAction DecideWakeUp(const WakeFacts& f);

// ---- The display went off ----
struct DisplayOffFacts {
    bool in_call_lock_and_call = false, phone_busy = false, volume_overlay = false;
    bool lock_in_front = false;
    BYTE blank_start = 0, ac_blank_start = 0, on_external_power = 0;
    std::function<bool()> exception_running; // asked only where the rule needs it
};

enum DisplayOffAction {
    OFF_SHOW_OVER_CALL,
    OFF_PHONE_BUSY,
    OFF_ALREADY_IN_FRONT,
    OFF_LOCK_AFTER_DELAY,
    OFF_NO_LOCK,
};

struct DisplayOffDecision {
    DisplayOffAction action;
    bool close_volume_overlay;
};

DisplayOffDecision DecideDisplayOff(const DisplayOffFacts& f);

// ---- Unattended mode (the power button, or suspend held off) ----
struct UnattendedFacts {
    bool display_off = false, caller_id = false, incoming = false;
    bool power_button_end_call = false, in_call_lock_and_call = false, phone_busy = false;
    bool reminder_active = false, volume_overlay = false, power_off_screen = false;
    std::function<bool()> music_running;
};

enum UnattendedAction {
    UNATTENDED_DISPLAY_WAS_OFF,
    UNATTENDED_END_CALL,
    UNATTENDED_SHOW_OVER_CALL,
    UNATTENDED_PHONE_BUSY,
    UNATTENDED_STAY_IDLE, // music or a reminder: no lock, the display idles
    UNATTENDED_BG_AUTOSTART,
};

struct UnattendedDecision {
    UnattendedAction action;
    bool close_volume_overlay = false, close_power_off_screen = false;
    DWORD period_ms = 0; // of timer 1045
};

UnattendedDecision DecideUnattended(const UnattendedFacts& f);

// ---- The backlight went off ----
struct BacklightFacts {
    bool phone_busy = false, lock_in_front = false;
    BYTE idle_start = 0, ac_idle_start = 0, on_external_power = 0;
    std::function<bool()> exception_running;
};

enum BacklightAction {
    BACKLIGHT_PHONE_BUSY,
    BACKLIGHT_TELL_LOCK_SCREEN,
    BACKLIGHT_LOCK,
    BACKLIGHT_NO_LOCK
};

BacklightAction DecideBacklightOff(const BacklightFacts& f);

// ---- Battery and external power ----
enum PowerInfoAction {
    POWER_INFO_BATTERY_ONLY, // the line is as it was
    POWER_INFO_LINE_CHANGED, // changed, nothing more (battery, or no ActionOnAC)
    POWER_INFO_DELAY_UNLOCK,
    POWER_INFO_LOCK_NOW,
};

PowerInfoAction DecidePowerInfo(BYTE line_status, BYTE on_external_power, BYTE action_on_ac);

// The blank-start or idle-start setting of the power source: the external-power form
// wants the line status exactly 1 (255, unknown, is neither).
bool PowerSourceAsks(BYTE battery_setting, BYTE ac_setting, BYTE on_external_power);
