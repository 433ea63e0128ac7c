// The frame composer on a back buffer of its own with flat-colour pictures: what lands
// where and in which order, the fades it steps, and when the animation timer may stop.
#include "common/draw.h"
#include "lock_later.h"
#include "lock_screen_draw.h"
#include "lock_test_support.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pictures are told apart by colour alone, so one pixel names the picture that was drawn last
// at that spot. A pixel equal to neither of two overlapping colours is a blend of them.
constexpr WORD kWall = 0x1082, kCurtain = 0x4208, kTrack = 0x8410, kKnob = kRed, kKnobB = kGreen;
constexpr WORD kTopBar = 0x39E7, kIcon = 0xFFE0, kLeftHalf = 0x07FF, kRightHalf = 0xF81F;

// Drawing has two stages that the tests check separately: the frame is composed in the back
// buffer, read through At, and then presented to the frame buffer, which is the vector screen.
struct Frame : ::testing::Test {
    // One phone serves the whole suite; it is created before the first test and deleted after the
    // last.
    static ScopedTestPhone* phone; // timers need a phone to talk to
    std::vector<WORD> screen;

    static void SetUpTestSuite() { phone = new ScopedTestPhone(); }
    static void TearDownTestSuite() {
        delete phone;
        phone = nullptr;
    }

    // The lock screen at 480 × 800 with the default theme's picture sizes in flat colours.
    LockGlobals& Start() {
        EXPECT_TRUE(phone->ok);
        LockGlobals& g = UseTestGlobals(480, 800);
        // Filled with 0 so that an untouched pixel means nothing was presented. The pointer is
        // taken after assign, which may move the vector's storage.
        screen.assign(480 * 800, 0);
        g.display.frame_buffer = (BYTE*)screen.data();
        LockGraphics& x = g.gfx;
        FlatImage(x.WallpaperImage, g.display, 480, 800, kWall);
        x.WallpaperImage.alpha_bytes = 0; // a still wallpaper is a plain copy
        FlatImage(x.TopBarImage, g.display, 1, S(96), kTopBar);
        FlatImage(x.BottomCurtainImage, g.display, 1, S(60), kCurtain);
        FlatImage(x.TrackImage, g.display, S(202), S(48), kTrack);
        FlatImage(x.KnobImage, g.display, S(96), S(44), kKnob);
        // The knob picture holds two frames side by side, each S(48) wide. The right one is
        // recoloured so that drawing the wrong frame, or both, shows up as green.
        for (LONG y = 0; y < S(44); y++)
            for (LONG c = S(48); c < S(96); c++)
                x.KnobImage.pixels[y * S(96) + c] = kKnobB;
        // The width of one frame, not of the whole picture.
        g.layout.KnobWidth = S(48);
        FlatImage(x.NoticeImage, g.display, 9 * S(24), S(24), kIcon);
        x.NoticeFrameWidth = S(24);
        FlatImage(x.BadgeCircleImage, g.display, S(32), S(14), kLeftHalf);
        // The circle picture has two halves: the left one is drawn behind one-digit counts, the
        // right one from 10 on. BadgeWidth is the width of one half.
        for (LONG y = 0; y < S(14); y++)
            for (LONG c = S(16); c < S(32); c++)
                x.BadgeCircleImage.pixels[y * S(32) + c] = kRightHalf;
        x.BadgeWidth = S(16);
        // Alphas run from 0 to 32, and 32 is opaque: at this value the bottom curtain covers the
        // wallpaper completely.
        g.settings.CurtainAlpha = 32;
        g.content.KnobFade = 32;
        LayoutScreen(g);
        return g;
    }
    // The frame buffer belongs to the vector, which dies with the test object, so the global
    // pointer to it is cleared before the reset.
    void TearDown() override {
        g_lock.display.frame_buffer = nullptr;
        ResetLockGlobals(g_lock);
    }
    // Reads the composed back buffer, not what was presented; tests of the presentation index
    // screen directly.
    WORD At(LONG x, LONG y) { return LogicalPixel(g_lock.display, x, y); }
};
ScopedTestPhone* Frame::phone = nullptr;

