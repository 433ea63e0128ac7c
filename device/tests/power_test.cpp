// The phone's power as programs see it and as devicectl changes it.
#include "ipc/link.h"
#include "kernel/kernel.h"
#include "power/power.h"
#include "power/power_ops.h"
#include "test_phone.h"
#include "window/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

TEST(DevicePower, StatusFollowsTheProfileAndTheControlTool) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    SYSTEM_POWER_STATUS_EX s{};
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
    EXPECT_EQ(s.BatteryLifePercent, 80); // the default profile
    EXPECT_EQ(s.ACLineStatus, AC_LINE_OFFLINE);

    // The steps run in order on one phone, and each expects the state the earlier ones left. A
    // refused command returns 1 and changes nothing: after "battery 101" the level is still 35 and
    // the power still off.
    struct Step {
        std::vector<std::string> args;
        int status;
        int percent;
        int ac;
    } steps[] = {
        {{"battery", "35"}, 0, 35, 0},   {{"ac", "on"}, 0, 35, 1},
        {{"ac", "unknown"}, 0, 35, 255}, {{"ac", "off"}, 0, 35, 0},
        {{"battery", "101"}, 1, 35, 0},  {{"battery", "x"}, 1, 35, 0},
        {{"ac", "maybe"}, 1, 35, 0},     {{"battery", "0"}, 0, 0, 0},
    };
    for (const Step& st : steps) {
        EXPECT_EQ(TestPhoneCtl(p.phone, st.args), st.status) << st.args[0] << " " << st.args[1];
        // Passing FALSE does not ask for a fresh reading, yet the value set just before must
        // already show.
        ASSERT_TRUE(GetSystemPowerStatusEx(&s, FALSE));
        EXPECT_EQ(s.BatteryLifePercent, st.percent) << st.args[1];
        EXPECT_EQ(s.ACLineStatus, st.ac) << st.args[1];
    }
    // s still holds the last step's reading, a battery at 0 percent, which must carry the critical
    // flag.
    EXPECT_EQ(s.BatteryFlag & BATTERY_FLAG_CRITICAL, BATTERY_FLAG_CRITICAL);
}

TEST(DevicePower, ProgramsCannotSetTheBattery) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    // The request is built by hand because the test goes straight to the link, below the calls a
    // program would normally use.
    WireWriter w;
    PowerPutValue(w, PowerValue{10});
    EXPECT_FALSE(LinkCall(OP_POWER_SET_BATTERY, w)); // this test is a program of the phone
}

TEST(DevicePower, LedsAreCountedSwitchedAndLogged) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    NLED_COUNT_INFO count{};
    ASSERT_TRUE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
    EXPECT_EQ(count.cLeds, 2u);
    // The query itself is refused, so it does not matter that count is not the structure this
    // query would fill.
    EXPECT_FALSE(NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &count));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);

    NLED_SETTINGS_INFO on{};
    on.LedNum = 1;
    on.OffOnBlink = 1;
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &on));
    NLED_SETTINGS_INFO off = on;
    off.OffOnBlink = 0;
    ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &off));
    NLED_SETTINGS_INFO missing = on;
    // Lights are numbered from 0, so with two of them 0 and 1 exist and 2 is the first number out
    // of range.
    missing.LedNum = 2;
    EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &missing));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    std::string log;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"leds"}, &log), 0);
    std::istringstream lines(log);
    unsigned long long t1, t2;
    int led1, led2;
    std::string s1, s2;
    // Each log entry is a time, a light and a state split by white space, so six reads take the
    // first two entries.
    ASSERT_TRUE(lines >> t1 >> led1 >> s1 >> t2 >> led2 >> s2) << log;
    EXPECT_EQ(led1, 1);
    EXPECT_EQ(s1, "on");
    EXPECT_EQ(s2, "off");
    // Equal times are allowed, since both switches can fall within the same tick.
    EXPECT_LE(t1, t2);
}

TEST(DevicePower, IdleResetsAndPowerRequestsShowInStatus) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    SystemIdleTimerReset();
    SystemIdleTimerReset();
    EXPECT_EQ(SetSystemPowerState(nullptr, POWER_STATE_ON, 0), (DWORD)ERROR_SUCCESS);
    // A request by state name is refused and must not be counted: the status below shows one
    // request, with the flags of the call before.
    EXPECT_EQ(SetSystemPowerState(u"on", POWER_STATE_ON, 0), (DWORD)ERROR_NOT_SUPPORTED);
    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"status"}, &out), 0);
    EXPECT_NE(out.find("idle resets 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("power requests 1 last 0x00010000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("battery 80% ac off\n"), std::string::npos) << out;
}

