// Whole frames: the bottom bar's dimmed buttons, the confirmation bar over the dimmed
// page, the keypad without a bar, the credit line's clock and the scroll bar's fade.
#include "draw_fixture.h"

#include "theme_job.h"

#include "time/time.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Draws frames or single bands into the display's back buffer and reads them back with Px,
// comparing them with the loaded pictures, plain colours or an earlier drawing. Each test first
// sets the page, scroll, dialog or job state straight in the globals, then calls one drawing
// function, so no input or window message takes part. Exact judges a picture by its share of
// unchanged pixels, which separates full alpha from dimmed. The credit line's check is one
// function that two fixtures share, each passing in its own way to step the frozen clock.
class FrameTest : public DrawTest {
  protected:
    // The bar's test changes this global, so it goes back to idle here and cannot carry over into
    // the next test.
    void TearDown() override { g_theme_job.ThemeJobState = ThemeIdle; }
    // The share of image's opaque pixels shown unchanged at (x, y).
    double Exact(const Image& image, LONG x, LONG y, LONG w = 0, LONG sx = 0) {
        // Passing a w limits the comparison to that many columns from sx on, so that part of a
        // picture can be tested alone.
        if (w == 0) w = image.width;
        int opaque = 0, same = 0;
        for (LONG j = 0; j < image.height; j++)
            for (LONG i = 0; i < w; i++) {
                // Rows step by the picture's full width, not by w, or a narrower comparison would
                // drift sideways on each row.
                size_t k = (size_t)j * image.width + sx + i;
                // Partly transparent pixels mix with whatever lies below, so they can never be
                // expected to match.
                if (image.alpha && image.alpha[k] != AlphaOpaque) continue;
                // Without an alpha plane the colour of the first pixel counts as the see-through
                // one.
                if (!image.alpha && image.pixels[k] == image.pixels[0]) continue;
                // Pixels past the screen's edge cannot be read back and go into neither count.
                if (x + i >= g_settings.display.logical_width ||
                    y + j >= g_settings.display.logical_height)
                    continue;
                opaque++;
                same += Px(x + i, y + j) == image.pixels[k];
            }
        // A picture with nothing to count gives 0, so an empty one never passes as shown.
        return opaque ? (double)same / opaque : 0.0;
    }
    // A failed ASSERT only returns from this helper; the calling test goes on with its failure
    // recorded.
    void Ctl(const std::vector<std::string>& args) {
        ASSERT_EQ(TestPhoneCtl(phone.phone, args), 0);
    }
};

TEST_F(FrameTest, TheBottomBarDimsWhatCannotBeUsed) {
    PageUiState& ui = g_settings.ui;
    const PageImages& im = g_settings.images;
    struct Case {
        BYTE state;
        BYTE job;
        bool back, edit; // at full alpha
    };
    // The second and third cases differ only in the job: while it saves, the same page loses its
    // back button but keeps the other two.
    const Case cases[] = {
        {State_Menu, ThemeIdle, false, true},       {State_Settings, ThemeIdle, true, true},
        {State_Settings, ThemeSaving, false, true}, {State_SleepTimer, ThemeIdle, true, false},
        {State_Theme, ThemeIdle, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.state << " job " << (int)c.job);
        ui.PageState = c.state;
        g_theme_job.ThemeJobState = c.job;
        DrawButtonBar(0, AlphaOpaque);
        // The two truth values are compared, so a button wrongly drawn at full alpha fails just as
        // one wrongly dimmed does.
        EXPECT_EQ(Exact(im.BarButtonImages[0], ui.BackButtonX, ui.BackButtonY) > 0.9, c.back);
        EXPECT_EQ(Exact(im.BarButtonImages[1], ui.SaveButtonX, ui.SaveButtonY) > 0.9, c.edit);
        EXPECT_EQ(Exact(im.BarButtonImages[2], ui.DefaultButtonX, ui.DefaultButtonY) > 0.9, c.edit);
        EXPECT_GT(Exact(im.BarButtonImages[3], ui.ExitButtonX, ui.ExitButtonY), 0.9);
    }
}

