// The power thread's decisions as tables: raw broadcasts to the rule chosen, and each
// rule's facts to its action. Unattended mode against a phone's power policy.
#include "power/power.h"
#include "power_rules.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_start.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a raw transition record: message, flags and Length at bytes 0, 4 and 8, then the name. A
// length of -1 writes the true byte count, while other values let the record misstate it;
// terminated = false leaves out the closing zero. The vector ends exactly where the name does.
std::vector<BYTE> Transition(DWORD flags, const char16_t* name, int length = -1,
                             bool terminated = true) {
    std::vector<BYTE> b(POWER_BROADCAST_HEADER_BYTES);
    DWORD msg = PBT_TRANSITION;
    // For "on" this is 3 characters with the terminator, so Length becomes 6; an unterminated
    // "screenoff" gives 9 and 18.
    size_t chars = std::char_traits<char16_t>::length(name) + (terminated ? 1 : 0);
    DWORD len = length < 0 ? (DWORD)(chars * 2) : (DWORD)length;
    memcpy(&b[0], &msg, 4);
    memcpy(&b[4], &flags, 4);
    memcpy(&b[8], &len, 4);
    b.resize(POWER_BROADCAST_HEADER_BYTES + chars * 2);
    memcpy(&b[POWER_BROADCAST_HEADER_BYTES], name, chars * 2);
    return b;
}

// Builds a power information record in which all but the message, Length, line status and
// percentage stays zero.
std::vector<BYTE> PowerInfo(BYTE line, BYTE percent) {
    std::vector<BYTE> b(POWER_BROADCAST_HEADER_BYTES + sizeof(POWER_BROADCAST_POWER_INFO));
    DWORD msg = PBT_POWERINFOCHANGE, len = sizeof(POWER_BROADCAST_POWER_INFO);
    memcpy(&b[0], &msg, 4);
    memcpy(&b[8], &len, 4);
    // Offsets count from the start of the record: 12 bytes of header and five DWORDs put the line
    // status at 32. The battery flag follows at 33 and the percentage at 34.
    b[32] = line;
    b[34] = percent;
    return b;
}

TEST(PowerRules, BroadcastsChooseTheirRule) {
    // Rows with flags 0 show that the name alone can choose a rule, in either case of letters. A
    // Length of 0 wins over both flags and name, even though "on" is there in the bytes. The
    // "other" row differs from the display-off flags by one bit and matches nothing.
    struct Case {
        std::vector<BYTE> raw;
        PowerRule rule;
    } cases[] = {
        {Transition(0x00010000, u"on"), POWER_RULE_WAKE_UP},
        {Transition(0x00010000, u"ON"), POWER_RULE_WAKE_UP},
        {Transition(0, u"onward"), POWER_RULE_WAKE_UP}, // the name's beginning decides
        {Transition(0, u"resuming"), POWER_RULE_RESUMING},
        {Transition(0x00010000, u"on", 0), POWER_RULE_EMPTY_TRANSITION},
        {Transition(0x00100000, u"screenoff", -1, false), POWER_RULE_DISPLAY_OFF},
        {Transition(0x00100000, u"screenoff"), POWER_RULE_DISPLAY_OFF},
        {Transition(0x00200000, u"suspend"), POWER_RULE_SUSPEND},
        {Transition(0x00400000, u"unattended"), POWER_RULE_UNATTENDED},
        {Transition(0x10010000, u"backlightoff"), POWER_RULE_BACKLIGHT_OFF},
        {Transition(0x00100001, u"other"), POWER_RULE_NONE}, // flags compare exactly
        {PowerInfo(0, 50), POWER_RULE_POWER_INFO},
    };
    for (const Case& c : cases) {
        PowerBroadcastView v;
        ASSERT_TRUE(ParsePowerBroadcast(c.raw.data(), c.raw.size(), &v));
        // Copies a fixed 16 characters of the name for the message; c_str() then ends the text at
        // the first zero.
        EXPECT_EQ(ChoosePowerRule(v), c.rule) << std::string(v.name, v.name + 16).c_str();
    }
}

