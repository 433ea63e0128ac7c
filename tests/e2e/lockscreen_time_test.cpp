// veyra on the phone's clock: the display-off countdown asks the service to idle or blank
// the display, and the service's power-off order presses the power key.
#include "lockscreen_phone.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Judges veyra by the messages it posts, the key presses in the phone's journal and its own log.
// The countdown test freezes the clock before the service starts, so time passes in steps the test
// asks for; the power-off test leaves the clock alone, posts the order to veyra's window itself
// and polls for the key going down and up. The journal is reopened at every call, so a poll also
// sees lines added since the last one.
bool JournalHas(const TestPhone& p, const std::string& part) {
    std::ifstream in(p.folder + "/run/journal.log");
    std::string line;
    while (std::getline(in, line))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(LockScreenTime, DisplayOffCountdownIdlesOrBlanks) {
    struct Case {
        BYTE blank;
        unsigned expected, other;
    };
    for (const Case& c : {Case{0, WM_IdleOff, WM_OffDisplay}, Case{1, WM_OffDisplay, WM_IdleOff}}) {
        SCOPED_TRACE(c.blank);
        LockPhone lp;
        ASSERT_TRUE(lp.ok());
        TestPhone& p = lp.phone;
        PresetSetting(u"OffLCD", 10);
        PresetSetting(u"BlankScreen", c.blank);
        ASSERT_EQ(TestPhoneCtl(p, {"clock", "freeze"}), 0);
        ASSERT_EQ(StartService(p, {"-show"}), 0);
        ASSERT_TRUE(AdvanceUntilLocked(p));
        ASSERT_TRUE(SyncWithVeyra(p, 1)); // the countdown runs from here
        // 9 of the 10 seconds set in OffLCD: nothing may be posted yet. The 2 seconds added below
        // make 11, just past the end.
        ASSERT_EQ(TestPhoneCtl(p, {"clock", "advance", "9000"}), 0);
        ASSERT_TRUE(SyncWithVeyra(p, 2));
        EXPECT_TRUE(Posts(p, "veyra.exe", "Corvel2", c.expected).empty()) << "not yet";
        ASSERT_EQ(TestPhoneCtl(p, {"clock", "advance", "2000"}), 0);
        EXPECT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", c.expected));
        // Looked at after the expected post has arrived, so that an empty list means more than
        // veyra not having got there yet.
        EXPECT_TRUE(Posts(p, "veyra.exe", "Corvel2", c.other).empty());
    }
}

TEST(LockScreenTime, PowerOffOrderPressesThePowerKey) {
    LockPhone lp;
    ASSERT_TRUE(lp.ok());
    TestPhone& p = lp.phone;
    ASSERT_EQ(StartService(p, {"-show"}), 0);
    ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 10000));
    HWND veyra = FindWindowW(u"Veyra", u"Veyra");
    ASSERT_NE(veyra, 0u);
    ASSERT_TRUE(PostMessageW(veyra, WM_PowerOffDevice, 0, 0));
    EXPECT_TRUE(WaitFor([&] { return JournalHas(p, " veyra.exe 0xdf down"); }));
    EXPECT_TRUE(WaitFor([&] { return JournalHas(p, " veyra.exe 0xdf up"); }));
    EXPECT_TRUE(HasLine(VeyraLog(p), "Powering OFF"));
}

} // namespace
