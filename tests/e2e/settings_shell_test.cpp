// How the settings program starts and ends on a phone with the suite: in front with the
// task bar away and registered with the service, one instance only, a forced display
// mode, a missing theme picture, and WM_CLOSE.
#include "settings_phone.h"

#include "protocol/protocol.h"
#include "window/message.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Leaves the rectangle all zero when there is no task bar window. The checks expect either a top
// of -52 or a right edge of 480, so a missing bar cannot pass for a hidden or a restored one.
RECT TaskBarRect() {
    RECT r{};
    if (HWND bar = FindWindowW(u"HHTaskBar", nullptr)) GetWindowRect(bar, &r);
    return r;
}

bool Same(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
    return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

// The whole settings key as text, so two dumps can be compared with == to show that nothing under
// it was added, changed or removed.
std::string RegistryDump(TestPhone& p) {
    std::string out;
    TestPhoneCtl(p, {"reg", "dump", "HKCU\\Software\\Kestrin\\Veyra"}, &out);
    return out;
}

TEST(SettingsShell, StartsInFrontAndRegistersWithTheService) {
    SettingsPhone sp(64);
    ASSERT_TRUE(sp.ok());
    TestPhone& p = sp.phone;
    ASSERT_EQ(StartSettings(p), 0);
    ASSERT_TRUE(WaitForSettingsReady(p));
    EXPECT_TRUE(WaitFor([&] {
        WindowFlags f = FlagsOf(p, "VeyraSettings");
        return f.visible && f.foreground;
    }));
    // Away means an empty rectangle 52 px above the screen. At rest the bar is 0, 0, 480, 52, as
    // the close test checks at its end.
    EXPECT_TRUE(WaitFor([&] { return Same(TaskBarRect(), 0, -52, 0, -52); }));

    HWND window = FindWindowW(u"VeyraSettings", u"VeyraSettings");
    ASSERT_NE(window, 0u);
    auto battery = Posts(p, SETTINGS_MODULE, "Corvel2", WM_GetBattery);
    auto add = Posts(p, SETTINGS_MODULE, "Corvel2", WM_AddClient);
    ASSERT_EQ(battery.size(), 1u);
    ASSERT_EQ(add.size(), 1u);
    // Both posts carry the settings window's handle in w, which is how they name the window they
    // are about.
    EXPECT_EQ(battery[0].w, (unsigned long long)window);
    EXPECT_EQ(add[0].w, (unsigned long long)window);
    // Positions of the first post of each kind in the journal. The size checks above have already
    // shown that both were posted, so neither index is still -1 when they are compared.
    int i_battery = -1, i_add = -1, i = 0;
    for (const JournalPost& j : Journal(p)) {
        if (j.from == SETTINGS_MODULE && j.msg == WM_GetBattery && i_battery < 0) i_battery = i;
        if (j.from == SETTINGS_MODULE && j.msg == WM_AddClient && i_add < 0) i_add = i;
        i++;
    }
    EXPECT_LT(i_battery, i_add);
    ASSERT_TRUE(WaitForPost(p, "Corvel2.exe", "VeyraSettings", WM_UpdateBattery));
    // The 64 is the battery level the phone was made with at the top of this test. The service's
    // reply brings it back in w.
    EXPECT_EQ(Posts(p, "Corvel2.exe", "VeyraSettings", WM_UpdateBattery)[0].w, 64u);
}

TEST(SettingsShell, ASecondStartBringsTheRunningWindowForward) {
    SettingsPhone sp;
    ASSERT_TRUE(sp.ok());
    TestPhone& p = sp.phone;
    ASSERT_EQ(StartSettings(p), 0);
    ASSERT_TRUE(WaitForSettingsReady(p));
    ASSERT_EQ(StartSettings(p), 0);
    // Exactly one of the two starts has to end, and with code 0. The single window counted below
    // belongs to the one that stayed.
    ASSERT_TRUE(WaitForEnded(p, SETTINGS_MODULE, 1));
    EXPECT_EQ(EndedCodes(p, SETTINGS_MODULE)[0], 0);
    EXPECT_EQ(WindowsOf(p, "VeyraSettings").size(), 1u);
}

TEST(SettingsShell, TheCommandLineForcesTheDisplayMode) {
    struct Case {
        const char* args;
        const char* line;
    };
    for (const Case& c : {Case{"-GDI", "A=0 D=3"}, Case{"-ddraw-gdi", "A=0 D=2"}}) {
        SCOPED_TRACE(c.args);
        // A new phone for each case: a settings program still running would turn the second start
        // away, and an old log could satisfy the search for the mode line.
        SettingsPhone sp;
        ASSERT_TRUE(sp.ok());
        TestPhone& p = sp.phone;
        ASSERT_EQ(StartSettings(p, {c.args}), 0);
        ASSERT_TRUE(WaitForSettingsReady(p));
        bool found = false;
        for (const std::string& line : SettingsLog(p))
            if (line.rfind("WM", 0) == 0 && line.find(c.line) != std::string::npos) found = true;
        EXPECT_TRUE(found);
    }
}

TEST(SettingsShell, AMissingThemePictureClosesTheSuite) {
    SettingsPhone sp;
    ASSERT_TRUE(sp.ok());
    TestPhone& p = sp.phone;
    // Removed after the install and before the start, so the program meets the gap while it loads
    // its pictures.
    std::filesystem::remove(InstallDir(p) + "/gfx/stbox.png");
    ASSERT_EQ(StartSettings(p), 0);
    std::string line;
    ASSERT_TRUE(WaitForMessageBox(p, &line));
    // The four backslashes in this literal are two in the string, because the phone's list of
    // message boxes shows each backslash of the path doubled.
    EXPECT_NE(line.find("File (\\\\Program Files\\\\Veyra\\\\gfx\\\\stbox.png) is missed, please "
                        "reinstall Veyra."),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("Veyra"), std::string::npos);
    // The box's id is the first field of its line, ended by a space or a tab. The answer has to
    // name it.
    std::string id = line.substr(0, line.find_first_of(" \t"));
    ASSERT_EQ(TestPhoneCtl(p, {"msgbox", "answer", id, "ok"}), 0);
    EXPECT_TRUE(WaitFor([&] {
        // Here the close carries 1 in w, for the lock screen and the service alike. The browser
        // gets a plain 0 when the settings window is closed normally.
        auto lock = Posts(p, SETTINGS_MODULE, "Veyra", WM_CLOSE);
        auto service = Posts(p, SETTINGS_MODULE, "Corvel2", WM_CLOSE);
        return !lock.empty() && !service.empty() && lock[0].w == 1 && service[0].w == 1;
    }));
    EXPECT_TRUE(WaitForEnded(p, SETTINGS_MODULE, 1));
    EXPECT_TRUE(WindowsOf(p, "VeyraSettings").empty());
}

LRESULT CALLBACK Quiet(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

TEST(SettingsShell, CloseLeavesTheServiceTheBrowserAndTheTaskBarAsTheyWere) {
    SettingsPhone sp;
    ASSERT_TRUE(sp.ok());
    TestPhone& p = sp.phone;
    WNDCLASSW wc{};
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = u"VeyraC";
    RegisterClassW(&wc);
    // Made before the settings program starts, so that there is a window of this class to post to
    // when it closes. Without WS_VISIBLE it does not show on the screen.
    HWND browser = CreateWindowExW(0, u"VeyraC", u"VeyraC", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    ASSERT_NE(browser, 0u);
    // Taken before the start, so that a value written while starting, running or closing shows up
    // in the comparison at the end.
    std::string before = RegistryDump(p);
    ASSERT_EQ(StartSettings(p), 0);
    ASSERT_TRUE(WaitForSettingsReady(p));
    // The bar must be seen away first. Otherwise finding it at its usual place later would not
    // prove that the program put it back.
    ASSERT_TRUE(WaitFor([&] { return Same(TaskBarRect(), 0, -52, 0, -52); }));
    HWND window = FindWindowW(u"VeyraSettings", u"VeyraSettings");
    ASSERT_NE(window, 0u);
    // A post returns at once, so the journal, the task bar and the log are read only after the
    // program has ended.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitForEnded(p, SETTINGS_MODULE, 1));
    auto remove = Posts(p, SETTINGS_MODULE, "Corvel2", WM_RemoveClient);
    ASSERT_EQ(remove.size(), 1u);
    EXPECT_EQ(remove[0].w, (unsigned long long)window);
    auto close = Posts(p, SETTINGS_MODULE, "VeyraC", WM_CLOSE);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].w, 0u);
    EXPECT_EQ(close[0].l, 0);
    EXPECT_TRUE(Same(TaskBarRect(), 0, 0, 480, 52));
    auto log = SettingsLog(p);
    ASSERT_FALSE(log.empty());
    // The log may end in an empty line, in which case the line before it counts: "quit" followed
    // by "" still gives "quit".
    EXPECT_EQ(log.back().empty() && log.size() > 1 ? log[log.size() - 2] : log.back(), "quit");
    EXPECT_EQ(RegistryDump(p), before);
    DestroyWindow(browser);
}

} // namespace