TEST(PowerRules, NameAndInformationReadWithinTheBytesReceived) {
    // A Length far past the record, an unterminated name: read up to what arrived.
    std::vector<BYTE> raw = Transition(0x00400000, u"unattended", 4000, false);
    PowerBroadcastView v;
    ASSERT_TRUE(ParsePowerBroadcast(raw.data(), raw.size(), &v));
    EXPECT_EQ(std::u16string(v.name), u"unattended");
    std::vector<BYTE> info = PowerInfo(255, 42);
    ASSERT_TRUE(ParsePowerBroadcast(info.data(), info.size(), &v));
    EXPECT_EQ(v.line_status, 255);
    EXPECT_EQ(v.percent, 42);
    // Twenty bytes hold the header but only part of the information, and the record is refused
    // instead of being read in part. Eight bytes, in the next check, don't even hold the header.
    EXPECT_FALSE(ParsePowerBroadcast(info.data(), 20, &v));
    EXPECT_FALSE(ParsePowerBroadcast(raw.data(), 8, &v));
}

TEST(PowerRules, WakeUpSteps) {
    // The common start: display off, tick 100000 and a wake delay of 1000 ms. Each row changes
    // only the facts it is about, so an age is 100000 less the tick it sets.
    auto base = [] {
        WakeFacts f;
        f.display_off = true;
        f.now = 100000;
        f.wake_delay_ms = 1000;
        return f;
    };
    struct Case {
        const char* what;
        WakeFacts f;
        WakeAction action;
    } cases[] = {
        {"display was on",
         [&] {
             auto f = base();
             f.display_off = false;
             return f;
         }(),
         WAKE_DISPLAY_WAS_ON},
        {"1999 ms after the last",
         [&] {
             auto f = base();
             // 100000 - 98001 = 1999 ms, still a repeat. The next row's 98000 makes exactly 2000
             // and is no longer one, so the limit is "less than 2000".
             f.last_power_state_tick = 98001;
             return f;
         }(),
         WAKE_REPEATED},
        {"2000 ms after the last",
         [&] {
             auto f = base();
             f.last_power_state_tick = 98000;
             // Set so that the row shows which action follows once the repeat check has let it
             // pass.
             f.auto_start = true;
             return f;
         }(),
         WAKE_LOCK_AFTER_DELAY},
        {"1499 ms after a call",
         [&] {
             auto f = base();
             f.last_call_end_tick = 98501;
             return f;
         }(),
         WAKE_AFTER_CALL},
        {"within delay + 3000 of unlock",
         [&] {
             auto f = base();
             // The window is the delay of 1000 plus 3000, so 4000 ms. 100000 - 96001 = 3999 lies
             // inside it; 96000 in the next row gives 4000 and lies outside.
             f.unlock_tick = 96001;
             return f;
         }(),
         WAKE_AFTER_UNLOCK},
        {"delay + 3000 after unlock",
         [&] {
             auto f = base();
             f.unlock_tick = 96000;
             return f;
         }(),
         WAKE_ACTIVATE_IF_FRONT},
        {"delayed unlock",
         [&] {
             auto f = base();
             f.delayed_unlock_pending = true;
             return f;
         }(),
         WAKE_DELAYED_UNLOCK},
        {"in-call lock",
         [&] {
             auto f = base();
             // It takes both facts to activate over the call. With in_call alone, as in the next
             // row, the busy phone decides.
             f.in_call_lock = f.in_call = true;
             return f;
         }(),
         WAKE_ACTIVATE_OVER_CALL},
        {"in call without the lock",
         [&] {
             auto f = base();
             f.in_call = true;
             f.phone_busy = true;
             return f;
         }(),
         WAKE_PHONE_BUSY},
        {"AutoStart",
         [&] {
             auto f = base();
             f.auto_start = true;
             return f;
         }(),
         WAKE_LOCK_AFTER_DELAY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideWakeUp(c.f), c.action) << c.what;
    EXPECT_FALSE(WakeMovesPowerStateTick(WAKE_DISPLAY_WAS_ON));
    // A repeated wake-up moves the tick as well, so the 2000 ms count from the latest one: wakes
    // at 0, 1500 and 3000 ms leave the third a repeat too.
    EXPECT_TRUE(WakeMovesPowerStateTick(WAKE_REPEATED));
}

TEST(PowerRules, DisplayOffLocksOnlyWhenThePowerSourceAsks) {
    struct Case {
        BYTE blank, ac_blank, line;
        bool exception, in_front, overlay, busy;
        DisplayOffAction action;
        bool close_overlay;
    } cases[] = {
        {1, 0, 0, false, false, false, false, OFF_LOCK_AFTER_DELAY, false},
        {1, 0, 1, false, false, false, false, OFF_NO_LOCK, false},
        {1, 1, 255, false, false, false, false, OFF_NO_LOCK, false}, // unknown: neither form
        {0, 1, 1, false, false, false, false, OFF_LOCK_AFTER_DELAY, false},
        {0, 1, 0, false, false, false, false, OFF_NO_LOCK, false},
        {1, 0, 0, true, false, false, false, OFF_NO_LOCK, false},
        {1, 0, 0, false, true, true, false, OFF_ALREADY_IN_FRONT, true},
        {1, 0, 0, false, false, true, false, OFF_LOCK_AFTER_DELAY, true},
        {1, 0, 0, false, false, true, true, OFF_PHONE_BUSY, false},
    };
    for (const Case& c : cases) {
        DisplayOffFacts f;
        f.blank_start = c.blank;
        f.ac_blank_start = c.ac_blank;
        f.on_external_power = c.line;
        f.lock_in_front = c.in_front;
        f.volume_overlay = c.overlay;
        f.phone_busy = c.busy;
        bool exception = c.exception;
        // The fact is a callable, so the row's value is copied into a local that the lambda can
        // hold.
        f.exception_running = [exception] { return exception; };
        DisplayOffDecision d = DecideDisplayOff(f);
        // The casts make the message show numbers; a BYTE would be printed as a character.
        EXPECT_EQ(d.action, c.action) << (int)c.blank << (int)c.ac_blank << " " << (int)c.line;
        EXPECT_EQ(d.close_volume_overlay, c.close_overlay);
    }
    // Both facts hold, and showing over the call wins. Busy without the in-call lock gave
    // OFF_PHONE_BUSY in the last row above.
    DisplayOffFacts call;
    call.in_call_lock_and_call = true;
    call.phone_busy = true;
    EXPECT_EQ(DecideDisplayOff(call).action, OFF_SHOW_OVER_CALL);
}

TEST(PowerRules, UnattendedRule) {
    // The rows follow the rule from its early exits to the plain case. The period is 0 except
    // where something still has to leave the screen, the volume overlay or the power-off screen,
    // and there it is 500 ms.
    struct Case {
        const char* what;
        UnattendedFacts f;
        UnattendedAction action;
        DWORD period;
    } cases[] = {
        {"display already off",
         [] {
             UnattendedFacts f;
             f.display_off = true;
             return f;
         }(),
         UNATTENDED_DISPLAY_WAS_OFF, 0},
        {"ringing, end call",
         [] {
             UnattendedFacts f;
             // The phone counts as busy in this row too, so ending the call is decided before the
             // busy check. Without the setting, in the next row, the same facts end at
             // UNATTENDED_PHONE_BUSY.
             f.caller_id = f.incoming = f.power_button_end_call = true;
             f.phone_busy = true;
             return f;
         }(),
         UNATTENDED_END_CALL, 0},
        {"ringing without PowerButtonEndCall",
         [] {
             UnattendedFacts f;
             f.caller_id = f.incoming = true;
             f.phone_busy = true;
             return f;
         }(),
         UNATTENDED_PHONE_BUSY, 0},
        {"in-call lock",
         [] {
             UnattendedFacts f;
             f.in_call_lock_and_call = true;
             return f;
         }(),
         UNATTENDED_SHOW_OVER_CALL, 0},
        {"music",
         [] {
             UnattendedFacts f;
             f.music_running = [] { return true; };
             return f;
         }(),
         UNATTENDED_STAY_IDLE, 0},
        {"reminder",
         [] {
             UnattendedFacts f;
             f.reminder_active = true;
             return f;
         }(),
         UNATTENDED_STAY_IDLE, 0},
        {"plain",
         [] {
             UnattendedFacts f;
             // Says no outright. The overlay and power-off rows leave music_running at its default
             // and still reach the autostart, so the default counts as no music.
             f.music_running = [] { return false; };
             return f;
         }(),
         UNATTENDED_BG_AUTOSTART, 0},
        {"volume overlay",
         [] {
             UnattendedFacts f;
             f.volume_overlay = true;
             return f;
         }(),
         UNATTENDED_BG_AUTOSTART, 500},
        {"power-off screen",
         [] {
             UnattendedFacts f;
             f.power_off_screen = true;
             return f;
         }(),
         UNATTENDED_BG_AUTOSTART, 500},
    };
    for (const Case& c : cases) {
        UnattendedDecision d = DecideUnattended(c.f);
        EXPECT_EQ(d.action, c.action) << c.what;
        EXPECT_EQ(d.period_ms, c.period) << c.what;
    }
}

TEST(PowerRules, BacklightOffAndPowerInformation) {
    // idle and ac_idle are picked by the power line as in the display-off table, and 255 again
    // picks neither. A lock screen in front is told instead of a new lock being taken, but a busy
    // phone comes before that.
    struct BCase {
        BYTE idle, ac_idle, line;
        bool busy, in_front, exception;
        BacklightAction action;
    } bcases[] = {
        {1, 0, 0, false, false, false, BACKLIGHT_LOCK},
        {1, 0, 255, false, false, false, BACKLIGHT_NO_LOCK},
        {0, 1, 1, false, false, false, BACKLIGHT_LOCK},
        {1, 0, 0, false, false, true, BACKLIGHT_NO_LOCK},
        {1, 0, 0, false, true, false, BACKLIGHT_TELL_LOCK_SCREEN},
        {1, 0, 0, true, true, false, BACKLIGHT_PHONE_BUSY},
    };
    for (const BCase& c : bcases) {
        BacklightFacts f;
        f.idle_start = c.idle;
        f.ac_idle_start = c.ac_idle;
        f.on_external_power = c.line;
        f.phone_busy = c.busy;
        f.lock_in_front = c.in_front;
        bool e = c.exception;
        f.exception_running = [e] { return e; };
        EXPECT_EQ(DecideBacklightOff(f), c.action);
    }
    // Only a change of line away from battery looks at action_on_ac: 1 delays an unlock, 2 locks,
    // 0 just notes the change. Going from 0 to 255 counts as such a change. An unchanged line,
    // even 255 twice, means that only the battery level is news.
    struct ICase {
        BYTE line, was, action_on_ac;
        PowerInfoAction action;
    } icases[] = {
        {1, 0, 1, POWER_INFO_DELAY_UNLOCK},   {1, 0, 2, POWER_INFO_LOCK_NOW},
        {1, 0, 0, POWER_INFO_LINE_CHANGED},   {0, 1, 1, POWER_INFO_LINE_CHANGED},
        {1, 1, 1, POWER_INFO_BATTERY_ONLY},   {255, 255, 1, POWER_INFO_BATTERY_ONLY},
        {255, 0, 1, POWER_INFO_DELAY_UNLOCK},
    };
    for (const ICase& c : icases)
        EXPECT_EQ(DecidePowerInfo(c.line, c.was, c.action_on_ac), c.action)
            << (int)c.line << " " << (int)c.was << " " << (int)c.action_on_ac;
}

std::string PowerReport(TestPhone& phone) {
    std::string out;
    TestPhoneCtl(phone, {"power"}, &out);
    return out;
}

// Moves on one character after each find, so overlapping matches count as well.
size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        n++;
    return n;
}

