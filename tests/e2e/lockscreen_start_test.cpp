// How veyra starts: from the service (locked or hidden), a second start with and without
// its switches, alone without a service, and with a call ringing.
#include "lockscreen_phone.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr unsigned POST_ACTIVATE = 0x0006, POST_SETFOCUS = 0x0007;

// The posts from a second veyra to the running one.
std::vector<JournalPost> ToRunning(const TestPhone& p, unsigned msg) {
    return Posts(p, "veyra.exe", "Veyra", msg);
}

TEST(LockScreenStart, ShowLocksWithTheReportsInOrderAndVeyraInFront) {
    struct Case {
        const char* profile;
        unsigned long long width, height;
    };
    for (const Case& c : {Case{"default", 480, 800}, Case{"qvga", 240, 320}}) {
        SCOPED_TRACE(c.profile);
        LockPhone lp(c.profile);
        ASSERT_TRUE(lp.ok());
        TestPhone& p = lp.phone;
        PresetSetting(u"CallerID", 1);
        ASSERT_EQ(StartService(p, {"-show"}), 0);
        // WM_Locked is the last of the four reports, so once it is in the journal the others can
        // be looked up without waiting.
        ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 10000));
        int battery = PostIndex(p, WM_RequestBattery), counts = PostIndex(p, WM_ResendCounts);
        int ready = PostIndex(p, WM_LockScreenReady), locked = PostIndex(p, WM_Locked);
        // PostIndex gives -1 for a missing post. With the first index at least 0, the rising
        // chain, say 2 < 3 < 5 < 6, proves that all four are there; a missing one breaks it.
        EXPECT_GE(battery, 0);
        EXPECT_LT(battery, counts);
        EXPECT_LT(counts, ready);
        EXPECT_LT(ready, locked);
        auto resend = Posts(p, "veyra.exe", "Corvel2", WM_ResendCounts);
        ASSERT_FALSE(resend.empty());
        EXPECT_EQ(resend[0].w, c.width);
        EXPECT_EQ((unsigned long long)resend[0].l, c.height);
        EXPECT_TRUE(WaitFor([&] {
            WindowFlags veyra = FlagsOf(p, "Veyra");
            return veyra.visible && veyra.foreground && !FlagsOf(p, "HHTaskBar").visible;
        }));
    }
}

TEST(LockScreenStart, PlainServiceStartHidesThenASecondStartShowsAndLocks) {
    LockPhone lp;
    ASSERT_TRUE(lp.ok());
    TestPhone& p = lp.phone;
    std::ofstream(p.folder + "/fs/lock.wav") << "RIFF";
    ASSERT_EQ(StartService(p), 0);
    // The line reaches the log because LockPhone presets DebugOn to 1. Waiting for it keeps the
    // two checks below from passing merely because veyra has not started yet.
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(p), "Start & Hide=1"); }));
    EXPECT_FALSE(FlagsOf(p, "Veyra").visible);
    EXPECT_TRUE(Posts(p, "veyra.exe", "Corvel2", WM_Locked).empty());

    {
        // The value is written while veyra is already running, so the sound checked later shows
        // that it is not tied to the settings present at start.
        HKEY key = 0;
        ASSERT_EQ(
            RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
        const char16_t path[] = u"\\lock.wav";
        // The size is in bytes and includes the closing zero: 10 characters of 2 bytes, 20 in all.
        RegSetValueExW(key, u"LockSound", 0, REG_SZ, (const BYTE*)path, sizeof path);
        RegCloseKey(key);
    }
    ASSERT_EQ(TestPhoneCtl(p, {"start", VEYRA_EXE}), 0);
    // Once the second process has ended, all its posts are made and the journal can be read at
    // once. Index 0 is its code, as the first veyra is still running.
    ASSERT_TRUE(WaitForEnded(p, "veyra.exe", 1));
    EXPECT_EQ(EndedCodes(p, "veyra.exe")[0], 0);
    auto activate = ToRunning(p, POST_ACTIVATE), focus = ToRunning(p, POST_SETFOCUS);
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(activate[0].w, 1u);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].w, 0u);
    EXPECT_EQ(ToRunning(p, WM_PlayLockSound).size(), 1u);
    EXPECT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 10000));
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(p, "Veyra").visible; }));
    EXPECT_TRUE(WaitFor([&] {
        // Opened anew on each try, so that lines added since the last look are read too.
        std::ifstream in(p.folder + "/run/journal.log");
        std::string line;
        while (std::getline(in, line))
            if (line.find(" sound ") != std::string::npos &&
                line.find("veyra.exe") != std::string::npos &&
                line.find("lock.wav") != std::string::npos)
                return true;
        return false;
    }));

    // Switches go to the running lock screen, in capitals too.
    ASSERT_EQ(TestPhoneCtl(p, {"start", VEYRA_EXE, "-VC"}), 0);
    // Ended processes add up: the plain start was the first, "-VC" is the second and "-po" the
    // third, while the lock screen itself keeps running.
    ASSERT_TRUE(WaitForEnded(p, "veyra.exe", 2));
    auto volume = ToRunning(p, WM_VolumeControl);
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_EQ(volume[0].w, 1u);
    ASSERT_EQ(TestPhoneCtl(p, {"start", VEYRA_EXE, "-po"}), 0);
    ASSERT_TRUE(WaitForEnded(p, "veyra.exe", 3));
    auto power = ToRunning(p, WM_ShutDown);
    ASSERT_EQ(power.size(), 1u);
    EXPECT_EQ(power[0].w, 0u);
    for (int code : EndedCodes(p, "veyra.exe"))
        EXPECT_EQ(code, 0);
}

TEST(LockScreenStart, AloneItStartsTheServiceWhichLocks) {
    LockPhone lp;
    ASSERT_TRUE(lp.ok());
    TestPhone& p = lp.phone;
    ASSERT_EQ(TestPhoneCtl(p, {"start", VEYRA_EXE}), 0);
    ASSERT_TRUE(WaitFor([&] { return Running(p, "Corvel2.exe"); }));
    // Started with "-show": the service starts veyra again, which locks in front.
    ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 10000));
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(p, "Veyra").visible; }));
    // The codes come in start order, so the first is that of the veyra started by hand, which gave
    // way to the one from the service.
    ASSERT_FALSE(EndedCodes(p, "veyra.exe").empty());
    EXPECT_EQ(EndedCodes(p, "veyra.exe")[0], 0);
}

TEST(LockScreenStart, RingingCallLeavesTheStartToTheCallerScreen) {
    LockPhone lp;
    ASSERT_TRUE(lp.ok());
    TestPhone& p = lp.phone;
    PresetSetting(u"CallerID", 1);
    ASSERT_EQ(TestPhoneCtl(p, {"state", "set", "phone-status", "65536"}), 0);
    ASSERT_EQ(StartService(p, {"-show"}), 0);
    // WM_Locked must not come here, so the test waits for the report that precedes it in a normal
    // start.
    ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_LockScreenReady, 10000));
    // Two rounds through veyra's message loop: a start-up transition would have run.
    ASSERT_TRUE(SyncWithVeyra(p, 1));
    // The mark must differ from the first: SyncWithVeyra searches the whole log, so a repeated 1
    // would be found at once. A message posted while veyra worked towards the first mark is
    // handled before the second.
    ASSERT_TRUE(SyncWithVeyra(p, 2));
    EXPECT_FALSE(HasLine(VeyraLog(p), "WM_Starting"));
    EXPECT_TRUE(Posts(p, "veyra.exe", "Corvel2", WM_Locked).empty());
}

} // namespace