TEST(DevicePower, WithoutAPhoneCallsFail) {
    LinkSetDeviceFolder("");
    SYSTEM_POWER_STATUS_EX s{};
    EXPECT_FALSE(GetSystemPowerStatusEx(&s, TRUE));
    // Read right after the failing call, before another one can replace the error.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DEVICE_NOT_CONNECTED);
    NLED_COUNT_INFO count{};
    EXPECT_FALSE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
}

} // namespace

namespace {

// One decoded queue message. The name is filled for transitions, the line and percent for power
// information; the other fields keep their empty defaults.
struct Broadcast {
    DWORD message = 0, flags = 0;
    std::u16string name;
    BYTE line = 0, percent = 0;
};

// Reads every broadcast waiting in the queue.
std::vector<Broadcast> Drain(HANDLE q) {
    std::vector<Broadcast> out;
    BYTE data[64];
    DWORD bytes = 0, flags = 0;
    // Both calls use a timeout of 0, so the loop ends as soon as the queue is empty and never
    // waits for a broadcast still on its way. A test that expects a late one must use WaitFor.
    while (WaitForSingleObject(q, 0) == WAIT_OBJECT_0 &&
           ReadMsgQueue(q, data, sizeof data, &bytes, 0, &flags)) {
        Broadcast b;
        memcpy(&b.message, data, 4);
        memcpy(&b.flags, data + 4, 4);
        if (b.message == PBT_POWERINFOCHANGE) {
            // The line status and the battery percent are single bytes at fixed offsets in the
            // message, past the 12-byte header and the battery times.
            b.line = data[32];
            b.percent = data[34];
        } else {
            // The name is UTF-16 text after the 12-byte header. For "on" the letters are at bytes
            // 12 and 14 and the terminator at 16. The test on i + 1 keeps the copy from taking
            // half a character at the end.
            for (DWORD i = 12; i + 1 < bytes; i += 2) {
                char16_t c;
                memcpy(&c, data + i, 2);
                if (!c) break;
                b.name += c;
            }
        }
        out.push_back(b);
    }
    return out;
}

// The state names of the transitions waiting in q, in order.
std::vector<std::u16string> DrainNames(HANDLE q) {
    std::vector<std::u16string> out;
    for (const Broadcast& b : Drain(q))
        out.push_back(b.name);
    return out;
}

// Makes a read queue and asks for the given kinds of broadcast, returning 0 if either step fails.
// The caller closes the queue.
HANDLE PowerQueue(DWORD kinds) {
    MSGQUEUEOPTIONS o{};
    o.dwSize = sizeof o;
    o.cbMaxMessage = 44;
    o.bReadAccess = TRUE;
    HANDLE q = CreateMsgQueue(nullptr, &o);
    // A queue whose request was refused is closed here, because the caller gets 0 and could not
    // close it.
    if (q && !RequestPowerNotifications(q, kinds)) {
        CloseMsgQueue(q);
        return 0;
    }
    return q;
}

TEST(DevicePowerManager, TheButtonAndTheSwitchesBroadcastTheirStates) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    HANDLE q = PowerQueue(PBT_TRANSITION);
    ASSERT_NE(q, 0u);
    EXPECT_EQ(WaitForSingleObject(q, 0), (DWORD)WAIT_TIMEOUT); // empty: not signalled

    // Each step starts from the state the one before left, so the order matters. The same button
    // gives one broadcast from on, "suspend", but two from suspend, "resuming" and then "on". An
    // empty list means the command succeeds without any broadcast.
    struct Step {
        std::vector<std::string> args;
        std::vector<std::pair<std::u16string, DWORD>> states;
    } steps[] = {
        {{"power", "button"}, {{u"suspend", 0x00200000}}}, // no holder
        {{"power", "button"}, {{u"resuming", 0}, {u"on", 0x00010000}}},
        {{"power", "display", "off"}, {{u"screenoff", 0x00100000}}},
        {{"power", "activity"}, {{u"on", 0x00010000}}},
        {{"power", "activity"}, {}}, // already on
        {{"power", "suspend"}, {{u"suspend", 0x00200000}}},
        {{"power", "display", "on"}, {}}, // suspended: only the button wakes it
    };
    for (const Step& st : steps) {
        ASSERT_EQ(TestPhoneCtl(p.phone, st.args), 0) << st.args[1];
        std::vector<Broadcast> got = Drain(q);
        ASSERT_EQ(got.size(), st.states.size()) << st.args[1];
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].message, PBT_TRANSITION);
            EXPECT_TRUE(got[i].name == st.states[i].first) << st.args[1] << " " << i;
            EXPECT_EQ(got[i].flags, st.states[i].second) << st.args[1] << " " << i;
        }
    }
    // The report gives the current state and past transitions with their cause, so the same state
    // can be told apart as coming from the button or from the control tool.
    std::string report;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power"}, &report), 0);
    EXPECT_NE(report.find("state suspend 0x00200000"), std::string::npos) << report;
    EXPECT_NE(report.find(" screenoff 0x00100000 control"), std::string::npos) << report;
    EXPECT_NE(report.find(" suspend 0x00200000 button"), std::string::npos) << report;
    EXPECT_TRUE(CloseMsgQueue(q));
}

