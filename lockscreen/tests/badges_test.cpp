// The notice badges, the appointment lines, the last-call panel and the credit line, drawn
// on a memory display with small pictures of their own.
#include "common/draw.h"
#include "common/text_render.h"
#include "font/font.h"
#include "lock_content.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"
#include "lock_window_fixture.h"
#include "lock_test_support.h"
#include "registry/state.h"
#include "time/time.h"

namespace {

// Runs the drawing steps on a 480 x 800 memory display and reads single pixels back. The tests put
// counts, fades and positions straight into the shared g, call one step and check both the pixels
// and the state it leaves for the next frame. The small pictures are flat and differ in colour
// within a test, so a pixel tells which of them was drawn there. Clear has to come between
// drawings whose pixels are compared, since earlier ones stay in the buffer.
class Badges : public LockWindowTest {
  protected:
    void SetUp() override {
        LockWindowTest::SetUp();
        // The display opened by the base class is closed before the memory one takes its place in
        // g.
        CloseDisplay(g.display);
        UseTestScreen(g, 480, 800);
        Clear();
    }
    void Clear() { std::fill(g.display.back_buffer, g.display.back_buffer + 480 * 800, 0); }
    WORD At(LONG x, LONG y) { return LogicalPixel(g.display, x, y); }
};

// A waiting count jumps to the full values 24 and 32 whatever was there before. A count of 0 drops
// both to 0 only while the lock screen is hidden; while it shows, they are left as they are.
TEST_F(Badges, FadesSnapToTheCounts) {
    struct Row {
        DWORD count;
        BYTE shown, icon_before, badge_before;
        BYTE icon, badge;
    } rows[] = {
        {3, 0, 0, 0, 24, 32},
        {3, 1, 8, 8, 24, 32},
        {0, 0, 24, 32, 0, 0},
        {0, 1, 24, 32, 24, 32}, // the lock screen shows: it fades out on its own
    };
    for (const Row& r : rows) {
        g.counts[NotifySms] = r.count;
        g.modes.LockScreenShown = r.shown;
        g.content.IconFade[NotifySms] = r.icon_before;
        g.content.BadgeAlpha[NotifySms] = r.badge_before;
        ResetBadgeFades(g);
        EXPECT_EQ(g.content.IconFade[NotifySms], r.icon) << r.count << " " << (int)r.shown;
        EXPECT_EQ(g.content.BadgeAlpha[NotifySms], r.badge);
    }
}

TEST_F(Badges, CountRenderedAsDigits) {
    g.counts[NotifyEmail] = 120;
    RenderBadgeCount(g, NotifyEmail);
    Image want;
    RenderText(want, g.display, S(12), 600, g.settings.TextColour, u"120", DT_SINGLELINE, 0, 0, 0,
               g.settings.TextBackground, 0, 0);
    const Image& got = g.gfx.BadgeImages[NotifyEmail];
    // The sizes are asserted, not just expected, because the byte comparison below relies on them.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_EQ(0, memcmp(got.pixels, want.pixels, got.pixel_bytes));
    g.counts[NotifyEmail] = 0;
    RenderBadgeCount(g, NotifyEmail);
    EXPECT_EQ(g.gfx.BadgeImages[NotifyEmail].width, want.width) << "a zero keeps its image";
    // Nothing is checked afterwards; the call only has to return for a kind out of range.
    RenderBadgeCount(g, 200); // no such kind
}

TEST_F(Badges, AppointmentLinesAndSeparators) {
    LockGraphics& x = g.gfx;
    g.settings.ShowAppointment = 1;
    g.settings.AppointmentLine = 1;
    g.settings.TopCurtain = 1;
    g.content.AppointmentFade = 32;
    g.layout.AppointmentsY = 300;
    for (int i = 0; i < 3; i++) {
        FlatImage(x.AppointmentSubjectImages[i], g.display, 100, 20, 0xF800);
        FlatImage(x.AppointmentTimeImages[i], g.display, 60, 16, 0x001F);
    }
    g.content.AppointmentLineCount = 3;
    DrawAppointmentLines(g, 32);
    const WORD separator = RgbToPixel(g.display, 200, 200, 200);
    int separators = 0;
    // Column S(6) is the left margin, where separators begin. The pictures, at most 100 wide and
    // centred on 240, do not reach it, so each match is one separator row.
    for (LONG y = 0; y < 800; y++)
        separators += At(S(6), y) == separator;
    EXPECT_EQ(separators, 4) << "one above the first line and one under each";
    EXPECT_EQ(At(S(6) - 1, 299), 0) << "within the margins";
    EXPECT_EQ(At(240, 300), 0xF800) << "the first subject centred";

    Clear();
    FlatImage(x.TriangleImage, g.display, 10, 6, 0x07E0);
    // The pictures of the second and third line stay loaded while the count says one, so the two
    // separators show that the count decides what is drawn.
    g.content.AppointmentLineCount = 1;
    DrawAppointmentLines(g, 32);
    separators = 0;
    int triangle = 0;
    for (LONG y = 0; y < 800; y++) {
        separators += At(S(6), y) == separator;
        triangle += At(240, y) == 0x07E0;
    }
    EXPECT_EQ(separators, 2);
    // The triangle is 6 pixels high, so one column through its middle meets it 6 times.
    EXPECT_EQ(triangle, 6) << "more lines wait: the mark";

    // Drawing also advances the fade: one call takes it from 0 to 4.
    g.content.AppointmentFade = 0;
    DrawAppointmentLines(g, 32);
    EXPECT_EQ(g.content.AppointmentFade, 4);
    g.settings.ShowAppointment = 0;
    Clear();
    DrawAppointmentLines(g, 32);
    EXPECT_EQ(At(240, 300), 0);
}

TEST_F(Badges, LastCallPanelStandsThenFades) {
    LockGraphics& x = g.gfx;
    g.layout.TopBandBottom = 200;
    DrawLastCallPanel(g, 32); // no name: nothing, and no fade
    EXPECT_EQ(g.content.LastCallShown, 0);
    FlatImage(x.LastCallNameImage, g.display, 100, 20, 0xF800);
    // Title and time are 40 and 60 wide, together 100, so centred on 240 they start at 190 and
    // 230. They stand at 220, under the name, which is 20 high and starts at 200.
    FlatImage(x.LastCallTitleImage, g.display, 40, 20, 0x07E0);
    FlatImage(x.LastCallTimeImage, g.display, 60, 20, 0x001F);
    g.content.LastCallShown = 1;
    g.content.LastCallAlpha = 32;
    g.content.LastCallFadeStep = 0;
    // With a fade step of 0 the number of draws must not matter.
    for (int i = 0; i < 20; i++)
        DrawLastCallPanel(g, 32);
    EXPECT_EQ(g.content.LastCallAlpha, 32) << "it stands until the timer";
    EXPECT_EQ(At(240, 200), 0xF800);
    EXPECT_EQ(At(190, 220), 0x07E0) << "title and time centred together";
    EXPECT_EQ(At(230, 220), 0x001F);
    g.content.LastCallFadeStep = 2;
    // A step of 2 takes the alpha from 32 to 0 in exactly 16 draws.
    for (int i = 0; i < 16; i++)
        DrawLastCallPanel(g, 32);
    EXPECT_EQ(g.content.LastCallAlpha, 0);
    EXPECT_EQ(g.content.LastCallShown, 1);
    // The panel is closed by the draw after the one that reached 0, so it takes one call more to
    // clear the flag and free the pictures.
    DrawLastCallPanel(g, 32);
    EXPECT_EQ(g.content.LastCallShown, 0);
    EXPECT_EQ(x.LastCallNameImage.width, 0) << "freed";
    EXPECT_TRUE(TimerRan(WM_ResetLastCall));
}

TEST_F(Badges, CreditLineStandsThenScrollsOutOnce) {
    Ctl({"clock", "freeze"});
    FlatImage(g.gfx.CreditImage, g.display, 100, 10, 0xFFFF);
    g.layout.CreditY = 780;
    const LONG step = S(1);
    // The line stands for as many steps as it needs to scroll out: with a step of 2, its 100
    // pixels give 50 of each.
    const int standing = 100 / step;
    for (int i = 0; i < standing; i++) {
        // The clock is frozen, so the last tick is set back by hand to make a frame due on each
        // call.
        g.content.LastCreditTick = GetTickCount() - 60;
        Clear();
        StepCreditTicker(g);
        ASSERT_NE(At(0, 780), 0) << "standing at the left edge, step " << i;
    }
    EXPECT_NEAR(g.content.CreditX, 0.0, 1e-9);
    for (int i = 1; i * step <= 100; i++) {
        g.content.LastCreditTick = GetTickCount() - 60;
        Clear();
        StepCreditTicker(g);
        EXPECT_NEAR(g.content.CreditX, -i * step, 1e-9);
    }
    Clear();
    g.content.LastCreditTick = GetTickCount() - 60;
    StepCreditTicker(g);
    EXPECT_EQ(At(0, 780), 0) << "gone for good";
    EXPECT_NEAR(g.content.CreditX, -100, 1e-9);
    // 500 ms is far more than the 60 used above, yet the line may move by one step only, so a
    // delay causes no jump.
    g.content.LastCreditTick = GetTickCount() - 500;
    g.content.CreditX = 10;
    StepCreditTicker(g);
    EXPECT_NEAR(g.content.CreditX, 10 - step, 1e-9) << "a late frame moves one step";

    // A tail of 30 covers columns 0 to 29, hence the checks on either side of that edge.
    g.gfx.CreditTailWidth = 30;
    Clear();
    DrawCreditTicker(g, 32);
    EXPECT_NE(At(29, 780), 0) << "only the tail shows";
    EXPECT_EQ(At(30, 780), 0);
}

TEST_F(Badges, MissedCallCountReset) {
    RegistrySetDWORD(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", 5);
    ResetMissedCallCount(g);
    // Starts at a value that is neither 5 nor 0, so a read that left it untouched could not pass.
    DWORD count = 7;
    ASSERT_EQ(
        RegistryGetDWORD(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", &count),
        S_OK);
    EXPECT_EQ(count, 0u);
}

} // namespace
