// The program's start and end: the settings window's rule, one instance, the hiding
// close after a choice, the ending close and the thumbnail worker's stop.
#include "browser_fixture.h"

#include <filesystem>

namespace {

class ShellTest : public BrowserTest {};

TEST_F(ShellTest, WithoutTheSettingsWindowNothingStarts) {
    DestroyWindow(settings);
    ResetBrowserGlobals();
    EXPECT_EQ(BrowserMain(0, u"\\", SW_SHOW), 0);
    EXPECT_EQ(FindWindowW(BROWSER_WINDOW, BROWSER_WINDOW), 0u);
    EXPECT_FALSE(std::filesystem::exists(PhoneInstall(phone.phone) + "/veyrac.log"));
}

TEST_F(ShellTest, ASecondStartShowsTheFirstWindow) {
    Open();
    ShowWindow(g.BrowserWindow, SW_MINIMIZE);
    HWND first = g.BrowserWindow;
    EXPECT_EQ(BrowserMain(0, u"\\Other", SW_SHOW), 0);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(GetForegroundWindow(), first);
}

TEST_F(ShellTest, AChoiceHidesTheBrowserBehindTheSettingsWindow) {
    Open();
    SetForegroundWindow(g.BrowserWindow);
    PumpMessages();
    SetAllTimer();
    // The screen as it was before the browser: a copy the slide brings back whole.
    std::vector<WORD> screen((size_t)g.ScreenWidth * g.ScreenHeight, 0);
    g.display.frame_buffer = (BYTE*)screen.data();
    constexpr WORD kBefore = 0x07E0;
    ASSERT_TRUE(FillImage(g.images.SlideImage, g.ScreenWidth, g.ScreenHeight, {kBefore}));
    g.FramesShown = 0;
    EXPECT_EQ(CloseBrowser(1), 1);
    g.display.frame_buffer = nullptr;
    EXPECT_EQ(g.FramesShown, 5);
    // The last frame holds the copy at its own place: below the status bar, and at both sides.
    LONG mid = g.ScreenHeight / 2;
    EXPECT_EQ(screen[(size_t)mid * g.ScreenWidth], kBefore);
    EXPECT_EQ(screen[(size_t)mid * g.ScreenWidth + g.ScreenWidth - 1], kBefore);
    EXPECT_FALSE(KillTimer(g.BrowserWindow, BrowserTimerTick));
    EXPECT_FALSE(KillTimer(g.BrowserWindow, BrowserTimerClock));
    EXPECT_EQ(GetForegroundWindow(), settings);
    EXPECT_FALSE(IsWindowVisible(g.BrowserWindow));
    EXPECT_EQ(g.ThumbnailAbort, 1);
    PumpMessages();
    EXPECT_TRUE(SeenBy(service, WM_RemoveClient).empty());
    EXPECT_FALSE(SeenBy(settings, WM_SETFOCUS).empty());
}

TEST_F(ShellTest, TheEndLeavesTheService) {
    Open();
    EXPECT_EQ(CloseBrowser(0), 1);
    EXPECT_TRUE(WaitFor([&] {
        PumpMessages();
        return !SeenBy(service, WM_RemoveClient).empty();
    }));
    EXPECT_EQ((HWND)SeenBy(service, WM_RemoveClient)[0].w, g.BrowserWindow);
}

TEST_F(ShellTest, TheRegistrationAndTheStartSlide) {
    Open(480, 800, false);
    LoadGfx();
    EXPECT_TRUE(WaitFor([&] {
        PumpMessages();
        return !SeenBy(service, WM_AddClient).empty();
    }));
    ASSERT_EQ(SeenBy(service, WM_GetBattery).size(), 1u);
    EXPECT_EQ((HWND)SeenBy(service, WM_GetBattery)[0].w, g.BrowserWindow);
    EXPECT_EQ((HWND)SeenBy(service, WM_AddClient)[0].w, g.BrowserWindow);
    // The first start: a picture folder's grid, then the timers.
    LoadLangTexts();
    LayoutBrowserScreen();
    g.StartPending = 1;
    StartBrowsing();
    EXPECT_EQ(g.StartPending, 0);
    EXPECT_EQ(g.ViewMode, ViewGrid);
    EXPECT_GT(g.lists.GridImageHeight, 0); // the grid of the folder was built
    EXPECT_TRUE(KillTimer(g.BrowserWindow, BrowserTimerTick));
}

TEST_F(ShellTest, TheWorkerPassesOnRequestAndEndsOnTheStopEvent) {
    ResetBrowserGlobals();
    ASSERT_TRUE(StartThumbnailWorker());
    RequestThumbnailPass();
    EXPECT_TRUE(WaitFor([&] { return g.lists.PassCount >= 1; }));
    EXPECT_EQ(StopThumbnailWorker(), 1);
    EXPECT_EQ(g.ThumbnailThread, 0u);
    EXPECT_EQ(g.DrawThumbnailEvent, 0u);
    EXPECT_EQ(g.ThumbnailAbort, 1);
}

TEST_F(ShellTest, SettingsFromTheKey) {
    struct Case {
        std::vector<BYTE> format; // raw bytes of TimeFormat
        std::u16string expect;
    };
    auto bytes = [](const std::u16string& text, bool terminator) {
        std::vector<BYTE> out;
        for (char16_t c : text) {
            out.push_back((BYTE)(c & 0xFF));
            out.push_back((BYTE)(c >> 8));
        }
        if (terminator) out.insert(out.end(), {0, 0});
        return out;
    };
    const std::u16string twenty = u"HH:mm:ss HH:mm:ss HH";
    const Case cases[] = {
        {bytes(u"HH:mm", false), u"HH:mm"},
        {bytes(u"HH:mm", true), u"HH:mm"},
        {bytes(twenty, true), twenty},
        {bytes(twenty, false), u""}, // 20 characters without a terminator: missing
        {bytes(twenty + u"x", true), u""},
    };
    for (const Case& c : cases) {
        ResetBrowserGlobals();
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, u"TimeFormat", 0, REG_SZ, c.format.data(), (DWORD)c.format.size());
        BYTE one = 1;
        RegSetValueExW(key, u"DebugOn", 0, REG_BINARY, &one, 1);
        RegCloseKey(key);
        LoadBrowserSettings();
        EXPECT_EQ(Str(g.TimeFormat), c.expect);
        EXPECT_EQ(g.DebugOn, 1);
    }
    // A new key keeps the start values: the schema's display mode.
    RegDeleteKeyW(HKEY_CURRENT_USER, SETTINGS_KEY);
    ResetBrowserGlobals();
    LoadBrowserSettings();
    EXPECT_EQ(g.DisplayMode, 2);
    EXPECT_EQ(g.DebugOn, 0);
}

} // namespace