TEST(UnattendedMode, OneHoldAtATimeAndARefusalLeavesTheCount) {
    ScopedTestPhone phone;
    ASSERT_TRUE(phone.ok);
    ResetServiceGlobals(g_service);
    // Has to be set after the reset and before the first start: with 4, at the end of this test,
    // the start is refused.
    g_service.OsMajorVersion = 5;
    EXPECT_TRUE(StartUnattendedMode());
    EXPECT_FALSE(StartUnattendedMode());
    // The second start neither raises the count nor asks the phone again, hence the single " on
    // ok" in the report.
    EXPECT_EQ(g_service.UnattendedCount, 1u);
    std::string report = PowerReport(phone.phone);
    EXPECT_EQ(Count(report, " on ok"), 1u) << report;
    EXPECT_EQ(Count(report, "unattended holders -"), 0u) << report;

    ASSERT_EQ(TestPhoneCtl(phone.phone, {"power", "fail", "policy", "on"}), 0);
    StopUnattendedMode(true);
    // The phone still holds the request after a refusal, so the count has to stay 1. If it fell to
    // 0, the retry below would have nothing to release.
    EXPECT_EQ(g_service.UnattendedCount, 1u);
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"power", "fail", "policy", "off"}), 0);
    StopUnattendedMode(true);
    EXPECT_EQ(g_service.UnattendedCount, 0u);
    report = PowerReport(phone.phone);
    // The report keeps a history, so the refused attempt and the later successful one both appear.
    EXPECT_EQ(Count(report, " off refused"), 1u) << report;
    EXPECT_EQ(Count(report, " off ok"), 1u) << report;
    EXPECT_EQ(Count(report, "unattended holders -"), 1u) << report;

    // An old system has no unattended mode.
    g_service.OsMajorVersion = 4;
    EXPECT_FALSE(StartUnattendedMode());
    // Three policy lines are the ones already there: on, the refused off and the off that worked.
    // The refused start therefore never reached the phone.
    EXPECT_EQ(Count(PowerReport(phone.phone), "policy"), 3u);
}

} // namespace

