// The layout table at three screens, the pop-up menu's slide, the dimmed choice and the
// greyed menu button.
#include "browser_fixture.h"

#include "common/scale.h"
#include "high_dpi_copy.h"

namespace {

// Checks where the bars, buttons and menu are placed and how they are drawn, against formulas
// written out again here with picture sizes taken from the loaded skin. Tests open a window of a
// given size, change the browser's globals directly, call LayoutBrowserScreen or DrawBarsAndMenu,
// and read the result from g or from the display's pixels. s() scales a design length by the
// process's dpi, so the doubled lengths are checked in a separate copy of the test process.
class ChromeTest : public BrowserTest {
  protected:
    LONG s(LONG n) { return ScaleForDpi(n); }
    void CheckLayoutTable(SIZE size);
};

// Every value of the layout table at one screen size, with the installed theme's pictures.
void ChromeTest::CheckLayoutTable(SIZE size) {
    Open(size.cx, size.cy);
    SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy << " s=" << s(1) / 2);
    const BrowserLayout& l = g.layout;
    LONG W = size.cx, H = size.cy, t = H - s(50), BW = g.ButtonWidth;
    LONG BandH = g.HeaderBandHeight, SH = g.StatusBarHeight;
    SIZE back = GetImageSize(g.images.BackButtonImage);
    // Without loaded pictures the widths could be zero and many formulas below would agree without
    // testing anything.
    ASSERT_GT(BW, 0);
    ASSERT_GT(back.cx, 0);
    EXPECT_EQ(l.ChoiceBarTop, t);
    EXPECT_EQ(g.MenuRestTop, t);
    EXPECT_EQ(l.ChoiceButtonTop, t + s(6));
    EXPECT_EQ(l.ChoiceLeftX, s(10));
    EXPECT_EQ(l.ChoiceMiddleX, (W - BW) / 2);
    EXPECT_EQ(l.ChoiceRightX, W - BW - s(10));
    EXPECT_EQ(l.OkButtonX, s(30));
    EXPECT_EQ(l.CancelButtonX, W - s(30) - BW);
    EXPECT_EQ(l.BottomBarTop, H - BandH);
    // Each outer button is centred in its third of the width: at W = 240 a picture 40 wide starts
    // at (80 - 40) / 2 = 20.
    EXPECT_EQ(l.BackButtonX, (W / 3 - back.cx) / 2);
    EXPECT_EQ(l.MenuButtonX, (W - GetImageSize(g.images.MenuButtonImage).cx) / 2);
    EXPECT_EQ(l.CloseButtonX,
              W - W / 3 + (W / 3 - GetImageSize(g.images.CloseCaptionImage).cx) / 2);
    EXPECT_EQ(l.BottomButtonsY, H - BandH + (BandH - back.cy) / 2);
    EXPECT_EQ(l.TopButtonsY, SH + (BandH - back.cy) / 2);
    // Four equal cells span the width plus s(20) and start s(10) left of the screen. With W = 240
    // and s(20) = 20, q is 65 and the cells start at -10, 55, 120 and 185, in the order zoom out,
    // previous, next, zoom in.
    LONG q = (W + s(20)) / 4;
    EXPECT_EQ(l.ZoomOutX, (q - g.ZoomButtonWidth) / 2 - s(10));
    EXPECT_EQ(l.ZoomInX, l.ZoomOutX + s(20) + W - q);
    EXPECT_EQ(l.PreviousX, (q - g.ArrowButtonWidth) / 2 + q - s(10));
    EXPECT_EQ(l.NextX, l.PreviousX + q);
    EXPECT_EQ(l.DoneButtonX, W - GetImageSize(g.images.DoneButtonImage).cx);
    EXPECT_EQ(l.ClockCenterX, W / 2);
    EXPECT_EQ(l.BatteryX, W - s(21));
    EXPECT_EQ(l.BatteryFillX, W - s(19));
    EXPECT_EQ(l.ScrollMarkX, W - s(5));
    EXPECT_EQ(l.ZoomMarkY, H - s(5));
    EXPECT_EQ(l.RotateRightEdge, W - W / 3);
    EXPECT_EQ(l.RotateLeftEdge, W / 3);
    EXPECT_EQ(l.ViewerFitBoxWidth, W);
    EXPECT_EQ(l.ViewerFitBoxHeight, H);
    for (BYTE rows : {2, 3, 4}) {
        g.MenuRowCount = rows;
        // The height allows for one row more than the count. With H = 320, unscaled lengths and
        // two rows of 30, the top is 320 - 15 - 34 * 3 = 203.
        EXPECT_EQ(ComputeMenuOpenTop(), H - s(15) - (g.MenuRowHeight + s(4)) * (rows + 1));
    }
    // The callers open the next size on the same fixture, so this window must go first.
    DestroyWindow(g.BrowserWindow);
}

TEST_F(ChromeTest, LayoutTable) {
    for (SIZE size : {SIZE{240, 320}, SIZE{480, 800}, SIZE{800, 480}})
        CheckLayoutTable(size);
}

