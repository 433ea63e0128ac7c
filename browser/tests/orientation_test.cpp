// The browser following the screen's turns (WM_SIZE), and the viewer's keys and pen in
// the viewer and the zoom.
#include "viewer_fixture.h"

#include <algorithm>

namespace {

class OrientationTest : public ViewerTest {
  protected:
    void Rotate(const char* degrees) {
        ASSERT_EQ(TestPhoneCtl(phone.phone, {"rotate", degrees}), 0);
    }
    LPARAM Point(LONG x, LONG y) { return (LPARAM)((y << 16) | (x & 0xFFFF)); }
    void TearDown() override {
        TestPhoneCtl(phone.phone, {"rotate", "0"});
        ViewerTest::TearDown();
    }
};

TEST_F(OrientationTest, OnlyAChangedAngleLaysTheScreenOutAgain) {
    Folder({kRed});
    g.ViewMode = ViewGrid;
    struct Case {
        const char* degrees;
        BYTE orientation;
        LONG width, height;
        bool changed;
    } cases[] = {
        {"0", 0, 240, 320, false},  // the same angle: nothing
        {"180", 2, 240, 320, true}, // a half turn keeps the sides
        {"90", 1, 320, 240, true},  // a quarter turn exchanges them
        {"270", 4, 320, 240, true}, {"270", 4, 320, 240, false}, {"0", 0, 240, 320, true},
    };
    for (const Case& c : cases) {
        Rotate(c.degrees);
        g.layout.BottomBarTop = -1; // laid out again only on a change
        EXPECT_EQ(CheckBrowserOrientation(), c.changed ? 1 : 0) << c.degrees;
        EXPECT_EQ(g.ScreenOrientation, c.orientation) << c.degrees;
        EXPECT_EQ(g.display.quarter_turn, c.orientation) << c.degrees;
        EXPECT_EQ(g.ScreenWidth, c.width) << c.degrees;
        EXPECT_EQ(g.ScreenHeight, c.height) << c.degrees;
        EXPECT_EQ(g.layout.BottomBarTop != -1, c.changed) << c.degrees;
    }
    // Nothing while a start is pending.
    g.StartPending = 1;
    Rotate("90");
    EXPECT_EQ(CheckBrowserOrientation(), 0);
    EXPECT_EQ(g.ScreenOrientation, 0);
}

TEST_F(OrientationTest, EachViewIsRefreshedAfterATurn) {
    Folder({kRed, kGreen, kBlue, kRed, kGreen});
    // The grid: laid out for the new width (five columns of 64).
    g.ViewMode = ViewGrid;
    Rotate("90");
    Send(WM_SIZE, 0, Point(320, 240));
    EXPECT_EQ(g.GridColumns, 5);
    EXPECT_EQ(g.GridCellSize, 64);
    EXPECT_EQ(g.PictureCount, 5);
    // The viewer: the picture fitted anew and found again by its path.
    Rotate("0");
    Send(WM_SIZE, 0, Point(240, 320));
    View(2);
    Rotate("90");
    Send(WM_SIZE, 0, Point(320, 240));
    EXPECT_EQ(g.ViewMode, ViewPicture);
    EXPECT_EQ(g.viewer.Index, 2);
    EXPECT_EQ(CurrentColour(), kBlue);
    EXPECT_EQ(g.layout.ViewerFitBoxWidth, 320);
    // The folder list is read again from its top.
    Rotate("0");
    g.ViewMode = ViewFolders;
    StringCchCopyW(g.ParentFolder, MAX_PATH, u"\\");
    g.ScrollOffset = -50;
    Send(WM_SIZE, 0, Point(240, 320));
    EXPECT_EQ(g.ScrollOffset, 0);
}

TEST_F(OrientationTest, TheViewerFindsItsPictureByPathAfterTheListChanged) {
    Folder({kRed, kGreen, kBlue});
    View(2);
    // A picture before it comes: its index moves, the viewer stays on it.
    ASSERT_TRUE(WritePhonePicture(phone.phone, "\\P\\a.png", SolidTestPicture(120, 90, kYellow),
                                  PictureFormat::Png));
    Rotate("90");
    Send(WM_SIZE, 0, Point(320, 240));
    EXPECT_EQ(g.ViewMode, ViewPicture);
    EXPECT_EQ(g.viewer.Index, 3);
    EXPECT_EQ(Str(g.viewer.Path), u"\\P\\p2.png");
    EXPECT_EQ(CurrentColour(), kBlue);
    EXPECT_EQ(PreviousColour(), kGreen);
    // Its file goes: the viewer gives way to the grid.
    std::filesystem::remove(Host(PicturePath(2)));
    Rotate("0");
    Send(WM_SIZE, 0, Point(240, 320));
    EXPECT_EQ(g.ViewMode, ViewGrid);
    EXPECT_EQ(g.PictureCount, 3);
}

TEST_F(OrientationTest, TheViewersKeysAndSwipes) {
    Folder({kRed, kGreen, kBlue});
    View(1);
    // Up and down start the zoom; in the zoom Return leaves and another key steps.
    Send(WM_KEYDOWN, VK_UP_KEY);
    EXPECT_EQ(g.ViewMode, ViewZoom);
    LONG width = g.viewer.ZoomWidth;
    Send(WM_KEYDOWN, VK_UP_KEY);
    EXPECT_GT(g.viewer.ZoomWidth, width);
    Send(WM_KEYDOWN, VK_RETURN_KEY);
    EXPECT_EQ(g.ViewMode, ViewPicture);
    Send(WM_KEYDOWN, VK_DOWN_KEY);
    EXPECT_EQ(g.ViewMode, ViewZoom);
    EXPECT_LT(g.viewer.ZoomWidth, CurrentSlot().width);
    // In the zoom an arrow moves and leaves it.
    Send(WM_KEYDOWN, VK_RIGHT_KEY);
    EXPECT_EQ(g.ViewMode, ViewPicture);
    EXPECT_EQ(g.viewer.Index, 2);
    Send(WM_KEYUP, VK_RIGHT_KEY);
    Send(WM_KEYDOWN, VK_LEFT_KEY);
    EXPECT_EQ(g.viewer.Index, 1);
    Send(WM_KEYUP, VK_LEFT_KEY);
    // Swipes of more than 90 pixels: left and right move, down and up turn (pressed in the
    // right third: right and left); horizontal wins.
    struct Case {
        LONG dx, dy;
        LONG index;
        BYTE quadrant;
    } cases[] = {{-91, 0, 2, 0}, {91, 0, 0, 0},  {-90, 0, 1, 0},
                 {0, 91, 1, 1},  {0, -91, 1, 4}, {-91, 95, 2, 0}};
    for (const Case& c : cases) {
        g.RotationQuadrant = 0;
        LayoutBrowserScreen();
        View(1);
        Send(WM_LBUTTONDOWN, 0, Point(200, 160));
        Send(WM_MOUSEMOVE, 0, Point(200 + c.dx, 160 + c.dy));
        Send(WM_LBUTTONUP, 0, Point(200 + c.dx, 160 + c.dy));
        EXPECT_EQ(g.viewer.Index, c.index) << c.dx << "," << c.dy;
        EXPECT_EQ(g.RotationQuadrant, c.quadrant) << c.dx << "," << c.dy;
    }
}

TEST_F(OrientationTest, TheCapturedFolderListIsUprightInATurnedScreen) {
    // The list captured on a screen turned a quarter is the list as drawn on an upright
    // screen of the same size: it slides in the right way round.
    std::vector<WORD> upright;
    for (BYTE turn : {0, 1}) {
        MakeTestDisplay(g.display, turn ? 240 : 320, turn ? 320 : 240, turn);
        g.ScreenOrientation = g.LayoutOrientation = turn;
        g.ScreenWidth = 320;
        g.ScreenHeight = 240;
        LayoutBrowserScreen();
        LayoutThumbnailGrid();
        g.ViewMode = ViewFolders;
        StringCchCopyW(g.ParentFolder, MAX_PATH, u"\\");
        g.lists.RingStart = -1;
        ScanSubFolders();
        g.ScrollOffset = 0;
        Image list;
        DrawFolderListImage(list);
        ASSERT_EQ(list.width, 320) << (int)turn;
        ASSERT_EQ(list.height, 240) << (int)turn;
        std::vector<WORD> pixels(list.pixels, list.pixels + 320 * 240);
        if (turn == 0)
            upright = pixels;
        else
            EXPECT_TRUE(pixels == upright) << "the turned capture differs from the upright list";
    }
    EXPECT_NE(std::count(upright.begin(), upright.end(), (WORD)0xFFFF), 320 * 240)
        << "something was drawn";
}

} // namespace