namespace {

TEST(UnattendedMode, AnOldSystemSwitchesThePanelByItsEscape) {
    ScopedTestPhone phone("wm2003");
    ASSERT_TRUE(phone.ok);
    ResetServiceGlobals(g_service);
    // The version and the escape support are asked of the phone, not set by hand, so the test also
    // covers both queries.
    g_service.OsMajorVersion = SystemMajorVersion();
    g_service.DisplayEscapeSupported = QueryDisplayPowerEscape() ? 1 : 0;
    EXPECT_EQ(g_service.OsMajorVersion, 4u);
    EXPECT_EQ(g_service.DisplayEscapeSupported, 1);
    EXPECT_FALSE(StartUnattendedMode());
    // The argument means dark: true switches the panel off and false switches it on.
    SetLcdPower(true);
    // The panel is dark while the phone stays on: the viewer shows it black.
    EXPECT_EQ(Count(PowerReport(phone.phone), "\npanel off\n"), 1u);
    SetLcdPower(false);
    std::string report = PowerReport(phone.phone);
    // The line breaks around the text match the line giving the panel's present state. The
    // searches with spaces below match the history entries instead, one for each call.
    EXPECT_EQ(Count(report, "\npanel on\n"), 1u) << report;
    EXPECT_EQ(Count(report, "policy"), 0u) << report;
    EXPECT_EQ(Count(report, " panel off "), 1u) << report;
    EXPECT_EQ(Count(report, " panel on "), 1u) << report;
    EXPECT_EQ(Count(report, "state on 0x00010000"), 1u) << report; // no transition
    EXPECT_EQ(Count(report, "screenoff"), 0u) << report;
}

} // namespace

namespace {

TEST(PowerRules, InCallLockFollowsThePowerSource) {
    struct Case {
        BYTE line, battery_setting, ac_setting, bluetooth;
        bool locks;
    } cases[] = {
        {0, 1, 0, 0, true},  {0, 0, 1, 0, false},
        {1, 0, 1, 0, true},  {255, 0, 1, 0, true}, // unknown counts as external power here
        {0, 2, 0, 0, false}, {0, 2, 0, 1, true},
        {1, 0, 2, 1, true},  {0, 3, 0, 1, false},
    };
    for (const Case& c : cases) {
        // IsInCallLock takes no arguments and reads the globals, so each row starts from a reset
        // to keep the previous row's values out.
        ResetServiceGlobals(g_service);
        g_service.OnExternalPower = c.line;
        g_service.InCallLock = c.battery_setting;
        g_service.ACInCallLock = c.ac_setting;
        g_service.BluetoothOn = c.bluetooth;
        EXPECT_EQ(IsInCallLock(), c.locks) << (int)c.line << " " << (int)c.battery_setting << " "
                                           << (int)c.ac_setting << " " << (int)c.bluetooth;
    }
}

} // namespace
