/*
 * Turns a raw power broadcast into a named decision and leaves carrying it out to the caller.
 * ParsePowerBroadcast copies the bytes into a view, ChoosePowerRule picks the rule from that view,
 * and the rule's Decide function maps facts gathered by the caller to an action. No global state
 * is read or changed here; settings and clock ticks arrive as arguments. Checks are made in order
 * of precedence and the first match wins, so reordering them changes behaviour.
 */
#include "power_rules.h"

#include "power/power.h"

#include <cstring>

namespace {

constexpr DWORD kRepeatedWakeMs = 2000;
constexpr DWORD kAfterCallMs = 1500;
constexpr DWORD kAfterUnlockExtraMs = 3000;
constexpr DWORD kOverlayCloseMs = 500;
constexpr DWORD kFlagsDisplayOff = POWER_STATE_IDLE;
constexpr DWORD kFlagsSuspend = POWER_STATE_SUSPEND;
constexpr DWORD kFlagsUnattended = POWER_STATE_UNATTENDED;
constexpr DWORD kFlagsBacklightOff = POWER_STATE_ON | POWER_STATE_PASSWORD;

// The name begins with the prefix, without regard to ASCII case.
bool NameBegins(const WCHAR* name, const char* prefix) {
    // Only the name is folded to lower case, so the prefix must be given in lower case. A name
    // shorter than the prefix fails at its terminator, which also stops the reading there.
    for (; *prefix; prefix++, name++) {
        WCHAR c = *name;
        if (c >= u'A' && c <= u'Z') c = (WCHAR)(c - u'A' + u'a');
        if (c != (WCHAR)*prefix) return false;
    }
    return true;
}

} // namespace

bool ParsePowerBroadcast(const BYTE* data, size_t bytes, PowerBroadcastView* out) {
    *out = PowerBroadcastView{};
    if (!data || bytes < POWER_BROADCAST_HEADER_BYTES) return false;
    // The fields are copied with memcpy because the buffer carries no promise of alignment.
    memcpy(&out->message, data, 4);
    memcpy(&out->flags, data + 4, 4);
    memcpy(&out->length, data + 8, 4);
    size_t body = bytes - POWER_BROADCAST_HEADER_BYTES;
    if (out->message == PBT_POWERINFOCHANGE) {
        size_t percent_at = offsetof(POWER_BROADCAST_POWER_INFO, bBatteryLifePercent);
        // The percent byte sits at index percent_at, so the body needs at least percent_at + 1
        // bytes. On this failure the header fields are already filled in.
        if (body <= percent_at) return false;
        const BYTE* info = data + POWER_BROADCAST_HEADER_BYTES;
        out->line_status = info[offsetof(POWER_BROADCAST_POWER_INFO, bACLineStatus)];
        out->percent = info[percent_at];
        return true;
    }
    // The limit comes from the bytes received, not from the length field in the message. An odd
    // last byte is dropped: a body of 7 bytes gives 3 characters.
    size_t chars = body / 2;
    if (chars > POWER_STATE_NAME_CHARS) chars = POWER_STATE_NAME_CHARS;
    for (size_t i = 0; i < chars; i++) {
        WCHAR c;
        memcpy(&c, data + POWER_BROADCAST_HEADER_BYTES + 2 * i, 2);
        if (c == 0) break;
        out->name[i] = c;
    }
    return true;
}

PowerRule ChoosePowerRule(const PowerBroadcastView& b) {
    if (b.message == PBT_POWERINFOCHANGE) return POWER_RULE_POWER_INFO;
    if (b.message != PBT_TRANSITION) return POWER_RULE_NONE;
    if (b.length == 0) return POWER_RULE_EMPTY_TRANSITION;
    // Names are tested before flags. A transition named "on" with the backlight-off flags is
    // therefore a wake-up, since those flags include POWER_STATE_ON.
    if (NameBegins(b.name, "resuming")) return POWER_RULE_RESUMING;
    if (NameBegins(b.name, "on")) return POWER_RULE_WAKE_UP;
    // The whole flags value must match; one additional bit leads to POWER_RULE_NONE.
    switch (b.flags) {
    case kFlagsDisplayOff:
        return POWER_RULE_DISPLAY_OFF;
    case kFlagsSuspend:
        return POWER_RULE_SUSPEND;
    case kFlagsUnattended:
        return POWER_RULE_UNATTENDED;
    case kFlagsBacklightOff:
        return POWER_RULE_BACKLIGHT_OFF;
    }
    return POWER_RULE_NONE;
}

bool WakeMovesPowerStateTick(WakeAction a) {
    // A repeated wake moves the tick too, so the window slides. With the display off, wakes at 0,
    // 1500 and 3000 ms make the third a repeat, being measured from the second.
    return a != WAKE_DISPLAY_WAS_ON;
}

