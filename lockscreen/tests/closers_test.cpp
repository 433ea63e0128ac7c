// The closers that put the lock screen back: each a no-op off its screen, what each gives
// back (the foreground, the timers, the screen state) and what it tells the service.
#include "common/host.h"
#include "common/log.h"
#include "lock_closers.h"
#include <algorithm>
#include "lock_timers.h"
#include "lock_window_fixture.h"

namespace {

// Sets up a screen state by hand, runs one closer and checks what it changed and what it reported.
// Messages to the service are read back with SeenBy, calls to the panel unloaders are counted by
// name with LaterCalls, and log lines are caught through the host's write_line hook. These records
// outlast a single call, so the tests clear them before the step they measure. A null unloader
// marks a closer with no such call to count.
struct NoOpCase {
    const char* name;
    void (*closer)(LockGlobals&);
    const char* unloader;
};

// Gives ShutDown2Normal the one-argument form the table needs; false is the close with the
// fold-out animation.
void CloseShutDown(LockGlobals& g) {
    ShutDown2Normal(g, false);
}

std::vector<std::u16string> g_lines;

// Stands in for the host's log writer. A test that installs it has to set write_line back to
// nullptr, or later log lines keep landing in g_lines.
void CaptureLine(LogFile&, LPCWSTR text) {
    g_lines.push_back(text);
}

class ClosersTest : public LockWindowTest {};

TEST_F(ClosersTest, AllToNormalOnTheLockScreenOnlyLogs) {
    g_lines.clear();
    g.settings.DebugOn = 1;
    g_common_host.write_line = CaptureLine;
    AllToNormal(g);
    g_common_host.write_line = nullptr;
    EXPECT_EQ(g.modes.ScreenState, ScreenLock);
    // The whole list is compared, so an extra line, a missing one or another order fails as well.
    std::vector<std::u16string> expected = {u"ShutDown2Normal End", u"Notify2Normal 0",
                                            u"Msg2Normal 0"};
    EXPECT_EQ(g_lines, expected);
}

TEST_F(ClosersTest, EachIsANoOpOffItsScreen) {
    const NoOpCase cases[] = {
        {"busy SMS", BusySms2Normal, nullptr},
        {"reminder", Notify2Normal, "UnloadReminderPanel"},
        {"message", Msg2Normal, "UnloadMessagePanel"},
        {"task", Task2Normal, "UnloadTaskPanel"},
        {"missed call", MissedCall2Normal, "UnloadMissedCallPanel"},
        {"volume", VolumeControl2Normal, nullptr},
        {"power-off", CloseShutDown, nullptr},
        {"all", AllToNormal, "UnloadReminderPanel"},
    };
    for (const NoOpCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLaterCalls();
        g_recorded.clear();
        g.modes.ScreenState = ScreenLock;
        // Target and fade get values that a closer would reset, so a closer that runs off its
        // screen shows up.
        g.modes.SlideTarget = TargetMessage;
        g.modes.PanelFade = 20;
        // What the filled closers would release: the prompt's box, the phone device and
        // the power-off screen's Cancel button.
        CreateBlankImage(g.gfx.PanelBoxImage, g.display, 4, 4, 0, FALSE, 0);
        CreateBlankImage(g.call.CancelImage, g.display, 4, 4, 0, FALSE, 0);
        // Only a marker, not an open device. It is set back to 0 right after the checks so that
        // nothing later takes it for a real handle.
        g.call.PhoneDevice = 0x77;
        c.closer(g);
        EXPECT_EQ(g.gfx.PanelBoxImage.width, 4);
        EXPECT_EQ(g.call.CancelImage.width, 4);
        EXPECT_EQ(g.call.PhoneDevice, 0x77u);
        g.call.PhoneDevice = 0;
        EXPECT_EQ(g.modes.ScreenState, ScreenLock);
        EXPECT_EQ(g.modes.SlideTarget, TargetMessage);
        EXPECT_EQ(g.modes.PanelFade, 20);
        if (c.unloader) {
            EXPECT_EQ(LaterCalls(c.unloader), 0);
        }
        EXPECT_TRUE(SeenBy(service).empty());
    }
}

TEST_F(ClosersTest, PreviewsCloseToTheLockScreen) {
    struct Case {
        BYTE screen;
        void (*closer)(LockGlobals&);
        const char* unloader;
        // Every row starts with TargetMessage, even on the reminder screen, so what is left shows
        // the closer's doing: the closers reset it to TargetNone, while Preview2Normal keeps it.
        BYTE target_after;
    };
    const Case cases[] = {
        {ScreenReminderPreview, Notify2Normal, "UnloadReminderPanel", TargetNone},
        {ScreenMessagePreview, Msg2Normal, "UnloadMessagePanel", TargetNone},
        {ScreenTaskPreview, Task2Normal, "UnloadTaskPanel", TargetNone},
        {ScreenMissedCallPreview, MissedCall2Normal, "UnloadMissedCallPanel", TargetNone},
        // At the unlock the target stays for Unlock to open.
        {ScreenMessagePreview, Preview2Normal, "UnloadMessagePanel", TargetMessage},
        {ScreenReminderPreview, Preview2Normal, "UnloadReminderPanel", TargetMessage},
        {ScreenMessagePreview, AllToNormal, "UnloadMessagePanel", TargetNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unloader);
        // Without the reset the counts would add up over the rows and the check for exactly 1
        // would fail from the second use of an unloader on.
        ResetLaterCalls();
        g.modes.ScreenState = c.screen;
        g.modes.SlideTarget = TargetMessage;
        g.modes.PanelFade = 32;
        c.closer(g);
        EXPECT_EQ(g.modes.ScreenState, ScreenLock);
        EXPECT_EQ(g.modes.PanelFade, 0);
        EXPECT_EQ(g.modes.SlideTarget, c.target_after);
        EXPECT_EQ(LaterCalls(c.unloader), 1);
    }
}

TEST_F(ClosersTest, VolumeOverlayHandsTheForegroundBack) {
    HWND other = MakeRecorder(u"OtherApp");
    ShowWindow(other, SW_SHOW);
    Front();
    // The window to return to is another application, so the closer has to give it the foreground
    // and hide the lock window.
    g.PrevFrontWindow = other;
    g.modes.ScreenState = ScreenRingerVolume;
    VolumeControl2Normal(g);
    auto seen = SeenBy(service);
    // Asserted, since the next lines index the first message.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, WM_VolumeControl);
    EXPECT_EQ(seen[0].w, 0u);
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_FALSE(IsWindowVisible(g.LockWindow));
    EXPECT_EQ(g.modes.ScreenState, ScreenLock);
    EXPECT_EQ(g.PrevFrontWindow, other); // the next overlay sets it again
    EXPECT_EQ(g.call.PhoneDevice, 0u) << "the phone device closed";
}

TEST_F(ClosersTest, VolumeOverlayOverTheLockScreenRestartsTheCountdowns) {
    Front();
    g.settings.OffLCD = 20;
    // Here the overlay was opened over the lock screen itself, so the window stays visible and the
    // display-off countdown starts again.
    g.PrevFrontWindow = g.LockWindow;
    g.modes.ScreenState = ScreenInCallVolume;
    VolumeControl2Normal(g);
    EXPECT_TRUE(IsWindowVisible(g.LockWindow));
    EXPECT_TRUE(TimerRan(OFF_LCD_TIMER));
}

TEST_F(ClosersTest, PowerOffScreenRestoresTheSavedScreenAndTellsTheService) {
    Front();
    g.PrevFrontWindow = g.LockWindow;
    g.modes.ScreenState = ScreenPowerOff;
    // Different from ScreenLock, so the test can tell a restored state from a plain return to the
    // lock screen.
    g.modes.SavedScreenState = ScreenMessagePreview;
    g.modes.ButtonPressed[2] = 1;
    g.modes.SlideTarget = TargetMessage;
    // Started here so that finding it stopped afterwards means the closer did it.
    StartLockTimer(g, POWER_OFF_CLOSE_TIMER, 20000);
    CreateBlankImage(g.call.CancelImage, g.display, 4, 4, 0, FALSE, 0);
    g_lines.clear();
    g.settings.DebugOn = 1;
    g_common_host.write_line = CaptureLine;
    ShutDown2Normal(g, false);
    EXPECT_EQ(g.modes.ScreenState, ScreenMessagePreview);
    EXPECT_EQ(g.PrevFrontWindow, 0u);
    EXPECT_EQ(g.modes.ButtonPressed[2], 0);
    EXPECT_FALSE(TimerRan(POWER_OFF_CLOSE_TIMER));
    auto folded = [] {
        // Looks for exactly one animation line in g_lines, so the list has to be emptied before
        // each close that is checked.
        return std::count(g_lines.begin(), g_lines.end(), u"AnimateShutDown") == 1;
    };
    EXPECT_TRUE(folded()) << "the fold-out";
    EXPECT_EQ(g.call.CancelImage.width, 0) << "the screen's images freed";
    EXPECT_EQ(g.modes.SlideTarget, TargetNone) << "the plain unlock slider";
    auto seen = SeenBy(service);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, WM_ShutDown);
    EXPECT_EQ(seen[0].w, 1u);
    // The slider is back at the bottom of the screen.
    EXPECT_EQ(g.layout.KnobY,
              g.layout.TrackY + (g.gfx.TrackImage.height - g.gfx.KnobImage.height) / 2);

    // Without the animation on the service's own request.
    g.modes.ScreenState = ScreenPowerOff;
    g_lines.clear();
    ShutDown2Normal(g, true);
    g_common_host.write_line = nullptr;
    EXPECT_FALSE(folded());
}

} // namespace
