// Kinetic scrolling, the arrow keys, the way out by key and the page transitions, on a
// frozen phone clock.
#include "input_fixture.h"

#include "kinetic_scroll.h"
#include "settings_input.h"
#include "settings_log.h"
#include "status_bar.h"
#include "transitions.h"

#include "common/host.h"
#include "window/keyboard.h"

#include <atomic>
#include <sstream>
#include <thread>

void SettingsWindowTest::StopRegistryNotificationsForTest() {
    StopRegistryNotifications();
}

namespace {

class MotionTest : public InputTest {
  protected:
    // The settings page that scrolls furthest, shown at its top.
    void OpenScrollingPage() {
        int best = -1;
        LONG lowest = 0;
        for (int c = 0; c < CATEGORY_COUNT; c++) {
            if (c == ThemeCategoryNumber - 1 || c == LanguageCategoryNumber - 1 ||
                c == AboutCategory)
                continue;
            OpenPage(c);
            if (g_settings.ui.ScrollMin < lowest) {
                lowest = g_settings.ui.ScrollMin;
                best = c;
            }
        }
        ASSERT_LT(lowest, -400) << "no page scrolls far enough";
        OpenPage(best);
    }
    // Moves of dy pixels every gap ms from y; the pen stays down.
    LONG Drag(LONG y, LONG dy, int moves, DWORD gap) {
        const LONG x = 240;
        Down(x, y);
        for (int i = 0; i < moves; i++) {
            Advance(gap);
            y += dy;
            Move(x, y);
        }
        return y;
    }
    // Ticks until the glide ends (at most n).
    int Settle(int n = 200) {
        PageUiState& ui = g_settings.ui;
        int ticks = 0;
        while ((ui.FlingVelocity != 0.0 || ui.FlingTime != 0) && ticks < n) {
            Advance(60);
            Tick();
            ticks++;
        }
        return ticks;
    }
};

TEST_F(MotionTest, APageThatFitsNeverMoves) {
    PageUiState& ui = g_settings.ui;
    OpenScrollingPage();
    ui.ScrollMin = 0;
    Up(240, Drag(300, 60, 5, 20));
    Settle();
    EXPECT_EQ(ui.ScrollOffset, 0);
    Send(WM_KEYDOWN, VK_DOWN_KEY);
    Send(WM_KEYUP, VK_DOWN_KEY);
    Settle();
    EXPECT_EQ(ui.ScrollOffset, 0);
}

TEST_F(MotionTest, APulledPageSpringsBackExactlyToItsBound) {
    PageUiState& ui = g_settings.ui;
    OpenScrollingPage();
    // 40 px past the top, slowly.
    Up(240, Drag(300, 10, 4, 200));
    EXPECT_EQ(ui.ScrollOffset, 40);
    EXPECT_GT(Settle(), 2);
    EXPECT_EQ(ui.ScrollOffset, 0);
    EXPECT_EQ(ui.Overscrolled, 0);
    // Past the end.
    ui.ScrollOffset = ui.ScrollMin;
    Up(240, Drag(500, -10, 4, 200));
    EXPECT_EQ(ui.ScrollOffset, ui.ScrollMin - 40);
    Settle();
    EXPECT_EQ(ui.ScrollOffset, ui.ScrollMin);
    // A screen and a half past the top comes back too (the time would wrap).
    ui.ScrollOffset = 0;
    Up(240, Drag(100, 60, 20, 200));
    EXPECT_EQ(ui.ScrollOffset, 1200);
    Settle();
    EXPECT_EQ(ui.ScrollOffset, 0);
    // An overscroll of two pixels whose first step truncates stays where it rests.
    ui.ScrollOffset = 0;
    Up(240, Drag(300, 1, 2, 200));
    EXPECT_EQ(ui.ScrollOffset, 2);
    EXPECT_EQ(Settle(), 1);
    EXPECT_EQ(ui.ScrollOffset, 2);
    EXPECT_EQ(ui.Overscrolled, 0);
}

TEST_F(MotionTest, OnlyAFastRecentFlickGlides) {
    PageUiState& ui = g_settings.ui;
    OpenScrollingPage();
    // 50 px/s: too slow.
    Up(240, Drag(500, -1, 5, 20));
    EXPECT_EQ(ui.FlingVelocity, 0.0);
    // Fast, but the last move came 160 ms after the one before.
    ui.ScrollOffset = ui.ScrollMin / 2;
    LONG y = Drag(500, -20, 3, 20);
    Advance(160);
    Move(240, y - 20);
    Up(240, y - 20);
    EXPECT_EQ(ui.FlingVelocity, 0.0);
    // 3000 px/s: it coasts on, into the end, bounces and rests on the bound.
    ui.ScrollOffset = ui.ScrollMin + 400;
    Up(240, Drag(650, -60, 5, 20));
    EXPECT_NE(ui.FlingVelocity, 0.0);
    const LONG released = ui.ScrollOffset;
    bool bounced = false;
    for (int i = 0; i < 200 && (ui.FlingVelocity != 0.0 || ui.FlingTime != 0); i++) {
        Advance(60);
        Tick();
        bounced = bounced || ui.FlingVelocity < 0;
    }
    EXPECT_LT(ui.ScrollOffset, released);
    EXPECT_TRUE(bounced);
    EXPECT_EQ(ui.ScrollOffset, ui.ScrollMin);
}

TEST_F(MotionTest, TheDownKeyScrollsHalfARowThenCoastsByNineTenths) {
    PageUiState& ui = g_settings.ui;
    OpenScrollingPage();
    const LONG half = ui.RowHeight / 2;
    Send(WM_KEYDOWN, VK_DOWN_KEY);
    EXPECT_EQ(ui.ScrollOffset, -half);
    Send(WM_KEYUP, VK_DOWN_KEY);
    double v = half;
    LONG want = -half;
    for (;;) {
        const LONG step = (LONG)(v * 120 / 120);
        Tick();
        if (step == 0) break;
        want -= step;
        v *= 0.9;
        ASSERT_EQ(ui.ScrollOffset, want);
    }
    EXPECT_EQ(ui.FlingVelocity, 0.0);
    EXPECT_EQ(ui.ScrollOffset, want);
    // Not on a list page, nor after the program began to quit.
    for (BYTE state : {State_Language, State_SleepTimer}) {
        ui.PageState = state;
        Send(WM_KEYDOWN, VK_DOWN_KEY);
        EXPECT_EQ(ui.ScrollOffset, want);
    }
    ui.PageState = State_Settings;
    ui.Quitting = 1;
    Send(WM_KEYDOWN, VK_UP_KEY);
    EXPECT_EQ(ui.ScrollOffset, want);
}

TEST_F(MotionTest, EndTalkAndStartLeaveFromEveryPageWithoutSaving) {
    PageUiState& ui = g_settings.ui;
    Ctl({"clock", "run"}); // the way out fades on the phone's clock
    size_t removed = 0;
    for (UINT key : {VK_END_KEY, VK_TALK_KEY, VK_START_KEY}) {
        for (BYTE state : {State_Menu, State_Settings, State_Password, State_SleepTimer,
                           State_Theme, State_Language, State_Exception}) {
            SCOPED_TRACE(testing::Message() << std::hex << key << " " << (int)state);
            ui.PageState = state;
            Send(WM_KEYDOWN, key);
            ASSERT_TRUE(
                PumpUntil([&] { return SeenBy(service, WM_RemoveClient).size() > removed; }));
            removed = SeenBy(service, WM_RemoveClient).size();
            MakeTestDisplay(g_settings.display, 480, 800);
        }
    }
    std::ifstream exported(InstallFolder(phone.phone) + "/veyra Settings.reg");
    EXPECT_FALSE(exported.good());
}

TEST_F(MotionTest, KeypadKeysAndPointsStayOutOfTheLog) {
    PageUiState& ui = g_settings.ui;
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    g_values.DebugOn = 1;
    InstallSettingsLog();
    ASSERT_TRUE(LoadKeypadGraphics());
    ui.PageState = State_Password;
    const KeypadPage& pad = g_settings.special.keypad;
    Send(WM_LBUTTONDOWN, 0, At(123, 456));
    Send(WM_KEYDOWN, 0x37);
    EXPECT_EQ(ui.PenDownTick, GetTickCount()) << "the key-down stamps the press";
    Send(WM_KEYUP, 0x37);
    EXPECT_EQ(pad.KeypadDigits[0], u'7') << "the key reached the keypad";
    // A tap on the grid's 4 (second row from the top, first column) reaches it too.
    const LONG kw = pad.PasswordKeyImage.width, kh = pad.PasswordKeyImage.height;
    const LONG x4 = (ui.ScreenWidth - 3 * kw) / 2 + kw / 2;
    const LONG y4 = ui.ScreenHeight - 3 * kh + kh / 2;
    Send(WM_LBUTTONDOWN, 0, At(x4, y4));
    Up(x4, y4);
    EXPECT_EQ(pad.KeypadDigits[1], u'4');
    UnloadKeypadGraphics();
    ui.PageState = State_Menu;
    Down(77, -5); // above the screen: negative
    EXPECT_EQ(ui.PenDownPoint[1], -5);
    CloseLogFile(g_settings_log);
    g_common_host = CommonHost{};
    FillCommonHost(g_settings);
    std::ifstream in(InstallFolder(phone.phone) + "/veyra Settings.log", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 2)
        text += bytes[i];
    EXPECT_NE(text.find("x, y (pad)"), std::string::npos) << text;
    EXPECT_NE(text.find("WM_KEYDOWN (pad)"), std::string::npos);
    EXPECT_EQ(text.find("456"), std::string::npos);
    EXPECT_EQ(text.find("WM_KEYDOWN 37"), std::string::npos);
    EXPECT_NE(text.find("x=77, y=-5"), std::string::npos);
}

// Every slide: five frames of at least 50 ms of phone time.
// Whether a tick of the settings window is waiting in this (its) thread's queue.
bool TickQueued(HWND window) {
    MSG msg{};
    bool seen = false;
    while (PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE))
        seen = seen || msg.wParam == SettingsTimerTick;
    return seen;
}

