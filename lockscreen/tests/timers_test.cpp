// The lock window's timers on the phone's clock: the clock is frozen and stepped, and the
// timers' effects are awaited.
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"

namespace {

// Each test starts on a frozen clock, so a countdown moves only by the milliseconds the test
// itself advances. What a timer did is then read from the messages recorded at the service window
// or from the lock screen's globals.
class TimersTest : public LockWindowTest {
  protected:
    void SetUp() override {
        LockWindowTest::SetUp();
        Ctl({"clock", "freeze"});
    }
    void Advance(int ms) { Ctl({"clock", "advance", std::to_string(ms)}); }
    // Steps the clock in small steps (each timer fires at most once per step).
    void AdvanceBy(int total_ms, int step_ms) {
        // The messages are pumped after every step, so the effects of one step are handled before
        // the clock moves on. The total is rounded up to whole steps: 250 ms in steps of 100
        // advances 300 ms.
        for (int t = 0; t < total_ms; t += step_ms) {
            Advance(step_ms);
            PumpMessages();
        }
    }
    // Counts since g_recorded was last cleared, so a test that loops over cases has to clear it
    // for each one.
    int Posted(UINT msg) { return Count(service, msg); }
};

struct DisplayOffCase {
    const char* name;
    BYTE on_ac, blank, ac_blank;
    bool front;
    BYTE screen;
    int wait_s;
    UINT expected; // 0: nothing
};

TEST_F(TimersTest, DisplayOffByPowerSourceAndSettings) {
    // The countdowns are 10 s on battery and 30 s on AC, so the waits of 10 and 30 s end just when
    // the countdown under test is due. The last three rows vary only the front window or the
    // screen and expect silence.
    const DisplayOffCase cases[] = {
        {"battery idles off", 0, 0, 0, true, ScreenLock, 10, WM_IdleOff},
        {"battery blanks with BlankScreen", 0, 1, 0, true, ScreenLock, 10, WM_OffDisplay},
        {"on AC the battery countdown does nothing", 1, 0, 0, true, ScreenLock, 10, 0},
        {"on AC the AC countdown acts", 1, 0, 1, true, ScreenLock, 30, WM_OffDisplay},
        {"another window in front", 0, 0, 0, false, ScreenLock, 10, 0},
        {"not on the caller screen", 0, 0, 0, true, ScreenIncomingCall, 10, 0},
        {"not on the power-off screen", 0, 0, 0, true, ScreenPowerOff, 10, 0},
    };
    HWND other = MakeRecorder(u"OtherApp");
    for (const DisplayOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the message of the row before would still be counted and the exact counts
        // below would fail.
        g_recorded.clear();
        g.content.OnAcPower = c.on_ac;
        g.settings.BlankScreen = c.blank;
        g.settings.ACBlankScreen = c.ac_blank;
        g.modes.ScreenState = c.screen;
        if (c.front) {
            Front();
        } else {
            ShowWindow(other, SW_SHOW);
            SetForegroundWindow(other);
        }
        g.settings.OffLCD = 10;
        g.settings.ACOffLCD = 30;
        SetOffLCD(g, 10, 30);
        AdvanceBy(c.wait_s * 1000, 1000);
        if (c.expected) {
            // The effect reaches the service as a message, so it is awaited. The count must be
            // exactly 1.
            EXPECT_TRUE(PumpUntil([&] { return Posted(c.expected) == 1; }));
        } else {
            // There is nothing to wait for here, so one pump is enough. Counts cannot be negative,
            // so a sum of 0 means that neither message came.
            PumpMessages();
            EXPECT_EQ(Posted(WM_IdleOff) + Posted(WM_OffDisplay), 0);
        }
        // A countdown left running would go on into the next row's steps, and the other window
        // left showing could stay in front.
        KillAllTimer(g, false);
        ShowWindow(other, SW_HIDE);
    }
}

TEST_F(TimersTest, NoCountdownWithoutOffTimes) {
    Front();
    SetOffLCD(g, 0, 0);
    EXPECT_FALSE(TimerRan(OFF_LCD_TIMER));
    EXPECT_FALSE(TimerRan(AC_OFF_LCD_TIMER));
}

// The loads field is how often the named loader may run over all the retries of one message.
struct RetryCase {
    const char* name;
    UINT msg;
    WPARAM w;
    const char* loader;
    int loads;
};

TEST_F(TimersTest, PreviewRetriesBuildOnceAndReassertSixTimes) {
    const RetryCase cases[] = {
        {"a new reminder", WM_ShowNotification, 1, "LoadReminderPanel", 1},
        {"a reminder notification without a new reminder", WM_ShowNotification, 0,
         "LoadReminderPanel", 0},
        {"an SMS preview", WM_ShowMessage, 0, "LoadMessagePanel", 1},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_recorded.clear();
        ResetLaterCalls();
        g.modes.LockedFlag = 1;
        g.modes.ScreenState = ScreenLock;
        Feed(c.msg, c.w);
        AdvanceBy(6000, 100);
        // The wait accepts more than six, so that too many posts end it at once and fail in the
        // exact check below. The further 2000 ms show that no seventh comes.
        EXPECT_TRUE(PumpUntil([&] { return Posted(WM_Locked) >= 6; }));
        AdvanceBy(2000, 100);
        EXPECT_EQ(Posted(WM_Locked), 6);
        EXPECT_EQ(LaterCalls(c.loader), c.loads);
        KillAllTimer(g, false);
    }
}

TEST_F(TimersTest, RepeatLockPassesNineTimesWhileLocked) {
    // The flag has to be set before the message, as the repeats go on only while the screen is
    // locked.
    g.modes.LockedFlag = 1;
    Feed(WM_RepeatLock);
    AdvanceBy(6000, 100);
    EXPECT_TRUE(PumpUntil([&] { return Posted(WM_Locked) >= 9; }));
    AdvanceBy(2000, 100);
    EXPECT_EQ(Posted(WM_Locked), 9);
    EXPECT_FALSE(TimerRan(WM_StartRepeatLock));
}

TEST_F(TimersTest, RepeatLockWhileUnlockedStopsOnTheFirstTick) {
    Feed(WM_RepeatLock);
    AdvanceBy(1000, 100);
    // LockedFlag is not set here. One tick is counted, nothing is posted and the timer is gone,
    // though 1000 ms were stepped.
    EXPECT_TRUE(PumpUntil([&] { return g.modes.RepeatLockCount == 1; }));
    EXPECT_EQ(Posted(WM_Locked), 0);
    EXPECT_FALSE(TimerRan(WM_StartRepeatLock));
}

TEST_F(TimersTest, CallerRepeatOnTheLockScreenStopsAtOnceWithoutCounting) {
    StartLockTimer(g, WM_StartRepeatCallerLock, 200);
    AdvanceBy(1000, 100);
    PumpMessages();
    EXPECT_FALSE(TimerRan(WM_StartRepeatCallerLock));
    EXPECT_EQ(g.modes.RepeatLockCount, 0);
}

TEST_F(TimersTest, MuteRingPressesTheVolumeKeyUnlessTheCallWaits) {
    MuteRing(g);
    EXPECT_TRUE(PumpUntil([&] { return Count(taskbar, WM_HOTKEY) == 2; }));
    auto seen = SeenBy(taskbar);
    // An assertion, because the next lines index both entries. WM_HOTKEY carries the key in the
    // high word of lParam and the modifiers in the low word: both have key 0x75 and only the
    // second has 0x1000, so their order matters.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].w, 2u);
    EXPECT_EQ(seen[0].l, 0x750000);
    EXPECT_EQ(seen[1].l, 0x751000);
    g_recorded.clear();
    g.modes.CallType = CallWaiting;
    MuteRing(g);
    PumpMessages();
    EXPECT_EQ(Count(taskbar, WM_HOTKEY), 0);
}

TEST_F(TimersTest, KnobResetPutsTheKnobBackAndFadesItIn) {
    g.modes.KnobLocked = 1;
    // Start values that differ from the expected ones, so a tick that did nothing would fail the
    // checks. The 400 ms timer comes due once within the 500 ms stepped.
    g.content.KnobX = 77;
    g.content.KnobFade = 32;
    StartLockTimer(g, KNOB_RESET_TIMER, 400);
    AdvanceBy(500, 100);
    EXPECT_TRUE(PumpUntil([&] { return g.modes.KnobLocked == 0; }));
    EXPECT_EQ(g.content.KnobX, KnobRestPosition(g));
    EXPECT_EQ(g.content.KnobFade, 0);
    EXPECT_FALSE(TimerRan(KNOB_RESET_TIMER));
}

TEST_F(TimersTest, EmergencyEndPauseRedrawsAndRestartsTheTimers) {
    g.modes.ScreenState = ScreenEmergencyDialer;
    g.modes.EmergencyCallState = EmergencyConnected;
    Feed(WM_CallDisconnected);
    AdvanceBy(2900, 100);
    // KillTimer returns zero when the window has no such timer, so the clock is still stopped
    // after 2900 ms. The next 200 ms reach 3100, which puts the end of the pause between the two.
    EXPECT_FALSE(KillTimer(g.LockWindow, CLOCK_TIMER));
    AdvanceBy(200, 100);
    EXPECT_TRUE(PumpUntil([&] { return g.modes.ScreenTimerRunning == 1; }));
    EXPECT_TRUE(TimerRan(CLOCK_TIMER));
}

} // namespace