// The samples lie where layers overlap, so the colour on top gives the paint order: wallpaper,
// then curtain, then track, then knob.
TEST_F(Frame, LockScreenPaintOrderAndPositions) {
    LockGlobals& g = Start();
    const LockLayout& l = g.layout;
    g.settings.TopCurtain = 1;
    SetTopCurtainHeight(g, S(100));
    ASSERT_TRUE(DrawFrame(g, 32, 32));
    EXPECT_EQ(screen[400 * 480 + 240], kWall) << "presented: the wallpaper in the middle";
    EXPECT_NE(At(0, 0), kWall) << "the status band darkens the wallpaper";
    EXPECT_NE(At(0, 0), 0) << "at alpha 12, not black";
    EXPECT_EQ(At(0, g.sizes.StatusBarHeight), kTopBar);
    // The top bar picture is a single column, so its colour at x = 479 shows that it is spread
    // over the full width. The row just below the curtain must be wallpaper again, which fixes the
    // height.
    EXPECT_EQ(At(479, g.sizes.StatusBarHeight + S(100) - 1), kTopBar);
    EXPECT_EQ(At(0, g.sizes.StatusBarHeight + S(100)), kWall);
    EXPECT_EQ(At(0, l.BottomBarY), kCurtain);
    EXPECT_EQ(At(479, 799), kCurtain);
    // Taken S(150) into the track, well to the right of the resting knob, which is S(48) wide.
    WORD track = At(l.TrackX + S(150), l.TrackY + 1);
    EXPECT_NE(track, kCurtain) << "the track at alpha 14 over the curtain";
    EXPECT_NE(track, kTrack);
    EXPECT_EQ(At(l.TrackX - 1, l.TrackY + 1), kCurtain);
    EXPECT_EQ(At(l.KnobStartX, l.KnobY), kKnob) << "the knob over the track";
    EXPECT_EQ(At(l.KnobStartX + S(48) - 1, l.KnobY + S(44) - 1), kKnob);
    EXPECT_NE(At(l.KnobStartX + S(48), l.KnobY), kKnobB) << "only the first knob frame";
}

// With this setting the curtain, the track and the knob all disappear and the wallpaper shows
// through the lowest S(60) rows.
TEST_F(Frame, NoSoftKeyLeavesTheBottomBarOut) {
    LockGlobals& g = Start();
    g.settings.NoSoftKey = 1;
    // An odd value that no fade step would leave behind: finding 7 again shows that the label fade
    // was not touched.
    g.content.LabelAlpha = 7;
    LayoutScreen(g);
    DrawFrame(g, 32, 32);
    for (LONG y = 800 - S(60); y < 800; y++)
        ASSERT_EQ(At(10, y), kWall) << y;
    EXPECT_EQ(At(g.layout.KnobStartX, 800 - S(60) + S(8)), kWall);
    EXPECT_EQ(g.content.LabelAlpha, 7);
}

// Whole frames are compared: the frame with an empty text is the reference, and a label that draws
// nothing must give exactly the same pixels.
TEST_F(Frame, HiddenShimmerDrawsNoLabel) {
    LockGlobals& g = Start();
    auto draw = [&](LPCWSTR text, LONG phase) {
        g.gfx.EndLabel.Bind(&g.display, S(48));
        g.gfx.EndLabel.SetText(text, S(19), 500, 0x969696, 0xFFFFFF, TRUE, FALSE);
        g.gfx.EndLabel.Place(g.layout.LabelEndX, g.layout.LabelY);
        g.content.ShimmerPhase = phase;
        // Full alpha, so that only the shimmer phase can hide the text: at phase 3360 nothing of
        // it is left, at phase 0 it is visible.
        g.content.LabelAlpha = 32;
        DrawFrame(g, 32, 32);
        // Copied out, because the next draw writes into the same back buffer.
        return std::vector<WORD>(g.display.back_buffer, g.display.back_buffer + 480 * 800);
    };
    const std::vector<WORD> none = draw(u"", 0);
    EXPECT_EQ(draw(u"slide to unlock", 3360), none);
    EXPECT_NE(draw(u"slide to unlock", 0), none) << "the grey text at phase 0";
}

