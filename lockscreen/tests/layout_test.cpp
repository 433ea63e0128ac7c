// The screen layout on the two screen sizes the phones have, with the default theme's
// picture sizes, and the rules of its edge cases.
#include "lock_screen_draw.h"
#include "lock_test_support.h"

#include <gtest/gtest.h>

namespace {

// The default theme's sizes (design pixels) of the pictures the layout reads.
void LoadThemeSizes(LockGlobals& g) {
    LockGraphics& x = g.gfx;
    FlatImage(x.TrackImage, g.display, S(202), S(48), 1);
    FlatImage(x.KnobImage, g.display, S(96), S(44), 1);
    FlatImage(x.NoticeImage, g.display, S(216), S(24), 1);
    FlatImage(x.PressedImage, g.display, S(44), S(44), 1);
    x.NoticeFrameWidth = S(24);
    g.layout.KnobWidth = S(48);
}

struct Layout : ::testing::Test {
    void TearDown() override { ResetLockGlobals(g_lock); }
};

TEST_F(Layout, BottomBarOnBothScreens) {
    struct Row {
        LONG w, h;
    } screens[] = {{480, 800}, {240, 320}};
    for (const Row& r : screens) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
        LockGlobals& g = UseTestGlobals(r.w, r.h);
        LoadThemeSizes(g);
        LayoutScreen(g);
        const LockLayout& l = g.layout;
        const LONG bottom = r.h - S(60);
        EXPECT_EQ(l.ScreenCentreX, r.w / 2);
        EXPECT_EQ(l.BottomBarY, bottom);
        EXPECT_EQ(l.NoticeY, bottom - S(24));
        EXPECT_EQ(l.NoticeHitBottom, bottom - S(24) + S(24) + S(12));
        EXPECT_EQ(l.NoticeRowX, r.w - S(30));
        EXPECT_EQ(l.TrackX, (r.w - S(202)) / 2);
        EXPECT_EQ(l.TrackY, bottom + S(6));
        EXPECT_EQ(l.KnobStartX, r.w / 2 - S(100));
        EXPECT_EQ(l.KnobEndX, r.w / 2 + S(52));
        EXPECT_EQ(l.KnobRestX, r.w / 2 - S(24));
        EXPECT_EQ(g.content.KnobX, l.KnobStartX);
        EXPECT_EQ(l.KnobY, bottom + S(8));
        EXPECT_EQ(l.LabelY, bottom + S(30));
        EXPECT_EQ(l.LabelEndX, l.TrackX + S(77) + S(48));
        EXPECT_EQ(l.LabelLeftX, l.TrackX + S(77) / 2);
        EXPECT_EQ(l.LabelRightX, r.w - l.TrackX - S(77) / 2);
        EXPECT_EQ(l.StatusBatteryX, r.w - S(21));
        EXPECT_EQ(l.CreditY, r.h - S(13));
    }
}

TEST_F(Layout, KnobTravelIsFixedWhateverTheTrack) {
    for (LONG track : {S(120), S(202), S(300)}) {
        LockGlobals& g = UseTestGlobals(480, 800);
        LoadThemeSizes(g);
        FlatImage(g.gfx.TrackImage, g.display, track, S(48), 1);
        LayoutScreen(g);
        EXPECT_EQ(g.layout.KnobStartX, 240 - S(100));
        EXPECT_EQ(g.layout.KnobEndX - g.layout.KnobStartX, S(152));
    }
}

TEST_F(Layout, OrientationChanges) {
    struct Row {
        BYTE from, to, ignore;
        LONG w, h;
        BYTE layout_orientation;
    } rows[] = {
        {0, 2, 0, 480, 800, 2},                         // half turn keeps the size
        {1, 4, 0, 480, 800, 4}, {0, 1, 0, 800, 480, 1}, // a quarter turn swaps it
        {4, 2, 0, 800, 480, 2}, {0, 1, 1, 480, 800, 0}, // ignored: nothing changes
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.from) << "->" << int(r.to));
        LockGlobals& g = UseTestGlobals(480, 800);
        LoadThemeSizes(g);
        g.layout.LayoutOrientation = r.from;
        g.DrawOrientation = r.to;
        g.settings.IgnoreScreenRotation = r.ignore;
        LayoutScreen(g);
        EXPECT_EQ(g.ScreenWidth, r.w);
        EXPECT_EQ(g.ScreenHeight, r.h);
        EXPECT_EQ(g.layout.LayoutOrientation, r.layout_orientation);
        EXPECT_EQ(g.layout.ScreenCentreX, r.w / 2);
    }
}