TEST_F(MotionTest, EachTransitionTakesFiveFramesOfFiftyMillisecondsWithTheTickOff) {
    PageUiState& ui = g_settings.ui;
    OpenPage(0);
    struct Case {
        const char* name;
        void (*slide)();
    };
    const Case cases[] = {
        {"SlideToLanguagePage", SlideToLanguagePage},
        {"SlideToSettingsPage", SlideToSettingsPage},
        {"SlideToMenu", SlideToMenu},
        {"SlideToThemePage", SlideToThemePage},
        {"SlideToSleepTimerPage", SlideToSleepTimerPage},
        {"SlideBackFromSleepTimer", SlideBackFromSleepTimer},
        {"SlideToKeypad", SlideToKeypad},
        {"SlideBackFromKeypad", SlideBackFromKeypad},
        {"SlideToExceptionPage", SlideToExceptionPage},
        {"SlideBackFromExceptions", SlideBackFromExceptions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartTickTimer();
        Advance(60);
        ASSERT_TRUE(WaitFor([&] { return TickQueued(window); })) << "the tick runs before";
        // Run apart from the window's thread, the slide lets this thread watch for ticks
        // while it steps the frozen clock: none comes, though the slide lasts several of
        // the tick's periods.
        DWORD start = GetTickCount();
        std::atomic<bool> done{false};
        std::thread apart([&] {
            c.slide();
            done = true;
        });
        bool ticked = false;
        while (!done) {
            Advance(5);
            ticked = ticked || TickQueued(window);
        }
        apart.join();
        EXPECT_GE(GetTickCount() - start, 250u);
        EXPECT_FALSE(ticked) << "the tick timer is off during the slide";
        EXPECT_EQ(ui.ScrollBarAlpha, 0);
        // Run on the window's thread, it leaves the tick running again.
        KillTimer(window, SettingsTimerTick);
        done = false;
        std::thread clock([&] {
            while (!done)
                Advance(5);
        });
        c.slide();
        done = true;
        clock.join();
        Advance(60);
        EXPECT_TRUE(WaitFor([&] { return TickQueued(window); })) << "and on again after";
    }
}

TEST(SlideFrames, EachSlideMovesItsPageAndFadesItFrameByFrame) {
    g_settings.ui.ScreenWidth = 480;
    const LONG W = 480, step = 96;
    struct Case {
        SlideRoutine routine;
        bool returning; // comes in from the left, else leaves to the left
        int first_alpha, alpha_step;
        bool bar_moves;
    };
    const Case cases[] = {
        {SlideLanguage, false, 30, -6, false},   {SlideSettings, false, 30, -6, false},
        {SlideMenuBack, true, 2, 6, false},      {SlideTheme, false, 30, -6, false},
        {SlideSleepTimer, false, 32, -4, false}, {SlideSleepTimerBack, true, 0, 6, false},
        {SlideKeypad, false, 32, -4, true},      {SlideKeypadBack, true, 0, 6, true},
        {SlideExceptions, false, 32, -4, false}, {SlideExceptionsBack, true, 0, 6, false},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < SLIDE_FRAMES; k++) {
            SCOPED_TRACE(testing::Message() << "routine " << (int)c.routine << " frame " << k);
            const SlideFrame f = SlideFrameAt(c.routine, k);
            EXPECT_EQ(f.x, c.returning ? -W + k * step : -k * step);
            EXPECT_EQ(f.alpha, c.first_alpha + c.alpha_step * k);
            EXPECT_EQ(f.bar_x, c.bar_moves ? f.x : 0);
            EXPECT_EQ(f.bar_alpha, c.bar_moves ? f.alpha : AlphaOpaque);
        }
    }
}

