// End-to-end: the browser starts only beside the settings program, registers with the
// service, hides on a close key and comes back on the next request, and ends with the
// settings program.
#include "browser_phone.h"

namespace {

bool BrowserLogHolds(const TestPhone& p, const std::string& line) {
    return HasLine(BrowserLog(p), line);
}

bool BrowserInFront(TestPhone& p) {
    WindowFlags f = FlagsOf(p, "VeyraC");
    return f.visible && f.foreground;
}

TEST(BrowserShell, WithoutTheSettingsProgramItDoesNothing) {
    BrowserPhone b;
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(StartBrowser(b.phone), 0);
    ASSERT_TRUE(WaitForEnded(b.phone, "VeyraC.exe", 1));
    EXPECT_EQ(EndedCodes(b.phone, "VeyraC.exe")[0], 0);
    EXPECT_FALSE(FlagsOf(b.phone, "VeyraC").exists);
    EXPECT_FALSE(std::filesystem::exists(BrowserLogPath(b.phone)));
}

TEST(BrowserShell, StartsInFrontRegisteredAndOnlyOnce) {
    BrowserPhone b;
    ASSERT_TRUE(b.ok);
    TestPhone& p = b.phone;
    StartServiceWithLockScreen(p);
    ASSERT_TRUE(StartSettingsStandIn(p));
    ASSERT_EQ(StartBrowser(p, "\\Program Files\\Veyra\\gfx\\wallpaper.jpg"), 0);
    ASSERT_TRUE(WaitFor([&] { return BrowserInFront(p); }));
    // The wait is for the later of the two posts. Since the battery request goes out first, both
    // are in the journal by the time they are counted.
    ASSERT_TRUE(WaitForPost(p, "VeyraC.exe", "Corvel2", WM_AddClient));
    std::vector<JournalPost> battery = Posts(p, "VeyraC.exe", "Corvel2", WM_GetBattery);
    std::vector<JournalPost> add = Posts(p, "VeyraC.exe", "Corvel2", WM_AddClient);
    ASSERT_EQ(battery.size(), 1u);
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(battery[0].w, add[0].w);
    // The browser's handle is the one the window table shows.
    std::string line = WindowsOf(p, "VeyraC")[0];
    // The window line's text up to its first space is the handle in hexadecimal: a line starting
    // with "1f " gives 31.
    EXPECT_EQ(std::stoull(line.substr(0, line.find(' ')), nullptr, 16), add[0].w);
    // The battery request comes first.
    int battery_at = -1, add_at = -1, i = 0;
    // Both indices count every journal entry, so they compare directly: a battery request at 7 and
    // a registration at 9 pass. Each keeps its first match. An index left at -1 cannot slip
    // through, because the size checks above have already required one post of each.
    for (const JournalPost& j : Journal(p)) {
        if (j.from == "VeyraC.exe" && j.msg == WM_GetBattery && battery_at < 0) battery_at = i;
        if (j.from == "VeyraC.exe" && j.msg == WM_AddClient && add_at < 0) add_at = i;
        i++;
    }
    EXPECT_LT(battery_at, add_at);
    // All three fragments must stand on the same journal line. It is polled for because no earlier
    // step waits for this entry.
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& l : TestPhoneJournal(p))
            if (l.find(" fullscreen ") != std::string::npos &&
                l.find("VeyraC.exe") != std::string::npos &&
                l.find(" VeyraC 0x2a ") != std::string::npos)
                return true;
        return false;
    }));
    std::vector<std::string> log = BrowserLog(p);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "VeyraC v2.26 by Kestrin");

    // A second start while the first browser runs: the new process has to end by itself, leaving
    // the first one's window in front. Windows are counted only after that end, when a second one
    // could no longer appear.
    ASSERT_EQ(StartBrowser(p, "\\"), 0);
    ASSERT_TRUE(WaitForEnded(p, "VeyraC.exe", 1));
    EXPECT_EQ(WindowsOf(p, "VeyraC").size(), 1u);
    EXPECT_TRUE(BrowserInFront(p));
}

TEST(BrowserShell, DebugLinesNameTheRequestAndTheTimers) {
    BrowserPhone b;
    ASSERT_TRUE(b.ok);
    TestPhone& p = b.phone;
    PresetSetting(u"DebugOn", 1);
    ASSERT_TRUE(StartSettingsStandIn(p));
    ASSERT_EQ(StartBrowser(p, "\\Program Files\\Veyra\\gfx\\wallpaper.jpg"), 0);
    // Only the timer line is waited for. The request line is then checked once, which relies on it
    // being logged no later than the timers.
    ASSERT_TRUE(WaitFor([&] { return BrowserLogHolds(p, "SetAllTimer"); }));
    EXPECT_TRUE(
        BrowserLogHolds(p, "ResetFolderParam CMD \\Program Files\\Veyra\\gfx\\wallpaper.jpg"));
}

TEST(BrowserShell, CloseKeyHidesAndTheNextRequestShowsAgainUntilSettingsEnds) {
    BrowserPhone b;
    ASSERT_TRUE(b.ok);
    TestPhone& p = b.phone;
    StartServiceWithLockScreen(p);
    ASSERT_TRUE(StartSettingsStandIn(p));
    ASSERT_EQ(StartBrowser(p, "\\Program Files\\Veyra\\gfx\\wallpaper.jpg"), 0);
    ASSERT_TRUE(WaitFor([&] { return BrowserInFront(p); }));
    ASSERT_TRUE(WaitFor([&] { return BrowserLog(p).size() >= 1; }));
    int focus_before = CountRecorded(p, "WM_SETFOCUS");

    ASSERT_EQ(TestPhoneCtl(p, {"key", "end"}), 0);
    ASSERT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraSettings").foreground; }));
    EXPECT_TRUE(WaitFor([&] { return CountRecorded(p, "WM_SETFOCUS") > focus_before; }));
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(p, "VeyraC").visible; }));
    EXPECT_TRUE(Running(p, "VeyraC.exe"));
    // Hidden is not ended: the process lives on and stays registered. With no removal posted so
    // far, the one awaited below must follow from the settings program's close.
    EXPECT_TRUE(Posts(p, "VeyraC.exe", "Corvel2", WM_RemoveClient).empty());

    HWND settings = FindWindowW(u"VeyraSettings", u"VeyraSettings");
    ASSERT_NE(settings, 0u);
    ASSERT_TRUE(PostMessageW(settings, STANDIN_BROWSE_REQUEST, RequestWallpaper, 0));
    ASSERT_TRUE(WaitFor([&] { return BrowserInFront(p); }));

    ASSERT_TRUE(PostMessageW(settings, WM_CLOSE, 0, 0));
    ASSERT_TRUE(WaitForPost(p, "VeyraC.exe", "Corvel2", WM_RemoveClient));
    ASSERT_TRUE(WaitForEnded(p, "VeyraC.exe", 1));
    EXPECT_FALSE(Running(p, "VeyraC.exe"));
    ASSERT_TRUE(WaitFor([&] {
        std::vector<std::string> log = BrowserLog(p);
        return !log.empty() && log.back() == "quit";
    }));
}

} // namespace