// LastShownKind is inclusive: with 8 the icon of kind 8 is drawn, with 7 it is not, even though
// its count and fade are set. The counts 9 and 10 sit on either side of the change of circle.
TEST_F(Frame, BadgeHalvesAndTheTaskIcon) {
    struct Row {
        int kind;
        DWORD count;
        BYTE last_shown;
        WORD circle; // 0: nothing drawn in the first cell
    } rows[] = {
        {2, 9, 8, kLeftHalf},
        {2, 10, 8, kRightHalf},
        {8, 1, 8, kLeftHalf},
        {8, 1, 7, 0}, // ShowTask off: the task kind is never drawn
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " count " << r.count);
        LockGlobals& g = Start();
        g.settings.LastShownKind = r.last_shown;
        g.counts[r.kind] = r.count;
        // Set to full beforehand, so that one frame is enough; otherwise the icon would still be
        // fading in.
        g.content.IconFade[r.kind] = 32;
        DrawFrame(g, 32, 32);
        const LONG x = g.layout.NoticeRowX, y = g.layout.NoticeY;
        if (r.circle) {
            EXPECT_EQ(At(x + 1, y + 1), kIcon);
            // The circle overlaps the icon's lower right part, S(10) across and S(17) down from
            // the cell's corner, so it has to be painted after the icon.
            EXPECT_EQ(At(x + S(10) + 1, y + S(17) + 1), r.circle);
        } else {
            EXPECT_NE(At(x + 1, y + 1), kIcon);
        }
    }
}

// Fades move a step with each drawn frame, so the tests count frames rather than time. Once the
// count is 0 the icon loses 8 per frame, 24, 16, 8, 0, and the badge starts from 32 with the same
// step.
TEST_F(Frame, NoticeFadesFollowTheirCounts) {
    LockGlobals& g = Start();
    g.counts[NotifySms] = 3;
    for (int i = 0; i < 5; i++)
        DrawMainScreen(g, 32);
    EXPECT_EQ(g.content.IconFade[NotifySms], 24);
    EXPECT_EQ(g.content.BadgeAlpha[NotifySms], 32);
    g.counts[NotifySms] = 0;
    DrawMainScreen(g, 32);
    EXPECT_EQ(g.content.IconFade[NotifySms], 16);
    EXPECT_EQ(g.content.BadgeAlpha[NotifySms], 24);
    for (int i = 0; i < 2; i++)
        DrawMainScreen(g, 32);
    EXPECT_EQ(g.content.IconFade[NotifySms], 0);
    // The count and the fade are both 0 now, so the icon's cell must not show the icon colour.
    DrawFrame(g, 32, 32);
    EXPECT_NE(At(g.layout.NoticeRowX + 1, g.layout.NoticeY + 1), kIcon) << "faded out";
}

// Setting 1 uses the one-column top bar, setting 2 a picture of its own, and 0 draws nothing even
// though a height is set. With setting 2 the covered height is the larger of band and picture: 40
// in a band of 100 covers 100, 150 covers 150.
TEST_F(Frame, TopCurtainByItsSetting) {
    constexpr WORD kPicture = 0x7BEF;
    struct Row {
        BYTE setting;
        LONG picture_height; // ftopbar.png
        LONG covered;        // rows below the status bar in the curtain's colour
    } rows[] = {
        {1, 0, S(100)},
        {2, S(40), S(100)},  // shorter than the band: stretched by its middle row
        {2, S(150), S(150)}, // taller: drawn whole, below the band
        {0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "TopCurtain " << int(r.setting));
        LockGlobals& g = Start();
        g.settings.TopCurtain = r.setting;
        if (r.setting == 2)
            FlatImage(g.gfx.TopCurtainImage, g.display, S(220), r.picture_height, kPicture);
        SetTopCurtainHeight(g, S(100));
        DrawFrame(g, 32, 32);
        const WORD colour = r.setting == 2 ? kPicture : kTopBar;
        const LONG top = g.sizes.StatusBarHeight;
        // Every row is tested, not just the ends, because a picture stretched by its middle row
        // could leave a gap or a wrong row inside.
        for (LONG y = top; y < top + r.covered; y++)
            ASSERT_EQ(At(240, y), colour) << y;
        EXPECT_EQ(At(240, top + r.covered), kWall);
        if (r.setting == 2) {
            EXPECT_EQ(At(10, top), kWall) << "centred, 220 design pixels wide";
        }
    }
}