WakeAction DecideWakeUp(const WakeFacts& f) {
    if (!f.display_off) return WAKE_DISPLAY_WAS_ON;
    if (f.now - f.last_power_state_tick < kRepeatedWakeMs) return WAKE_REPEATED;
    if (f.now - f.last_call_end_tick < kAfterCallMs) return WAKE_AFTER_CALL;
    // The quiet time after an unlock grows with the configured delay: 2000 ms gives 5000 ms in
    // which a wake does not lock again.
    if (f.now - f.unlock_tick < f.wake_delay_ms + kAfterUnlockExtraMs) return WAKE_AFTER_UNLOCK;
    if (f.delayed_unlock_pending) return WAKE_DELAYED_UNLOCK;
    if (f.in_call_lock && f.in_call) return WAKE_ACTIVATE_OVER_CALL;
    if (f.phone_busy) return WAKE_PHONE_BUSY;
    return f.auto_start ? WAKE_LOCK_AFTER_DELAY : WAKE_ACTIVATE_IF_FRONT;
}

bool PowerSourceAsks(BYTE battery_setting, BYTE ac_setting, BYTE on_external_power) {
    // Each setting needs its exact power state, 0 or 1. With any other value neither setting
    // applies and the answer is false.
    return (battery_setting && on_external_power == 0) || (ac_setting && on_external_power == 1);
}

DisplayOffDecision DecideDisplayOff(const DisplayOffFacts& f) {
    if (f.in_call_lock_and_call) return {OFF_SHOW_OVER_CALL, false};
    if (f.phone_busy) return {OFF_PHONE_BUSY, false};
    if (f.lock_in_front) return {OFF_ALREADY_IN_FRONT, f.volume_overlay};
    bool asks = PowerSourceAsks(f.blank_start, f.ac_blank_start, f.on_external_power);
    // The check for running exceptions is called only when a lock is wanted. A null callback
    // counts as no exception.
    bool exception = asks && f.exception_running && f.exception_running();
    return {asks && !exception ? OFF_LOCK_AFTER_DELAY : OFF_NO_LOCK, f.volume_overlay};
}

UnattendedDecision DecideUnattended(const UnattendedFacts& f) {
    if (f.display_off) return {UNATTENDED_DISPLAY_WAS_OFF};
    if (f.caller_id && f.incoming && f.power_button_end_call) return {UNATTENDED_END_CALL};
    if (f.in_call_lock_and_call) return {UNATTENDED_SHOW_OVER_CALL};
    if (f.phone_busy) return {UNATTENDED_PHONE_BUSY};
    // The music check runs only after the call rules have passed, and a null callback counts as no
    // music.
    if ((f.music_running && f.music_running()) || f.reminder_active) return {UNATTENDED_STAY_IDLE};
    UnattendedDecision d{UNATTENDED_BG_AUTOSTART};
    // At most one window is closed: the volume overlay takes precedence over the power-off screen.
    // With neither, period_ms keeps its default.
    if (f.volume_overlay) {
        d.close_volume_overlay = true;
        d.period_ms = kOverlayCloseMs;
    } else if (f.power_off_screen) {
        d.close_power_off_screen = true;
        d.period_ms = kOverlayCloseMs;
    }
    return d;
}

BacklightAction DecideBacklightOff(const BacklightFacts& f) {
    if (f.phone_busy) return BACKLIGHT_PHONE_BUSY;
    if (f.lock_in_front) return BACKLIGHT_TELL_LOCK_SCREEN;
    // The cheap settings test comes before the exception callback, so the callback is not run when
    // no lock was asked for.
    if (!PowerSourceAsks(f.idle_start, f.ac_idle_start, f.on_external_power))
        return BACKLIGHT_NO_LOCK;
    if (f.exception_running && f.exception_running()) return BACKLIGHT_NO_LOCK;
    return BACKLIGHT_LOCK;
}

PowerInfoAction DecidePowerInfo(BYTE line_status, BYTE on_external_power, BYTE action_on_ac) {
    if (line_status == on_external_power) return POWER_INFO_BATTERY_ONLY;
    // The configured action applies only when power arrives. Going from 0 to 1 with action 1
    // delays the unlock, while going from 1 to 0 is reported as a plain line change.
    if (line_status == 0) return POWER_INFO_LINE_CHANGED;
    switch (action_on_ac) {
    case 1:
        return POWER_INFO_DELAY_UNLOCK;
    case 2:
        return POWER_INFO_LOCK_NOW;
    }
    return POWER_INFO_LINE_CHANGED;
}
