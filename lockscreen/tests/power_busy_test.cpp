// The power-off screen and the busy-SMS prompt: when they open, their buttons, their
// close timers and fades; and the system lock pulse of every press.
#include "call_screens.h"
#include "lock_closers.h"
#include "time/time.h"
#include "lock_operations.h"
#include "lock_test_support.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"
#include "previews.h"
#include "registry/state.h"
#include "settings_schema.h"
#include "started_programs.h"

#include <atomic>
#include <thread>

namespace {

// Feeds messages to the lock window and checks the screen state, the timers that were started and
// the messages that the service window recorded. The power-off screen opens on WM_ShutDown with 0
// and closes with 1; the busy-SMS prompt is opened by a direct call and then given flat images of
// known size, so that the button positions can be computed. Both act on a button only when press
// and release fall on it. The last part runs the system lock pulse on a second thread against a
// frozen clock, to write to the same registry value in the middle of it.
class PowerBusyTest : public LockWindowTest {
  protected:
    // The base set-up runs first, so that the screen size and track position written here are the
    // ones that stay.
    void SetUp() override {
        LockWindowTest::SetUp();
        UseTestScreen(g, 480, 800);
        g.layout.TrackX = 20;
    }

    // Counts over everything the service window has recorded, so a test that counts per row clears
    // g_recorded first.
    int Sent(UINT msg, WPARAM w) {
        int n = 0;
        for (const WindowMessageSeen& s : SeenBy(service))
            n += s.msg == msg && s.w == w;
        return n;
    }