TEST_F(Frame, FrameHoldAndStatesWithoutAPainter) {
    LockGlobals& g = Start();
    // Blue is in none of the expected pictures, so a blue pixel means that no painter touched it.
    std::fill(g.display.back_buffer, g.display.back_buffer + 480 * 800, kBlue);
    g.modes.FrameHold = 1;
    EXPECT_FALSE(DrawFrame(g, 32, 32));
    EXPECT_EQ(screen[0], 0) << "nothing presented";
    g.modes.FrameHold = 0;
    // States without a painter still count as drawn: DrawFrame returns true and presents the back
    // buffer as it stands. Only the frame hold above makes it return false and present nothing.
    for (BYTE state : {5, 6, 15, 16, 17, 19, 40}) {
        g.modes.ScreenState = state;
        EXPECT_TRUE(DrawFrame(g, 32, 32)) << int(state);
        EXPECT_EQ(screen[400 * 480 + 240], kBlue) << "the untouched back buffer, presented";
        EXPECT_EQ(g.display.back_buffer[799 * 480], kBlue);
    }
}

// Each state is recognised by a trace its painter leaves: for the call, volume and power-off
// screens the blue in the middle is gone, for the two pads PadFade has moved.
TEST_F(Frame, PaintersOfOtherScreens) {
    struct Row {
        BYTE state;
        const char* painter;
    } rows[] = {
        {ScreenIncomingCall, "DrawCallerScreen"}, {ScreenOutgoingCall, "DrawCallerScreen"},
        {ScreenRingerVolume, "DrawRingerVolume"}, {ScreenInCallVolume, "DrawInCallVolume"},
        {ScreenPowerOff, "DrawPowerOffScreen"},
    };
    for (const Row& r : rows) {
        LockGlobals& g = Start();
        g.modes.ScreenState = r.state;
        // Each painter starts from its own background: the lock screen's blue is gone.
        std::fill(g.display.back_buffer, g.display.back_buffer + 480 * 800, kBlue);
        EXPECT_TRUE(DrawFrame(g, 32, 32)) << r.painter;
        EXPECT_NE(g.display.back_buffer[400 * 480 + 240], kBlue) << r.painter;
    }
    // The pad and the dialer share their painter; it fades their labels in.
    for (BYTE state : {ScreenPasswordPad, ScreenEmergencyDialer}) {
        LockGlobals& g = Start();
        g.modes.ScreenState = state;
        DrawFrame(g, 32, 32);
        // One frame is one fade step, so 8 shows that the pad's painter ran exactly once.
        EXPECT_EQ(g.pad.PadFade, 8) << int(state);
    }
}

