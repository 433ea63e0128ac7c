// The device's own contract: its clock drives every wait, and status reports it.
#include "ipc/clock.h"
#include "ipc/link.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace {

bool Clock(ClockAction action, int64_t value = 0) {
    WireWriter w;
    LinkPutClockSet(w, LinkClockSet{action, value});
    return LinkCall(OP_CLOCK_SET, w);
}

bool SleepOnPhone(uint64_t ms) {
    WireWriter w;
    LinkPutSleep(w, LinkSleep{ms});
    return LinkCall(OP_SLEEP, w);
}

TEST(DeviceCore, BootedEarlierStartsTheTickThere) {
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone, "default", false, {"--booted-ms", "600000"}));
    EXPECT_GE(ClockTickMs(), 600000u);
    std::string out;
    EXPECT_EQ(TestPhoneCtl(phone, {"status"}, &out), 0);
    EXPECT_EQ(out.rfind("tick ", 0), 0u) << out;
    EXPECT_GE(std::stoull(out.substr(5)), 600000u);
    TestPhoneStop(phone);
}

TEST(DeviceCore, SleepFollowsAFrozenThenSteppedClock) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ASSERT_TRUE(Clock(CLOCK_FREEZE));
    uint64_t start = ClockTickMs();
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        SleepOnPhone(1000);
        woke = true;
    });
    // Once it is asleep on the phone, real time passes, phone time does not: the sleeper
    // must stay asleep. (EXPECT, not ASSERT, until the join.)
    EXPECT_TRUE(WaitFor([] { return TestPhoneStatusCount("sleeps") == 1; }));
    EXPECT_FALSE(WaitFor([&] { return woke.load(); }, 300));
    EXPECT_EQ(ClockTickMs(), start);
    EXPECT_TRUE(Clock(CLOCK_ADVANCE, 999));
    EXPECT_FALSE(WaitFor([&] { return woke.load(); }, 100));
    EXPECT_TRUE(Clock(CLOCK_ADVANCE, 1));
    EXPECT_TRUE(WaitFor([&] { return woke.load(); }, 2000));
    sleeper.join();
    EXPECT_EQ(ClockTickMs(), start + 1000);
}

// Each step of a settled advance waits until the program has acted on it, however long
// that takes in real time; the step itself stays exact in phone time.
TEST(DeviceCore, ASettledAdvanceWaitsForTheProgramsAtEachDeadline) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ASSERT_TRUE(Clock(CLOCK_FREEZE));
    uint64_t start = ClockTickMs();
    std::filesystem::create_symlink(STEPS_PEER, p.phone.folder + "/fs/steps.exe");
    // Started on a frozen clock: its first sleep begins at start, and the advance waits
    // for the program to get there.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"start", "\\steps.exe"}), 0);
    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1000", "--settle"}, &out), 0) << out;
    EXPECT_EQ(ClockTickMs(), start + 1000);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"reg", "get", "HKCU\\Software\\StepsPeer", "Steps"}, &out), 0);
    EXPECT_EQ(out, "dword 10 (0xa)\n");
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "250", "--settle"}, &out), 0) << out;
    TestPhoneCtl(p.phone, {"reg", "get", "HKCU\\Software\\StepsPeer", "Steps"}, &out);
    EXPECT_EQ(out, "dword 12 (0xc)\n");
}

TEST(DeviceCore, SetLocalTimeKeepsTheTick) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ASSERT_TRUE(Clock(CLOCK_FREEZE));
    uint64_t tick = ClockTickMs();
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "set", "2009-06-15T08:30:00"}), 0);
    EXPECT_EQ(ClockTickMs(), tick);
    EXPECT_EQ(ClockUtcMs() + ClockLocalOffsetMs(), 1245054600000LL);
    std::string out;
    TestPhoneCtl(p.phone, {"status"}, &out);
    EXPECT_NE(out.find("local 2009-06-15T08:30:00"), std::string::npos) << out;
}

TEST(DeviceCore, ControlToolRejectsBadCommands) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"no-such-command"}), 1);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "-5"}), 1);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "5", "--settled"}), 1);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"clock", "set", "2009-13-01T00:00:00"}), 1);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"clock", "--help"}), 0);
}

TEST(DeviceCore, TheFolderAndItsSocketAreTheUsersAlone) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    for (const char* sub : {"", "/run"}) {
        struct stat st;
        ASSERT_EQ(stat((p.phone.folder + sub).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
    }
}

TEST(DeviceCore, ShutdownEndsTheDevice) {
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone));
    EXPECT_EQ(TestPhoneCtl(phone, {"shutdown"}), 0);
    EXPECT_EQ(TestPhoneWaitExit(phone.device_pid, 5000), 0);
    phone.device_pid = -1;
    TestPhoneStop(phone);
}

} // namespace