TEST_F(MotionTest, AKeypadMessageTakesTenFramesAndClearsTheDigitsHalfWay) {
    PageUiState& ui = g_settings.ui;
    OpenPage(FindKind(KindPassword).first);
    ASSERT_TRUE(LoadKeypadGraphics());
    ui.PageState = State_Password;
    KeypadPage& k = g_settings.special.keypad;
    k.KeypadDigits[0] = u'1';
    k.KeypadDigits[1] = u'2';
    const DWORD start = GetTickCount();
    std::atomic<bool> done{false};
    std::thread run([&] {
        ShowKeypadMessage(u"Re-enter");
        done = true;
    });
    DWORD cleared_at = 0;
    while (!done) {
        Advance(5);
        if (!cleared_at && k.KeypadDigits[0] == 0) cleared_at = GetTickCount() - start;
    }
    run.join();
    EXPECT_GE(GetTickCount() - start, 500u);
    // The old prompt leaves in five frames of at least 50 ms; then the digits go.
    EXPECT_GE(cleared_at, 250u);
    EXPECT_LT(cleared_at, 500u);
    EXPECT_EQ(k.KeypadDigits[1], 0);
}

TEST_F(MotionTest, AKeyTheInputMethodTookIsAskedBackFromIt) {
    PageUiState& ui = g_settings.ui;
    OpenScrollingPage();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    // The phone keeps the window's last key-down: the Down key.
    Ctl({"key", "down"});
    ASSERT_TRUE(PumpUntil([&] { return ImmGetVirtualKey(window) == VK_DOWN_KEY; }));
    PumpMessages();
    ui.ScrollOffset = 0;
    ui.ArrowKeyScroll = 0;
    ui.Dragging = 0;
    ui.FlingVelocity = 0;
    ui.FlingTime = 0;
    Send(WM_KEYDOWN, VK_PROCESS_KEY);
    EXPECT_EQ(ui.ArrowKeyScroll, 1);
    EXPECT_EQ(ui.ScrollOffset, -(LONG)(ui.RowHeight / 2)) << "scrolled as by the Down key";
}

} // namespace