// The label loses 2 of its 32 alpha for each design pixel of distance in either direction: 5
// pixels leave 32 - 10 = 22, and 16 leave 0. Beyond 16 the shimmer also goes back to its start; at
// exactly 16 it does not yet.
TEST_F(Frame, LabelFadeByKnob) {
    struct Row {
        BYTE slider_position, dual;
        LONG offset; // design pixels from the reference
        BYTE alpha;
        bool shimmer_restarts;
    } rows[] = {
        {0, 0, 0, 32, false},  {0, 0, 5, 22, false}, {0, 0, 16, 0, false}, {0, 0, 17, 0, true},
        {1, 0, -5, 22, false}, {0, 1, -17, 0, true}, {1, 0, 0, 32, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "offset " << r.offset);
        LockGlobals& g = Start();
        g.settings.SliderPosition = r.slider_position;
        g.modes.DualLabels = r.dual;
        // Distance is measured from the left start position for a plain slider, but from KnobRestX
        // when the slider position is set or there are two labels, where the knob can move both
        // ways.
        const bool centred = r.slider_position || r.dual;
        g.content.KnobX = (centred ? g.layout.KnobRestX : g.layout.KnobStartX) + S(r.offset);
        // Any phase other than 0 would do: it lets a restart be told from no change.
        g.content.ShimmerPhase = 560;
        SetLabelFadeByKnob(g);
        EXPECT_EQ(g.content.LabelAlpha, r.alpha);
        EXPECT_EQ(g.content.ShimmerPhase, r.shimmer_restarts ? 0 : 560);
    }
}

// ShimmerSweeps counts from 1, and 6 means that the five sweeps are done. Stepping from phase 3248
// ends a sweep, so the phase returns to 0 and the counter goes from 1 to 2; at 6 the phase stays
// at 0.
TEST_F(Frame, ShimmerSweepsFiveTimesThenStops) {
    LockGlobals& g = Start();
    g.content.ShimmerSweeps = 1;
    g.content.ShimmerPhase = 3248;
    StepFrameAnimations(g);
    EXPECT_EQ(g.content.ShimmerPhase, 0);
    EXPECT_EQ(g.content.ShimmerSweeps, 2);
    g.content.ShimmerSweeps = 6;
    StepFrameAnimations(g);
    EXPECT_EQ(g.content.ShimmerPhase, 0) << "no sixth sweep";
    g.content.ShimmerPhase = 3248;
    // Called directly, AdvanceShimmer wraps the phase even though the five sweeps are over;
    // holding the phase at 0 is up to its caller.
    AdvanceShimmer(g);
    EXPECT_EQ(g.content.ShimmerPhase, 0);
}