TEST_F(FrameTest, AQuestionDimsThePageAndShowsYesAndNo) {
    PageUiState& ui = g_settings.ui;
    PageImages& im = g_settings.images;
    ui.PageState = State_Settings;
    ui.CurrentCategory = 0;
    // With no rows on the page, the sampled point (5, 300) can only show the background.
    g_settings.table.categories[0].count = 0;
    ui.ScrollMin = 0;
    ASSERT_TRUE(CreateBlankImage(im.PageBackground, g_settings.display, 480, 1600, 0xFF, FALSE, 0));
    ui.PendingConfirm = ConfirmSave;
    DrawSettingsFrame();
    // In 5-6-5 bits white is 31, 63, 31; halved and rounded down that is 15, 31, 15.
    EXPECT_EQ(Px(5, 300), (15 << 11) | (31 << 5) | 15) << "white at half brightness";
    EXPECT_GT(Exact(im.YesImage, ui.YesTextX, ui.YesTextY), 0.9);
    EXPECT_GT(Exact(im.NoImage, ui.NoTextX, ui.NoTextY), 0.9);
    // The buttons' frame 0 around the texts.
    const Image& button = im.ConfirmButtonImage;
    EXPECT_GT(Exact(button, ui.YesButtonX, ui.ConfirmButtonY, ui.ButtonWidth / 8), 0.9);
    EXPECT_GT(Exact(button, ui.NoButtonX, ui.ConfirmButtonY, ui.ButtonWidth / 8), 0.9);
    // The question and the picture after it are centred as one piece on the 480 px width, so the
    // text's left edge depends on both widths.
    EXPECT_GT(Exact(im.ConfirmTexts[0],
                    (480 - im.ConfirmTexts[0].width - im.OkQuestionImage.width) / 2,
                    ui.ButtonBarTop - s(15)),
              0.9);

    // Full white must come back in the next frame, so the dimming may not have been written into
    // PageBackground.
    ui.PendingConfirm = ConfirmNone;
    DrawSettingsFrame();
    EXPECT_EQ(Px(5, 300), kWhite);
}

TEST_F(FrameTest, TheKeypadPageHasNoBottomBar) {
    PageUiState& ui = g_settings.ui;
    ASSERT_TRUE(LoadKeypadGraphics());
    ui.PageState = State_Password;
    DrawSettingsFrame();
    const LONG x = ui.ScreenWidth / 2, y = ui.BottomBarTop + 2;
    // The expected pixel is read from the built page at the same place, which works because that
    // page is as wide as the screen.
    const WORD key = g_settings.images.SpecialPageImage.pixels[y * ui.ScreenWidth + x];
    EXPECT_EQ(Px(x, y), key) << "the key grid, not the bar";
    // Red marks what a frame leaves untouched: on the menu the same point must be painted over.
    Fill(kRed);
    ui.PageState = State_Menu;
    DrawSettingsFrame();
    EXPECT_NE(Px(ui.ScreenWidth / 2, ui.BottomBarTop + 2), kRed);
}