// The power key, however pressed, is the button once let go; while the phone sleeps
// nothing else gets through, and an arriving message wakes it.
TEST(DevicePowerManager, ThePowerKeyIsTheButtonAtItsRelease) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    HANDLE q = PowerQueue(PBT_TRANSITION);
    ASSERT_NE(q, 0u);
    // Reading empties the queue, so each check sees just the transitions since the one before.
    auto names = [&] { return DrainNames(q); };
    using Names = std::vector<std::u16string>;
    keybd_event(0xDF, 0, 0, 0);
    EXPECT_EQ(names(), Names{}); // decided at the release
    keybd_event(0xDF, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(names(), Names{u"suspend"});
    std::string out;
    // The two kinds of input fail differently during sleep: the touch command returns an error,
    // while the key command succeeds and reports the key as dropped.
    EXPECT_NE(TestPhoneCtl(p.phone, {"touch", "100", "100"}, &out), 0); // reaches no window
    ASSERT_EQ(TestPhoneCtl(p.phone, {"key", "left"}, &out), 0);
    EXPECT_EQ(out, "dropped\n");
    EXPECT_EQ(names(), Names{}); // neither wakes it
    // This command presses and lets go in one go, so a single call wakes the phone.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"key", "power"}), 0);
    EXPECT_EQ(names(), (Names{u"resuming", u"on"}));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "suspend"}), 0);
    EXPECT_EQ(names(), Names{u"suspend"});
    ASSERT_EQ(TestPhoneCtl(p.phone, {"sms", "+155501", "hello"}), 0);
    // A message wakes the phone to "unattended" and not to "on", unlike the button.
    EXPECT_EQ(names(), (Names{u"resuming", u"unattended"}));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power"}, &out), 0);
    EXPECT_NE(out.find(" unattended 0x00400000 message"), std::string::npos) << out;
    EXPECT_TRUE(CloseMsgQueue(q));
}

TEST(DevicePowerManager, AHeldPowerKeyStartsTheLongPressCommandInstead) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    HANDLE q = PowerQueue(PBT_TRANSITION);
    ASSERT_NE(q, 0u);
    auto names = [&] { return DrainNames(q); };
    // Counts the log lines that hold both the text for a held key and the command started. Each
    // comparison adds 0 or 1 to n.
    auto started = [&] {
        int n = 0;
        for (const std::string& line : TestPhoneDeviceLog(p.phone))
            n += line.find("power key held") != std::string::npos &&
                 line.find("\\Program Files\\Veyra\\veyra.exe -po") != std::string::npos;
        return n;
    };
    using Names = std::vector<std::u16string>;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"key", "power", "hold", "1500"}), 0);
    EXPECT_EQ(names(), Names{u"suspend"}) << "short of 2000 ms: the button";
    // The short hold above put the phone to sleep, so it is woken first; the long hold is then
    // tested from the on state.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"key", "power"}), 0);
    EXPECT_EQ(names(), (Names{u"resuming", u"on"}));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"key", "power", "hold", "2000"}), 0);
    EXPECT_EQ(names(), Names{}) << "held long enough: not the button";
    EXPECT_EQ(started(), 1);

    // An empty command makes every press short.
    std::ofstream(p.phone.folder + "/profile.ini", std::ios::app)
        << "\n[keys]\npower_long_press =\n";
    // The setting was added to the profile while the device ran, so a restart is needed for it to
    // be read.
    ASSERT_TRUE(TestPhoneRestart(p.phone));
    // The test's own link must be back before it can ask the new device for a queue.
    ASSERT_TRUE(WaitFor([] { return LinkAvailable(); }));
    // The old queue was registered with the device before the restart, so a new one is made before
    // the key is pressed.
    CloseMsgQueue(q);
    q = PowerQueue(PBT_TRANSITION);
    // 2500 ms is beyond the 2000 ms limit and would have started the command before; with none set
    // it acts as the button.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"key", "power", "hold", "2500"}), 0);
    EXPECT_EQ(names(), Names{u"suspend"});
    EXPECT_TRUE(CloseMsgQueue(q));
}

