// End-to-end: the browser's file lists on the default phone (rows of 56 pixels from y 96):
// sounds played and chosen, a theme, the program to run on unlock and exceptions, each
// handed to the settings program with its value and message.
#include "browser_taps.h"
#include "screen_checks.h"

#include <algorithm>
#include <fstream>

namespace {

int RowY(int row) {
    return 96 + 56 * row + 28;
}

void WriteInstallFile(const TestPhone& p, const std::string& relative) {
    std::filesystem::path host = InstallDir(p) + "/" + relative;
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << "RIFF";
}

// The sound menu's rows and the choice bar's buttons on this screen.
constexpr int kSetSoundRowY = 495, kPlayRowY = 575, kStopRowY = 655, kCancelRowY = 747;
constexpr int kChoiceY = 745, kLeftChoiceX = 100, kMiddleChoiceX = 240, kOkX = 140;
// The exception list's Done button.
constexpr int kDoneX = 400, kDoneY = 64;

int CountSounds(TestPhone& p, const std::string& text) {
    int n = 0;
    for (const std::string& line : CtlLines(p, {"sounds"}))
        n += line.find(text) != std::string::npos;
    return n;
}

bool SoundsHold(TestPhone& p, const std::string& text) {
    return CountSounds(p, text) > 0;
}

struct FilesPhone {
    BrowserPhone b;
    TestPhone& p = b.phone;
    bool ok = b.ok;
    HWND settings = 0;

    // The settings program asks for the request; the browser shows its list.
    bool Request(WPARAM request) {
        if (!settings) {
            if (!StartSettingsStandIn(p)) return false;
            settings = FindWindowW(u"VeyraSettings", u"VeyraSettings");
        }
        return PostMessageW(settings, STANDIN_BROWSE_REQUEST, request, 0) &&
               WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; }) && WaitForStillScreen(p);
    }
};

TEST(BrowserFiles, SoundsPlayStopAndBecomeTheLockAndUnlockSounds) {
    FilesPhone f;
    ASSERT_TRUE(f.ok);
    TestPhone& p = f.p;
    WriteInstallFile(p, "a.wav");
    WriteInstallFile(p, "b.wav");
    WriteInstallFile(p, "Sounds/c.wav");
    ASSERT_TRUE(f.Request(RequestLockSound));
    // Held 120 ms, a row opens the sound menu.
    ASSERT_TRUE(HeldTap(p, 100, RowY(0)));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, 240, kPlayRowY));
    EXPECT_TRUE(WaitFor(
        [&] { return SoundsHold(p, "play VeyraC.exe \"\\Program Files\\Veyra\\a.wav\""); }));
    std::vector<std::string> sounds = CtlLines(p, {"sounds"});
    ASSERT_FALSE(sounds.empty());
    EXPECT_NE(sounds.back().find("async"), std::string::npos) << sounds.back();
    EXPECT_NE(sounds.back().find("nodefault"), std::string::npos) << sounds.back();
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, 240, kStopRowY));
    EXPECT_TRUE(WaitFor([&] { return CountSounds(p, "stop VeyraC.exe") == 1; }));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, 240, kCancelRowY));
    EXPECT_TRUE(WaitFor([&] { return CountSounds(p, "stop VeyraC.exe") == 2; }));

    // Row 0 as the lock sound: one write, and the browser steps aside.
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(HeldTap(p, 100, RowY(0)));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, 240, kSetSoundRowY));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, kLeftChoiceX, kChoiceY));
    ASSERT_TRUE(WaitFor([&] { return RecordHolds(p, "WatchLockSound "); }));
    EXPECT_EQ(Setting(p, "LockSound"), R"(sz "\\Program Files\\Veyra\\a.wav\0")");
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(p, "VeyraC").visible; }));
    EXPECT_EQ(CountRecorded(p, "WatchLockSound "), 1);

    // The running browser asked for the unlock sound: row 1 as the unlock sound.
    ASSERT_TRUE(f.Request(RequestUnlockSound));
    ASSERT_TRUE(HeldTap(p, 100, RowY(1)));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, 240, kSetSoundRowY));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, kMiddleChoiceX, kChoiceY));
    ASSERT_TRUE(WaitFor([&] { return RecordHolds(p, "WatchUnlockSound "); }));
    EXPECT_EQ(Setting(p, "UnlockSound"), R"(sz "\\Program Files\\Veyra\\b.wav\0")");
    EXPECT_EQ(CountRecorded(p, "WatchLockSound "), 1);
}