// The slide's first frames: above the rising page stands the top of the background of the
// page shown, the other background left empty.
TEST_F(FrameTest, TheSlideShowsTheTopOfThePageShownAboveIt) {
    PageUiState& ui = g_settings.ui;
    PageImages& im = g_settings.images;
    struct Case {
        BYTE state;
        Image* shown;
        Image* other;
    };
    for (const Case& c : {Case{State_Menu, &im.MenuBackground, &im.PageBackground},
                          Case{State_Settings, &im.PageBackground, &im.MenuBackground}}) {
        SCOPED_TRACE((int)c.state);
        ui.PageState = c.state;
        ui.CurrentCategory = 4;
        ASSERT_EQ(c.state == State_Menu ? BuildMenuBackground() : BuildPageBackground(4), 1);
        // With the other background emptied, a frame that took its pixels from the wrong page
        // could not match.
        ResetImage(*c.other, FALSE);
        Fill(kRed);
        ui.ScrollOffset = ui.ScreenHeight; // a whole screen below its place
        DrawFadeInFrame(0, AlphaOpaque);
        // A row just above the middle of the screen, over the rising page; the same y indexes the
        // background since its top stands at the screen's top.
        const LONG y = ui.HalfScreenHeight - 10;
        int same = 0;
        for (LONG x = 0; x < ui.ScreenWidth; x++)
            same += Px(x, y) == c.shown->pixels[y * c.shown->width + x];
        EXPECT_EQ(same, ui.ScreenWidth);
        ui.ScrollOffset = 0;
    }
}

// The credit line's band as drawn for a position, over black.
std::vector<WORD> CreditBand(double position) {
    PageUiState& ui = g_settings.ui;
    Display& d = g_settings.display;
    // The whole buffer is cleared, so nothing drawn for an earlier position can remain in the
    // band.
    for (DWORD i = 0; i < d.pixel_count; i++)
        d.back_buffer[i] = kBlack;
    ui.TickerPosition = position;
    ui.TickerLastTick = GetTickCount(); // no step
    AnimateScroll();
    std::vector<WORD> band;
    for (LONG y = ui.TickerY; y < ui.TickerY + g_settings.images.TickerImage.height; y++)
        for (LONG x = 0; x < ui.ScreenWidth; x++)
            band.push_back(LogicalPixel(d, x, y));
    return band;
}

// Still at x 0 while the position runs down from 100 to 0, then at the position; moved
// 1/120 px per ms (ScaledPixel times that), ScaledPixel / 2 after a gap of 61 ms or more,
// never past where only the web address is left. The clock is frozen.
void CheckCreditLine(const std::function<void(const std::string&)>& advance) {
    PageUiState& ui = g_settings.ui;
    const Image& ticker = g_settings.images.TickerImage;
    // Has to come first, as CreditBand overwrites the starting position.
    EXPECT_EQ(ui.TickerPosition, 100.0);
    ASSERT_GT(ticker.width, 40);
    const std::vector<WORD> at_start = CreditBand(100.0);
    // Guards the comparisons below: two wholly black bands would also be equal.
    EXPECT_NE(std::count(at_start.begin(), at_start.end(), kBlack), (long)at_start.size());
    EXPECT_EQ(CreditBand(0.5), at_start) << "still at x 0";
    const std::vector<WORD> moved = CreditBand(-40.5); // drawn at -40
    bool shifted = true;
    // Column x now shows what column x + 40 showed before. The last 40 columns are left out, since
    // their text lay beyond the right edge at the start.
    for (LONG y = 0; y < ticker.height; y++)
        for (LONG x = 0; x + 40 < ui.ScreenWidth; x++)
            shifted =
                shifted && moved[y * ui.ScreenWidth + x] == at_start[y * ui.ScreenWidth + x + 40];
    EXPECT_TRUE(shifted) << "drawn at the position once it is below 0";

    const double k = ScaleForDpi(1);
    ui.TickerPosition = 100.0;
    ui.TickerLastTick = GetTickCount() - 1000;
    AnimateScroll(); // a long gap
    // At the normal rate 1000 ms would move it more than 8 * k. The step is k / 2 cut to a whole
    // number instead: 0 for k = 1, 1 for k = 2.
    EXPECT_DOUBLE_EQ(ui.TickerPosition, 100.0 - (int)(k / 2));
    ui.TickerPosition = 100.0;
    advance("60");
    AnimateScroll();
    // 60 ms is the longest gap still moved by the clock: half of k, so 99.5 for k = 1 and 99 for k
    // = 2.
    EXPECT_DOUBLE_EQ(ui.TickerPosition, 100.0 - 60 / 120.0 * k);
    advance("61");
    AnimateScroll();
    // One ms more takes the fixed step, added to the move before: for k = 2 that is 100 - 1 - 1 =
    // 98.
    EXPECT_DOUBLE_EQ(ui.TickerPosition, 100.0 - 0.5 * k - (int)(k / 2));
    // Starts exactly at the end position, where 30 ms more must change nothing.
    ui.TickerPosition = ui.TickerStopWidth - ticker.width;
    advance("30");
    AnimateScroll();
    EXPECT_DOUBLE_EQ(ui.TickerPosition, ui.TickerStopWidth - ticker.width);
}