TEST_F(Layout, EdgeRules) {
    LockGlobals& g = UseTestGlobals(480, 800);
    LoadThemeSizes(g);

    ResetImage(g.gfx.NoticeImage, TRUE); // no notice.png: the row lies at the bottom edge
    LayoutScreen(g);
    EXPECT_EQ(g.layout.NoticeY, 800);

    g.settings.NoSoftKey = 1;
    LayoutScreen(g);
    EXPECT_EQ(g.layout.BottomBarY, 800 - S(11));
    EXPECT_EQ(g.layout.NoticeY, 800 - S(35));
    g.settings.NoSoftKey = 0;

    g.modes.ScreenState = ScreenPowerOff;
    LayoutScreen(g);
    EXPECT_EQ(g.layout.TrackY, g.sizes.StatusBarHeight + S(13));
    g.modes.ScreenState = ScreenLock;

    // A box taller than the room above the track ends at the track, even above the screen.
    FlatImage(g.gfx.PanelBoxImage, g.display, S(200), 800, 1);
    LayoutScreen(g);
    EXPECT_EQ(g.layout.PanelY, g.layout.TrackY - 800);
    FlatImage(g.gfx.PanelBoxImage, g.display, S(200), S(100), 1);
    LayoutScreen(g);
    EXPECT_EQ(g.layout.PanelY, (800 - S(100)) / 2);

    // The volume overlay's 10-pixel offsets are not scaled.
    g.settings.VolumeControl = 1;
    FlatImage(g.gfx.VolumeBarImage, g.display, S(36), S(32), 1);
    LayoutScreen(g);
    EXPECT_EQ(g.layout.VolumeLeftX, (240 - S(36)) / 2 + 10);
    EXPECT_EQ(g.layout.VolumeRightX, 240 + g.layout.VolumeLeftX - 10);

    // The centred slider starts at rest in the middle, with its labels on both sides.
    g.settings.SliderPosition = 1;
    LayoutScreen(g);
    EXPECT_EQ(g.content.KnobX, g.layout.KnobRestX);
}

TEST_F(Layout, MusicButtonsKeepTheirDistance) {
    LockGlobals& g = UseTestGlobals(480, 800);
    FlatImage(g.gfx.PlayImage, g.display, S(36), S(36), 1);
    LayoutScreen(g);
    EXPECT_EQ(g.layout.PlayX, (480 - S(36)) / 2);
    EXPECT_EQ(g.layout.ForwardX - g.layout.PlayX, 2 * S(36) + S(9));
    EXPECT_EQ(g.layout.PlayX - g.layout.BackwardX, 2 * S(36) + S(9));
}

TEST_F(Layout, TopBandHeight) {
    // Date and alarm lines over two appointment lines, with and without text shadow.
    struct Row {
        BYTE shadow, top_curtain;
        LONG want; // the band's height (also kept when the top curtain is on)
    };
    const LONG f = S(14), line = S(10);
    const LONG date_y = S(64) + S(28), base = date_y + line + line; // date, alarm
    const Row rows[] = {
        {0, 1, base + S(3) + S(3) + 2 * (2 * line + S(3)) - S(3) + S(2) - S(16)},
        {1, 1, base + S(3) + 2 * (2 * line - f / 4 + S(2)) + S(2) - S(16)},
        {2, 1, base + S(3) + 2 * (2 * line - f / 4) + S(2) - S(16)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "TextShadow " << int(r.shadow));
        LockGlobals& g = UseTestGlobals(480, 800);
        LockGraphics& x = g.gfx;
        g.settings.TextShadow = r.shadow;
        g.settings.TextFontSize = f;
        g.settings.TopCurtain = r.top_curtain;
        x.ClockHeight = S(64);
        FlatImage(x.DateImage, g.display, S(100), line, 1);
        FlatImage(x.AlarmImage, g.display, S(100), line, 1);
        FlatImage(x.TopBarImage, g.display, 4, S(96), 1);
        for (int i = 0; i < 2; i++) {
            FlatImage(x.AppointmentSubjectImages[i], g.display, S(100), line, 1);
            FlatImage(x.AppointmentTimeImages[i], g.display, S(100), line, 1);
        }
        g.content.AppointmentLineCount = 3; // the third has no image: the band ends there
        LayoutScreen(g);
        LayoutTopBar(g);
        EXPECT_EQ(g.layout.TopBandHeight, r.want);
        EXPECT_EQ(x.TopCurtainImage.width, 1);
        EXPECT_EQ(x.TopCurtainImage.height, r.want);
        EXPECT_EQ(g.layout.MusicBarY, r.want + S(22) - x.PressedImage.height);
    }
    // With the top curtain off the height is computed but not kept.
    LockGlobals& g = UseTestGlobals(480, 800);
    g.settings.TopCurtain = 0;
    g.layout.TopBandHeight = 77;
    LayoutTopBar(g);
    EXPECT_EQ(g.layout.TopBandHeight, 77);
}

TEST_F(Layout, CallerInfo) {
    LockGlobals& g = UseTestGlobals(480, 800);
    FlatImage(g.gfx.CallerPictureImage, g.display, S(60), S(60), 1);
    FlatImage(g.gfx.ClockImages[0], g.display, S(100), S(20), 1);
    FlatImage(g.gfx.ClockImages[1], g.display, S(80), S(20), 1);
    FlatImage(g.gfx.ClockImages[2], g.display, S(30), S(20), 1);
    g.settings.CallerID = 1;
    LayoutCallerInfo(g);
    EXPECT_EQ(g.layout.CallerPictureX, (480 - S(60)) / 2);
    EXPECT_EQ(g.layout.CallerPictureY, (800 - S(60)) / 2);
    EXPECT_EQ(g.layout.CallerNameX, (480 - S(100)) / 2);
    EXPECT_EQ(g.layout.CallerNumberX, (480 - S(80) - S(5) - S(30)) / 2);
    EXPECT_EQ(g.layout.CallerTextY, S(22) + S(20) + S(8));
    g.settings.CallerID = 2;
    LayoutCallerInfo(g);
    EXPECT_EQ(g.layout.CallerPictureX, 480 - S(60) - S(5));
    EXPECT_EQ(g.layout.CallerPictureY, S(20));
    EXPECT_EQ(g.layout.CallerNameX, S(5));
}

} // namespace