// The phone's own screens, at the doubled design lengths they are drawn with.
TEST(ChromeHighDpi, LayoutTableOfTheHighResolutionScreens) {
    EXPECT_TRUE(RunAtHighDpi("ChromeHighDpiCopy.*"));
}

class ChromeHighDpiCopy : public ChromeTest {
    void SetUp() override {
        // Comes before the base set-up, so the dpi requirement is checked before the recording
        // windows are made.
        REQUIRE_HIGH_DPI_COPY();
        ChromeTest::SetUp();
    }
};

TEST_F(ChromeHighDpiCopy, LayoutTable) {
    ASSERT_EQ(s(1), 2);
    for (SIZE size : {SIZE{480, 800}, SIZE{800, 480}})
        CheckLayoutTable(size);
    // The bands follow the theme's high-resolution pictures.
    EXPECT_EQ(g.StatusBarHeight, 32);
}

TEST_F(ChromeTest, TurningSwapsOnlyBetweenClassesAndTheTurnedPictureBox) {
    Open(480, 800);
    struct Case {
        BYTE to;
        LONG w, h;
    };
    // From upright: a half turn keeps the sides, a quarter swaps them, and back.
    for (const Case& c :
         {Case{2, 480, 800}, Case{1, 800, 480}, Case{4, 800, 480}, Case{0, 480, 800}}) {
        g.ScreenOrientation = c.to;
        LayoutBrowserScreen();
        EXPECT_EQ(g.ScreenWidth, c.w) << (int)c.to;
        EXPECT_EQ(g.ScreenHeight, c.h) << (int)c.to;
    }
    // The screen is upright again here, so the swapped box comes from the picture's turn alone.
    g.RotationQuadrant = 1;
    LayoutBrowserScreen();
    EXPECT_EQ(g.layout.ViewerFitBoxWidth, 800);
    EXPECT_EQ(g.layout.ViewerFitBoxHeight, 480);
}

TEST_F(ChromeTest, AMenuSlidesOpenAndBackToRest) {
    Open(480, 800);
    g.ViewMode = ViewGrid;
    g.MenuState = MenuPicture;
    BuildMenuRows();
    EXPECT_EQ(g.MenuRowCount, 2);
    // The menu moves by multiples of the row height; at zero the loops below would not end.
    ASSERT_GT(g.MenuRowHeight, 0);
    g.MenuOpen = 1;
    LONG top = g.MenuTop;
    // Each draw moves the menu two rows and stops exactly at the open top. From 750 towards 653
    // with rows of 40 it goes to 670, then 653 instead of 590.
    while (g.MenuTop != g.MenuOpenTop) {
        DrawBarsAndMenu();
        EXPECT_TRUE(g.MenuTop == top - 2 * g.MenuRowHeight || g.MenuTop == g.MenuOpenTop);
        top = g.MenuTop;
    }
    g.MenuOpen = 0;
    while (g.MenuTop != g.MenuRestTop) {
        // The menu keeps its state while it slides down and loses it only on reaching rest.
        EXPECT_EQ(g.MenuState, MenuPicture);
        DrawBarsAndMenu();
    }
    EXPECT_EQ(g.MenuState, MenuNone);
}

TEST_F(ChromeTest, AChoiceDimsTheFrameAndTheMenuButtonGreysInTheLists) {
    Open(480, 800);
    g.MenuState = MenuConfirmDelete;
    ClearBackBuffer(g.display, 0);
    LogicalPixel(g.display, 3, 300) = 0xFFFF;
    DrawBarsAndMenu();
    int r, gr, b;
    FieldsOf(LogicalPixel(g.display, 3, 300), r, gr, b);
    // White has fields 31 and 63 in RGB565; halved they are 15 and 31.
    EXPECT_NEAR(r, 15, 1);
    EXPECT_NEAR(gr, 31, 1);

    // The same bottom bar in the grid and in the folder list differs only by the menu button.
    g.MenuState = MenuNone;
    g.BarsAlpha = 32;
    const BrowserLayout& l = g.layout;
    SIZE menu = GetImageSize(g.images.MenuButtonImage);
    auto button = [&](BYTE view) {
        g.ViewMode = view;
        // Set again before each draw, so every view's bars start from the same alpha.
        g.BarsAlpha = 32;
        // Clears the last view's pixels, so that a difference can come only from this draw.
        ClearBackBuffer(g.display, 0);
        DrawBarsAndMenu();
        std::vector<WORD> pixels;
        for (LONG y = 0; y < menu.cy; y++)
            for (LONG x = 0; x < menu.cx; x++)
                pixels.push_back(LogicalPixel(g.display, l.MenuButtonX + x, l.BottomButtonsY + y));
        return pixels;
    };
    EXPECT_NE(button(ViewGrid), button(ViewFolders));
    EXPECT_EQ(button(ViewFolders), button(ViewFiles));
}

} // namespace