TEST_F(FrameTest, TheCreditLineWaitsThenMovesWithTheClock) {
    Ctl({"clock", "freeze"});
    CheckCreditLine([&](const std::string& ms) { Ctl({"clock", "advance", ms}); });
}

// The distances expected by the check are built from ScaleForDpi(1), so the same function serves
// the larger scale.
TEST(FrameHighDpi, TheCreditLineMovesTwiceAsFastAt192Dpi) {
    EXPECT_TRUE(RunAtHighDpi("FrameHighDpiCopy.*"));
}

class FrameHighDpiCopy : public FrameTest {
    void SetUp() override {
        REQUIRE_HIGH_DPI_COPY();
        FrameTest::SetUp();
    }
};

TEST_F(FrameHighDpiCopy, CreditLine) {
    Ctl({"clock", "freeze"});
    CheckCreditLine([&](const std::string& ms) { Ctl({"clock", "advance", ms}); });
}

TEST_F(FrameTest, TheScrollBarFadesInWhileDraggingAndOutAfter) {
    PageUiState& ui = g_settings.ui;
    ASSERT_EQ(BuildMenuBackground(), 1);
    // The bar needs a page that scrolls, so a menu too short for the screen would make the rest
    // meaningless.
    ASSERT_LT(ui.ScrollMin, 0);
    ui.Dragging = 1;
    std::vector<int> alphas;
    for (int i = 0; i < 6; i++) {
        DrawScrollBar(0);
        alphas.push_back(ui.ScrollBarAlpha);
    }
    // Each drawing while dragging adds 4, up to a limit of 20.
    EXPECT_EQ(alphas, (std::vector<int>{4, 8, 12, 16, 20, 20}));
    ui.Dragging = 0;
    DrawScrollBar(0);
    // Fading out takes 1 per drawing, a quarter of the speed of fading in.
    EXPECT_EQ(ui.ScrollBarAlpha, 19);
    ui.FlingVelocity = 3.0;
    DrawScrollBar(0);
    // A fling counts like a drag: 19 + 4 would be 23 and stops at 20.
    EXPECT_EQ(ui.ScrollBarAlpha, 20);
    DrawScrollBar(s(10)); // a transition: nothing
    EXPECT_EQ(ui.ScrollBarAlpha, 20);
    // Drawn where the offset's share of the range puts it.
    Fill(kBlack);
    ui.ScrollOffset = ui.ScrollMin;
    DrawScrollBar(0);
    LONG p = ui.ScrollOffset * (ui.ScreenHeight - s(50)) / ui.ScrollBarRange;
    LONG bar_top = p + ui.StatusBarHeight - ui.ScrollBarLength / 4;
    // The quarter length taken off can put the top above the screen, hence the limit at 0. One
    // pixel inside must be painted, and the column to its left still black.
    EXPECT_NE(Px(ui.ScrollBarX, std::max<LONG>(bar_top, 0) + 1), kBlack);
    EXPECT_EQ(Px(ui.ScrollBarX - 1, std::max<LONG>(bar_top, 0) + 1), kBlack);
    ui.ScrollMin = 0;
    DrawScrollBar(0);
    EXPECT_EQ(ui.ScrollBarAlpha, 20) << "a page that does not scroll has no bar";
}

} // namespace