// Each row changes one thing from a screen with nothing left to move.
TEST_F(Frame, AnimationTimerStopsOnlyWhenNothingMoves) {
    struct Row {
        const char* what;
        void (*change)(LockGlobals&);
        bool keeps_running;
    } rows[] = {
        {"nothing", [](LockGlobals&) {}, false},
        {"music closed, its fade at 0", [](LockGlobals& g) { g.content.MusicFade = 0; }, false},
        {"music shown", [](LockGlobals& g) { g.content.MusicShown = 1; }, true},
        {"music fading out", [](LockGlobals& g) { g.content.MusicFade = 16; }, true},
        {"charging screen gone", [](LockGlobals& g) { g.content.ChargeFade = 0; }, false},
        {"charging screen fading out", [](LockGlobals& g) { g.content.ChargeFade = 8; }, true},
        {"charging screen up",
         [](LockGlobals& g) {
             g.content.ChargingBatteryLoaded = 1;
             g.content.ChargeFade = 32;
         },
         false},
        {"charging screen always, fading in",
         [](LockGlobals& g) {
             // ShowBattery 2 wants the screen up, so 16 is on its way to 32. Without it the fade
             // of 8 in the row above is on its way to 0; both need more frames.
             g.settings.ShowBattery = 2;
             g.content.ChargeFade = 16;
         },
         true},
        {"no appointment lines", [](LockGlobals& g) { g.content.AppointmentFade = 0; }, false},
        {"appointment lines fading in",
         [](LockGlobals& g) {
             g.content.AppointmentLineCount = 1;
             FlatImage(g.gfx.AppointmentSubjectImages[0], g.display, 10, 10, 1);
             g.content.AppointmentFade = 16;
         },
         true},
        {"appointment lines shown",
         [](LockGlobals& g) {
             g.content.AppointmentLineCount = 1;
             FlatImage(g.gfx.AppointmentSubjectImages[0], g.display, 10, 10, 1);
             g.content.AppointmentFade = 32;
         },
         false},
        {"last call", [](LockGlobals& g) { g.content.LastCallShown = 1; }, true},
        {"on external power", [](LockGlobals& g) { g.content.OnAcPower = 1; }, true},
        {"endless animation",
         [](LockGlobals& g) {
             // Both are set together: an endless animation needs at least two frames to have
             // something to change.
             g.settings.GifEndless = 1;
             g.gfx.WallpaperFrameCount = 2;
         },
         true},
        {"clock fading in", [](LockGlobals& g) { g.content.ClockFade = 24; }, true},
        {"knob away", [](LockGlobals& g) { g.content.KnobX += 5; }, true},
        {"credit line's tail on screen",
         [](LockGlobals& g) {
             // The line is 100 pixels wide and starts at -99, so its last column is still at x = 0
             // and the timer must go on.
             FlatImage(g.gfx.CreditImage, g.display, 100, 10, 1);
             g.content.CreditX = -99;
         },
         true},
        {"a preview", [](LockGlobals& g) { g.modes.ScreenState = ScreenMessagePreview; }, true},
        {"shimmer sweeping", [](LockGlobals& g) { g.content.ShimmerSweeps = 1; }, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LockGlobals& g = Start();
        // The resting screen the rows start from: sweeps done, clock fully shown and the credit
        // line far off the left edge. A new animation that keeps the timer running needs its
        // resting value here too, or the rows that expect a stop will fail.
        g.content.ShimmerSweeps = 6;
        g.content.ClockFade = 32;
        g.content.CreditX = -1000;
        // Set by hand before the change, because the step under test can only be seen to clear it
        // if it was running.
        g.modes.ScreenTimerRunning = 1;
        r.change(g);
        StepFrameAnimations(g);
        EXPECT_EQ(g.modes.ScreenTimerRunning != 0, r.keeps_running);
    }
}

// On external power ChargePulse goes up by 1 and wraps from 45 to 3; otherwise it stands still.
// SyncBlink wraps the same way while ActiveSyncState is set; without it the value moves one step
// towards 29 (3 to 4, 40 to 39) and rests there.
TEST_F(Frame, PulseCounters) {
    struct Row {
        BYTE ac, sync, charge, blink, want_charge, want_blink;
    } rows[] = {
        {1, 0, 45, 29, 3, 29}, {1, 0, 10, 3, 11, 4},   {0, 0, 10, 40, 10, 39},
        {0, 1, 10, 45, 10, 3}, {0, 0, 10, 29, 10, 29},
    };
    for (const Row& r : rows) {
        LockGlobals& g = Start();
        g.content.OnAcPower = r.ac;
        g.content.ActiveSyncState = r.sync;
        g.content.ChargePulse = r.charge;
        g.content.SyncBlink = r.blink;
        StepPulseCounters(g);
        EXPECT_EQ(g.content.ChargePulse, r.want_charge);
        EXPECT_EQ(g.content.SyncBlink, r.want_blink);
    }
}

// The state is a preview, which has a panel, so an unchanged PanelFade shows that the composite
// left the panel out.
TEST_F(Frame, CompositeLeavesThePanelAndThePresentationToTheCaller) {
    LockGlobals& g = Start();
    ResetLaterCalls();
    g.content.OnAcPower = 1;
    g.content.ChargePulse = 10;
    g.modes.ScreenState = ScreenReminderPreview;
    g.modes.PanelFade = 20;
    DrawMainScreenComposite(g, 32, 32);
    EXPECT_EQ(At(240, 400), kWall);
    EXPECT_EQ(screen[400 * 480 + 240], 0) << "not presented";
    EXPECT_EQ(g.modes.PanelFade, 20) << "the panel box is not drawn";
    EXPECT_NE(At(0, 0), kWall) << "the status band is drawn";
    // On external power each step adds 1, so 10 becomes 12 only if both places step the counter in
    // one call.
    EXPECT_EQ(g.content.ChargePulse, 12) << "once by the animation step, once by the composite";
}

TEST_F(Frame, ClockImagesByKind) {
    // Digit images side by side with a gap of 3 s: kind 1 advances past an empty entry,
    // kind 2 skips it and centres the digits on the background.
    struct Row {
        BYTE kind;
        LONG second_x; // where the third entry lands, from ClockX
    } rows[] = {{1, 10 + S(3) + 0 + S(3)}, {2, 10 + S(3)}};
    // Entry 1 stays empty. Kind 1 still adds a gap for it, so the third entry lands at 10 + gap +
    // 0 + gap; for kind 2 it costs nothing, so the third lands at 10 + gap.
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.kind));
        LockGlobals& g = Start();
        LockGraphics& x = g.gfx;
        x.ClockKind = r.kind;
        x.ClockImageCount = 3;
        FlatImage(x.ClockImages[0], g.display, 10, S(20), kRed);
        FlatImage(x.ClockImages[2], g.display, 12, S(20), kGreen);
        FlatImage(x.ClockBackgroundImage, g.display, S(100), S(40), kBlue);
        g.content.ClockFade = 32;
        g.settings.TopCurtain = 0;
        // Laid out again, since the clock positions depend on the pictures and the kind set just
        // above.
        LayoutScreen(g);
        DrawFrame(g, 32, 32);
        LONG y = g.sizes.StatusBarHeight + S(7);
        if (r.kind == 2) {
            EXPECT_EQ(At(g.layout.ClockBackgroundX, y), kBlue);
            // The digits are S(20) high on a background of S(40), so they begin half the
            // difference below its top edge.
            y += (S(40) - S(20)) / 2;
        }
        EXPECT_EQ(At(g.layout.ClockX, y), kRed);
        EXPECT_EQ(At(g.layout.ClockX + r.second_x, y), kGreen);
        // The third picture is 12 wide and S(20) high, so 11 across and S(20) - 1 down is its last
        // pixel: it is drawn whole.
        EXPECT_EQ(At(g.layout.ClockX + r.second_x + 11, y + S(20) - 1), kGreen);
    }
}