TEST(BrowserFiles, AThemeIsLoadedThroughTheSettingsProgram) {
    FilesPhone f;
    ASSERT_TRUE(f.ok);
    TestPhone& p = f.p;
    WriteInstallFile(p, "x.veyra");
    ASSERT_TRUE(f.Request(RequestTheme));
    ASSERT_TRUE(HeldTap(p, 100, RowY(0)));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, kOkX, kChoiceY));
    ASSERT_TRUE(WaitFor([&] { return RecordHolds(p, "WM_BrowseMode "); }));
    EXPECT_EQ(Setting(p, "LoadTheme"), R"(sz "\\Program Files\\Veyra\\x.veyra\0")");
    // The stand-in read LoadTheme when the message came: it was already written.
    std::vector<std::string> record = SettingsStandInRecord(p);
    auto at = std::find(record.begin(), record.end(), "WM_BrowseMode 0x0 0x0");
    ASSERT_NE(at, record.end());
    ASSERT_NE(at + 1, record.end());
    EXPECT_EQ(*(at + 1), "LoadTheme \\Program Files\\Veyra\\x.veyra");
}

TEST(BrowserFiles, TheProgramToRunOnUnlock) {
    FilesPhone f;
    ASSERT_TRUE(f.ok);
    TestPhone& p = f.p;
    // Corvel2.exe, veyra.exe, VeyraC.exe, VeyraSettings.exe.
    ASSERT_TRUE(f.Request(RequestUnlockRunExe));
    ASSERT_TRUE(HeldTap(p, 100, RowY(2)));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, kOkX, kChoiceY));
    ASSERT_TRUE(WaitFor([&] { return RecordHolds(p, "WatchUnlockRunEXE "); }));
    EXPECT_EQ(Setting(p, "UnlockRunEXE"), R"(sz "\\Program Files\\Veyra\\VeyraC.exe\0")");
}

TEST(BrowserFiles, ExceptionsArePickedOneByOneWhileTheBrowserStays) {
    FilesPhone f;
    ASSERT_TRUE(f.ok);
    TestPhone& p = f.p;
    ASSERT_TRUE(f.Request(RequestExceptionExe));
    for (int row : {0, 1}) {
        ASSERT_TRUE(HeldTap(p, 100, RowY(row)));
        ASSERT_TRUE(WaitForStillScreen(p));
        ASSERT_TRUE(Tap(p, kOkX, kChoiceY));
        ASSERT_TRUE(WaitFor([&] { return CountRecorded(p, "WM_ExceptionChosen ") == row + 1; }));
        ASSERT_TRUE(WaitForStillScreen(p));
    }
    std::vector<std::string> names;
    for (const std::string& line : SettingsStandInRecord(p))
        if (line.rfind("TempExceptionEXE ", 0) == 0) names.push_back(line.substr(17));
    EXPECT_EQ(names, (std::vector<std::string>{"Corvel2.exe", "veyra.exe"}));
    EXPECT_EQ(Setting(p, "TempExceptionEXE"), R"(sz "\0")");
    EXPECT_TRUE(FlagsOf(p, "VeyraC").visible);

    // Both picked rows are drawn dimmed: their darkest text pixel is lighter.
    Shot shot;
    ASSERT_TRUE(TakeShot(p, shot));
    auto darkest = [&](int row) {
        int least = 255;
        for (int y = RowY(row) - 14; y < RowY(row) + 14; y++)
            for (int x = 15; x < 300; x++)
                least = std::min(least, (int)(shot.at(x, y) >> 11));
        return least;
    };
    EXPECT_GT(darkest(0), darkest(2));
    EXPECT_GT(darkest(1), darkest(2));
    // A picked row cannot be picked again.
    ASSERT_TRUE(HeldTap(p, 100, RowY(0)));
    ASSERT_TRUE(WaitForStillScreen(p));
    Shot after;
    ASSERT_TRUE(TakeShot(p, after));
    // The list itself is unchanged (the status bar's clock may have moved on).
    auto list_of = [](const Shot& s) {
        return std::vector<uint16_t>(s.pixels.begin() + 96 * s.width,
                                     s.pixels.begin() + 680 * s.width);
    };
    EXPECT_EQ(list_of(after), list_of(shot));
    EXPECT_EQ(CountRecorded(p, "WM_ExceptionChosen "), 2);

    ASSERT_TRUE(Tap(p, kDoneX, kDoneY));
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(p, "VeyraC").visible; }));
    EXPECT_EQ(CountRecorded(p, "WM_ExceptionChosen "), 2);
}

} // namespace
