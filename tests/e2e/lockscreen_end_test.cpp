// veyra's orderly end: a close request with wParam 0 or 1 (from the settings program, from
// the service's -nomsg) stops its timers and display, ends its log with "quit", leaves no
// window and frees its single-instance name.
#include "lockscreen_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

namespace {

// The last lines of veyra.log from "WM_CLOSE" on.
std::vector<std::string> Ending(const TestPhone& p) {
    std::vector<std::string> lines = VeyraLog(p), out;
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].rfind("WM_CLOSE 16(", 0) == 0) {
            out.assign(lines.begin() + i, lines.end());
            break;
        }
    return out;
}

struct EndCase {
    const char* name;
    WPARAM w;
    bool from_service; // Corvel2 -nomsg closes both
};

TEST(LockScreenEnd, CloseEndsInOrderAndANewStartSucceeds) {
    const EndCase cases[] = {
        {"restart request of the settings", 0, false},
        {"missing theme image in the settings", 1, false},
        {"the service ends with -nomsg", 0, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        LockPhone lp;
        ASSERT_TRUE(lp.ok());
        TestPhone& p = lp.phone;
        ASSERT_EQ(StartService(p, {"-show"}), 0);
        ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 10000));
        if (c.from_service) {
            ASSERT_EQ(StartService(p, {"-nomsg"}), 0);
        } else {
            HWND veyra = FindWindowW(u"Veyra", u"Veyra");
            ASSERT_NE(veyra, 0u);
            ASSERT_TRUE(PostMessageW(veyra, WM_CLOSE, c.w, 0));
        }
        ASSERT_TRUE(WaitForEnded(p, "veyra.exe", 1));
        EXPECT_EQ(EndedCodes(p, "veyra.exe")[0], 0);
        EXPECT_TRUE(WindowsOf(p, "Veyra").empty());
        std::vector<std::string> end = Ending(p);
        ASSERT_FALSE(end.empty());
        EXPECT_EQ(end.front(), "WM_CLOSE 16(" + std::to_string(c.w) + ")");
        EXPECT_TRUE(HasLine(end, "KillAllTimer s=1"));
        EXPECT_EQ(end.back(), "quit");

        if (!c.from_service) {
            // The single-instance name is free: a new start gets its window.
            ASSERT_EQ(TestPhoneCtl(p, {"start", VEYRA_EXE}), 0);
        } else {
            ASSERT_TRUE(WaitFor([&] { return !Running(p, "Corvel2.exe"); }));
            ASSERT_EQ(StartService(p, {"-show"}), 0);
        }
        EXPECT_TRUE(WaitFor([&] { return FlagsOf(p, "Veyra").exists; }, 10000));
    }
}

} // namespace

namespace {

TEST(LockScreenEnd, WithoutDebuggingTheLogHoldsOnlyQuit) {
    LockPhone lp;
    ASSERT_TRUE(lp.ok());
    TestPhone& p = lp.phone;
    PresetSetting(u"DebugOn", 0);
    ASSERT_EQ(StartService(p, {"-show"}), 0);
    ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 10000));
    HWND veyra = FindWindowW(u"Veyra", u"Veyra");
    ASSERT_NE(veyra, 0u);
    ASSERT_TRUE(PostMessageW(veyra, WM_CLOSE, 0, 0));
    ASSERT_TRUE(WaitForEnded(p, "veyra.exe", 1));
    EXPECT_EQ(VeyraLog(p), std::vector<std::string>{"quit"});
}

} // namespace