    // The prompt's images as the theme would give them: a 300 × 150 box, buttons 100 × 40.
    void PromptImages() {
        FlatImage(g.gfx.PanelBoxImage, g.display, 300, 150, 0x001F);
        FlatImage(g.gfx.ButtonsImage, g.display, 200, 40, 0xF800);
        g.gfx.ButtonsFrameWidth = 100;
        LockLayout& l = g.layout;
        l.PanelX = 90;
        l.PanelY = 325;
        // Equal gaps to the left, between and to the right of the two buttons: 100 / 3 = 33
        // pixels.
        l.BusySmsButtonGap = (300 - 200) / 3;
    }
    // A point 10 pixels inside Send: 90 + 33 + 10 = 133. CancelX is one button and one gap further
    // on, at 266, again 10 pixels inside its button.
    LONG SendX() { return g.layout.PanelX + g.layout.BusySmsButtonGap + 10; }
    LONG CancelX() { return SendX() + 100 + g.layout.BusySmsButtonGap; }
    // The buttons stand S(6) above the lower edge of the box; this is 10 pixels below their top.
    LONG ButtonsY() { return g.layout.PanelY + 150 - 40 - S(6) + 10; }
};

TEST_F(PowerBusyTest, ThePowerOffScreenOpensOnlyOverOtherScreens) {
    struct Row {
        BYTE state;
        bool opens;
    } rows[] = {{ScreenPowerOff, false},
                {ScreenIncomingCall, false},
                {ScreenLock, true},
                {ScreenRingerVolume, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE((int)r.state);
        g_recorded.clear();
        Front();
        g.modes.ScreenState = r.state;
        Feed(WM_ShutDown, 0);
        EXPECT_EQ(g.modes.ScreenState, r.opens ? (BYTE)ScreenPowerOff : r.state);
        EXPECT_EQ(Sent(WM_ShutDown, 0), r.opens ? 1 : 0);
        if (r.state == ScreenRingerVolume) {
            EXPECT_EQ(Sent(WM_VolumeControl, 0), 1) << "the overlay closed first";
            // The saved state is the lock screen and not the volume overlay, which was closed
            // before the power-off screen opened.
            EXPECT_EQ(g.modes.SavedScreenState, ScreenLock);
        }
        if (r.opens) {
            EXPECT_TRUE(TimerRan(POWER_OFF_CLOSE_TIMER));
            EXPECT_EQ(g.modes.KnobLocked, 0) << "the fold-in has ended";
            EXPECT_EQ(g.sizes.StatusBarHeight, S(16));
            EXPECT_EQ(g.layout.TrackY, S(16) + S(13)) << "the slider at the top";
            Feed(WM_ShutDown, 1);
            EXPECT_EQ(Sent(WM_ShutDown, 1), 1);
        }
        g.modes.ScreenState = ScreenLock;
    }
}

// Only a lower limit is checked, 6 * 60 = 360 ms, because the steps may take longer. The fold
// moves the layout values themselves, so they must come back exactly, or the screen would be drawn
// in the wrong place afterwards.
TEST_F(PowerBusyTest, TheFoldTakesSixStepsOfAtLeast60Ms) {
    Front();
    g.modes.ScreenState = ScreenPowerOff;
    g.layout.TrackY = 45;
    g.layout.BottomBarY = 700;
    DWORD start = GetTickCount();
    AnimateShutDown(g, true, -1);
    EXPECT_GE(GetTickCount() - start, 6u * 60);
    EXPECT_EQ(g.layout.TrackY, 45) << "every moved value back";
    EXPECT_EQ(g.layout.BottomBarY, 700);
    EXPECT_EQ(g.modes.KnobLocked, 0);
}

TEST_F(PowerBusyTest, CancelActsOnlyOnAReleaseInsideIt) {
    Front();
    g.modes.ScreenState = ScreenPowerOff;
    FlatImage(g.call.CancelImage, g.display, 200, 40, 0x07E0);
    g.call.CancelButtonWidth = 100;
    const LONG y = g.ScreenHeight - S(47) + 10;
    Feed(WM_LBUTTONDOWN, 1, MAKELPARAM(30, y));
    // The press only marks the button. The release clears the mark wherever it falls, but closes
    // the screen only inside the button.
    EXPECT_EQ(g.modes.ButtonPressed[2], 1);
    Feed(WM_LBUTTONUP, 0, MAKELPARAM(300, y));
    EXPECT_EQ(g.modes.ScreenState, ScreenPowerOff) << "released outside: the screen stays";
    EXPECT_EQ(g.modes.ButtonPressed[2], 0);
    EXPECT_TRUE(TimerRan(POWER_OFF_CLOSE_TIMER)) << "the 20 s start again";
    Feed(WM_LBUTTONDOWN, 1, MAKELPARAM(30, y));
    Feed(WM_LBUTTONUP, 0, MAKELPARAM(40, y));
    // The closing is waited for with the message loop running, not expected at once after the
    // release.
    EXPECT_TRUE(PumpUntil([&] { return g.modes.ScreenState == ScreenLock; }));
    EXPECT_EQ(Sent(WM_ShutDown, 1), 1);
}

TEST_F(PowerBusyTest, ThePromptFadesInOverTheLockAndShowsAtOnceOverAnApplication) {
    struct Row {
        bool over_app;
        // The fade starts at 2 and grows by 6 with each drawing until it stays at 32. Over an
        // application it is 32 from the start.
        std::vector<BYTE> fades;
    } rows[] = {{false, {2, 8, 14, 20, 26, 32, 32}}, {true, {32, 32, 32}}};
    for (const Row& r : rows) {
        Front();
        ShowBusySmsPrompt(g, r.over_app);
        EXPECT_EQ(g.modes.ScreenState, r.over_app ? ScreenBusySmsOverApp : ScreenBusySmsOnLock);
        EXPECT_TRUE(TimerRan(BUSY_SMS_CLOSE_TIMER));
        // Comes after the prompt has opened, so that the flat images replace whatever opening it
        // put there.
        PromptImages();
        for (BYTE fade : r.fades) {
            // Read before the drawing, which moves the fade on; the first value is therefore the
            // one that opening the prompt set.
            EXPECT_EQ(g.modes.PanelFade, fade);
            DrawPanelBox(g, AlphaOpaque);
        }
        BusySms2Normal(g);
    }
}

TEST_F(PowerBusyTest, PromptButtonsActOnlyWhenPressedAndReleasedOnThem) {
    struct Row {
        const char* name;
        // Indexes into xs below, not pixels: 0 is Send, 1 is Cancel, 2 is a point in the box to
        // the left of Send.
        LONG down_x, up_x;
        bool sends, closes;
    } rows[] = {
        {"send", 0, 0, true, true},
        {"cancel", 1, 1, false, true},
        {"a press beside Send released inside it", 2, 0, false, false},
        {"a press on Send released beside it", 0, 2, false, false},
        {"a press on Cancel released on Send", 1, 0, false, false},
    };
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingNumber", u"5551234");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The list also holds the starts of earlier rows, so only the growth is compared.
        size_t starts = StartedPrograms().size();
        Front();
        ShowBusySmsPrompt(g, false);
        PromptImages();
        // Opening the prompt starts this timer too. Stopped here, it can only be found below if
        // the release started it again.
        StopLockTimer(g, BUSY_SMS_CLOSE_TIMER);
        const LONG xs[3] = {SendX(), CancelX(), g.layout.PanelX + 2};
        Feed(WM_LBUTTONDOWN, 1, MAKELPARAM(xs[r.down_x], ButtonsY()));
        Feed(WM_LBUTTONUP, 0, MAKELPARAM(xs[r.up_x], ButtonsY()));
        // A send starts the messaging program for the caller's number.
        EXPECT_EQ(StartedPrograms().size() - starts, r.sends ? 1u : 0u);
        EXPECT_EQ(g.modes.ScreenState, r.closes ? ScreenLock : ScreenBusySmsOnLock);
        EXPECT_TRUE(TimerRan(BUSY_SMS_CLOSE_TIMER)) << "each release restarts the 12 s";
        EXPECT_EQ(g.modes.ButtonPressed[0] + g.modes.ButtonPressed[1], 0);
        BusySms2Normal(g);
        g.modes.ScreenState = ScreenLock;
    }
}

// The application must be in front before the prompt opens, because that is when PrevFrontWindow
// is taken; closing gives the foreground back to it and hides the lock window. The timer handler
// is called directly instead of waiting 12 s.
TEST_F(PowerBusyTest, TwelveSecondsCloseThePromptOverAnApplication) {
    HWND app = MakeRecorder(u"SomeApp");
    ShowWindow(app, SW_SHOW);
    SetForegroundWindow(app);
    PumpMessages();
    ShowBusySmsPrompt(g, true);
    EXPECT_EQ(g.PrevFrontWindow, app);
    OnLockTimer(g, BUSY_SMS_CLOSE_TIMER);
    EXPECT_EQ(g.modes.ScreenState, ScreenLock);
    EXPECT_EQ(GetForegroundWindow(), app);
    EXPECT_FALSE(IsWindowVisible(g.LockWindow));
    EXPECT_EQ(g.gfx.PanelBoxImage.width, 0) << "unloaded";
}

class SystemLockTest : public LockWindowTest {};

TEST_F(SystemLockTest, ThePulseKeepsASecondWritersValue) {
    auto set = [](DWORD v) {
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", v), S_OK);
    };
    auto get = [] {
        // A value that no row expects, so a failed read cannot pass for a right one.
        DWORD v = 77;
        RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", &v);
        return v;
    };
    struct Row {
        const char* name;
        bool second_writer;
        DWORD after;
    } rows[] = {{"alone: the bit comes back", false, 1}, {"a writer meanwhile", true, 0x10}};
    // With the clock frozen, the 60 ms of the pulse last until the test advances them, which
    // leaves time to write in between.
    Ctl({"clock", "freeze"});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        set(1);
        // On its own thread, because the pulse sleeps on the frozen clock and would otherwise
        // block the code that has to advance it.
        std::thread pulse([&] { PulseSystemLock(g); });
        EXPECT_TRUE(WaitFor([&] { return get() == 0; })) << "cleared for the 60 ms";
        // Written while the value is cleared. The pulse must notice that it is no longer 0 and
        // leave 0x10 there instead of putting its 1 back.
        if (r.second_writer) set(0x10);
        // The pulse sleeps on the phone's clock: step it until the pulse has ended.
        std::atomic<bool> ended{false};
        // A join cannot be polled, so this thread waits for the pulse and sets a flag that the
        // loop below can test between its clock steps.
        std::thread watch([&] {
            pulse.join();
            ended = true;
        });
        EXPECT_TRUE(WaitFor([&] {
            Ctl({"clock", "advance", "20"});
            return ended.load();
        }));
        // Must end before the flag it writes to goes out of scope.
        watch.join();
        EXPECT_EQ(get(), r.after);
    }
    // The next pulse is called on this thread, where nobody would advance a frozen clock.
    Ctl({"clock", "run"});
    g.settings.NoSystemLock = 1;
    set(1);
    PulseSystemLock(g);
    EXPECT_EQ(get(), 1u);
    // The pulse on a press, unless NoSystemLock: here it stays off.
    Feed(WM_LBUTTONDOWN, 1, MAKELPARAM(5, 5));
    EXPECT_EQ(get(), 1u);
}

} // namespace