TEST(DevicePowerManager, AHolderKeepsThePhoneUnattendedUntilItLetsGo) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    // With the clock frozen, the 1000 ms delay below passes only when the test advances it, so the
    // check that nothing came yet cannot fail on a slow machine.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "freeze"}), 0);
    HANDLE q = PowerQueue(PBT_TRANSITION | PBT_POWERINFOCHANGE);
    ASSERT_NE(q, 0u);
    // While this hold lasts, the button leads to "unattended" instead of "suspend". The call with
    // FALSE below lets go again.
    ASSERT_EQ(PowerPolicyNotify(PPN_UNATTENDEDMODE, TRUE), TRUE);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "button"}), 0);
    std::vector<Broadcast> got = Drain(q);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].name == u"unattended");
    ASSERT_EQ(PowerPolicyNotify(PPN_UNATTENDEDMODE, FALSE), TRUE);
    EXPECT_TRUE(Drain(q).empty()); // 1000 ms later, not at once
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1000"}), 0);
    // The delayed transition may arrive a little after the clock command returns. Waiting on the
    // handle does not take the message out, so Drain still finds it.
    ASSERT_TRUE(WaitFor([&] { return WaitForSingleObject(q, 0) == WAIT_OBJECT_0; }));
    got = Drain(q);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].name == u"suspend");

    // The battery and the external power broadcast the power information.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"ac", "unknown"}), 0);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"battery", "42"}), 0);
    // Each command sends one broadcast with the whole power state, so the second carries the
    // unknown line, 255, from the first command along with the new 42 percent.
    got = Drain(q);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].message, PBT_POWERINFOCHANGE);
    EXPECT_EQ(got[1].line, 255);
    EXPECT_EQ(got[1].percent, 42);

    // A notification coming due wakes the suspended phone into unattended mode.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"notify", "add", "2000-01-01T00:00", "\\Windows\\x.exe"}), 0);
    got = Drain(q);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].name == u"resuming");
    EXPECT_TRUE(got[1].name == u"unattended");

    // With queue requests made to fail, the helper must return 0. The queue opened earlier is
    // still valid and is closed as usual.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "fail", "queue", "on"}), 0);
    EXPECT_EQ(PowerQueue(PBT_TRANSITION), 0u);
    CloseMsgQueue(q);
}

} // namespace

namespace {

TEST(DevicePowerManager, IdleTimesStepTheDisplayDownAndInputBringsItBack) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "freeze"}), 0);
    HANDLE q = PowerQueue(PBT_TRANSITION);
    ASSERT_NE(q, 0u);
    std::string shown;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "timeouts"}, &shown), 0);
    EXPECT_EQ(shown, "battery 0 0 0\nac 0 0 0\n"); // a test phone stays still
    // The first two times both count from the last input: the backlight goes at 1000 ms and the
    // screen at 2000 ms, so the second advance below needs only 1000 more.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "timeouts", "battery", "1000", "2000", "0"}), 0);
    // Restarts the idle time at the frozen clock's present value, so the advances below measure
    // from a known point.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "activity"}), 0);
    // Waits for the next broadcast and returns its name, or an empty name if none comes in time.
    // It takes everything waiting but returns the first, so it suits steps that cause a single
    // transition.
    auto next = [&] {
        std::vector<Broadcast> got;
        WaitFor([&] {
            got = Drain(q);
            return !got.empty();
        });
        return got.empty() ? std::u16string() : got[0].name;
    };
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1000"}), 0);
    EXPECT_TRUE(next() == u"backlightoff");
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1000"}), 0);
    EXPECT_TRUE(next() == u"screenoff");
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "activity"}), 0);
    EXPECT_TRUE(next() == u"on");
    // `power idle` runs the time out now, up to the step named.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "idle", "display"}), 0);
    std::vector<Broadcast> got = Drain(q);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].name == u"backlightoff");
    EXPECT_TRUE(got[1].name == u"screenoff");
    // Woken by the power button long after the last input, the backlight stays on its
    // whole time from the press.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "suspend"}), 0);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "5000"}), 0);
    // Throws away the suspend broadcast, so that the next read holds just what the button causes.
    Drain(q);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "button"}), 0);
    got = Drain(q);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1].name == u"on");
    // The press restarts the idle time: 999 ms later the light is still on, and one more
    // millisecond reaches 1000. Counted from the last input, more than 5000 ms ago, it would have
    // gone out at once.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "999"}), 0);
    EXPECT_TRUE(Drain(q).empty());
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1"}), 0);
    EXPECT_TRUE(next() == u"backlightoff");
    // Three times are needed for a power source; with two the command fails.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"power", "timeouts", "battery", "1", "2"}), 1);
    CloseMsgQueue(q);
}

} // namespace