// White pictures on black wallpaper make every partial alpha visible: a translucent pixel is
// neither white nor black, an opaque one is pure white.
TEST_F(Frame, AlarmBellAndOwnerLineStayTranslucent) {
    LockGlobals& g = Start();
    LockGraphics& x = g.gfx;
    FlatImage(x.WallpaperImage, g.display, 480, 800, kBlack);
    x.WallpaperImage.alpha_bytes = 0;
    FlatImage(x.StatusStripImage, g.display, S(224), S(16), kWhite);
    FlatImage(x.AlarmImage, g.display, S(60), S(16), kWhite);
    FlatImage(x.OwnerImage, g.display, S(60), S(10), kWhite);
    g.settings.ShowOwnerInfo = 1;
    g.settings.TopCurtain = 0;
    LayoutScreen(g);
    // Set after LayoutScreen, so that the layout does not overwrite it.
    g.layout.AlarmY = S(200);
    DrawFrame(g, 32, 32);
    const LONG gap = S(3);
    // The bell comes from the status strip and stands to the left of AlarmX; the alarm text,
    // sampled below, starts to the right of it.
    const WORD bell = At(g.layout.AlarmX - 2 * gap, S(200));
    EXPECT_NE(bell, kWhite) << "the bell at alpha 29 at most";
    EXPECT_NE(bell, kBlack);
    EXPECT_EQ(At(g.layout.AlarmX + 2 * gap + S(30), S(200)), kWhite) << "the alarm line itself";
    const WORD owner = At(g.layout.OwnerX + 1, g.layout.OwnerY + 1);
    EXPECT_NE(owner, kWhite) << "the owner line at alpha 28 at most";
    EXPECT_NE(owner, kBlack);
}

} // namespace
