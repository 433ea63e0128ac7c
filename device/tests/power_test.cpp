// The phone's power as programs see it and as devicectl changes it.
#include "ipc/link.h"
#include "power/power.h"
#include "power/power_ops.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(DevicePower, StatusFollowsTheProfileAndTheControlTool) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    SYSTEM_POWER_STATUS_EX s{};
    ASSERT_TRUE(GetSystemPowerStatusEx(&s, TRUE));
    EXPECT_EQ(s.BatteryLifePercent, 80); // the default profile
    EXPECT_EQ(s.ACLineStatus, AC_LINE_OFFLINE);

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
        ASSERT_TRUE(GetSystemPowerStatusEx(&s, FALSE));
        EXPECT_EQ(s.BatteryLifePercent, st.percent) << st.args[1];
        EXPECT_EQ(s.ACLineStatus, st.ac) << st.args[1];
    }
    EXPECT_EQ(s.BatteryFlag & BATTERY_FLAG_CRITICAL, BATTERY_FLAG_CRITICAL);
}

TEST(DevicePower, ProgramsCannotSetTheBattery) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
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
    missing.LedNum = 2;
    EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &missing));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    std::string log;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"leds"}, &log), 0);
    std::istringstream lines(log);
    unsigned long long t1, t2;
    int led1, led2;
    std::string s1, s2;
    ASSERT_TRUE(lines >> t1 >> led1 >> s1 >> t2 >> led2 >> s2) << log;
    EXPECT_EQ(led1, 1);
    EXPECT_EQ(s1, "on");
    EXPECT_EQ(s2, "off");
    EXPECT_LE(t1, t2);
}

TEST(DevicePower, IdleResetsAndPowerRequestsShowInStatus) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    SystemIdleTimerReset();
    SystemIdleTimerReset();
    EXPECT_EQ(SetSystemPowerState(nullptr, POWER_STATE_ON, 0), (DWORD)ERROR_SUCCESS);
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
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DEVICE_NOT_CONNECTED);
    NLED_COUNT_INFO count{};
    EXPECT_FALSE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
}

} // namespace
