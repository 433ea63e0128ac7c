// Keys, the fling rule, the kinetic steps, the spring-back and the list scroll.
#include "browser_fixture.h"

#include "common/scale.h"

namespace {

class InputTest : public BrowserTest {
  protected:
    void SetUp() override {
        BrowserTest::SetUp();
        Open(480, 320, false);
        g.StartPending = 0;
        // The rules count milliseconds: the phone's clock stands still unless a case moves it.
        ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "freeze"}), 0);
    }
    void Advance(int ms) {
        ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "advance", std::to_string(ms)}), 0);
    }
    LONG s(LONG n) { return ScaleForDpi(n); }
    LPARAM Point(LONG x, LONG y) { return (LPARAM)((y << 16) | (x & 0xFFFF)); }
    // The kinetic steps until the movement ends.
    std::vector<LONG> Steps(int max = 100) {
        std::vector<LONG> steps;
        for (int i = 0; i < max && g.KineticDistY != 0; i++) {
            LONG before = g.ScrollOffset;
            BrowserKineticStep();
            if (g.ScrollOffset != before || g.KineticDistY != 0)
                steps.push_back(before - g.ScrollOffset);
        }
        return steps;
    }
};

TEST_F(InputTest, TheFlingRule) {
    struct Case {
        double speed, prev;
        DWORD since_move;
        bool flings;
    };
    const Case cases[] = {
        {60, 0, 0, true},    {0, 60, 0, true},       {59.9, 59.9, 0, false},
        {500, 0, 150, true}, {500, 500, 151, false},
    };
    for (const Case& c : cases) {
        g.Overscroll = 0;
        g.KineticDistY = 100;
        g.KineticTimeY = 250;
        g.LastMoveTick = GetTickCount() - c.since_move;
        FlingTest(c.speed, c.prev, g.KineticDistY, g.KineticTimeY, true);
        EXPECT_EQ(g.KineticDistY != 0, c.flings) << c.speed << " " << c.prev;
        EXPECT_EQ(g.KineticTimeY != 0, c.flings) << c.speed << " " << c.prev;
    }
}

TEST_F(InputTest, MovesMeasureFromThePressAndSameMillisecondMovesHaveNoSpeed) {
    g.ViewMode = ViewGrid;
    g.ScrollLimit = -1000;
    Send(WM_LBUTTONDOWN, 0, Point(100, 200));
    EXPECT_EQ(g.PrevPenX, 100);
    EXPECT_EQ(g.PrevPenY, 200);
    EXPECT_EQ(g.LastMoveTick, g.PressTick);
    g.PenDown = 1; // as the grid's press handler does
    Advance(10);
    Send(WM_MOUSEMOVE, 0, Point(100, 150));
    EXPECT_EQ(g.LastMoveInterval, 10);
    EXPECT_DOUBLE_EQ(g.SpeedY, 5000.0);
    EXPECT_EQ(g.ScrollOffset, -50);
    EXPECT_EQ(g.KineticDistY, 50);
    // A move in the millisecond of the one before has no speed.
    Send(WM_MOUSEMOVE, 0, Point(100, 140));
    EXPECT_EQ(g.SpeedY, 0);
    EXPECT_DOUBLE_EQ(g.PrevSpeedY, 5000.0);
}

TEST_F(InputTest, AFlingDecaysStepByStep) {
    g.ViewMode = ViewGrid;
    g.ScrollLimit = -100000;
    g.KineticDistY = 100;
    g.KineticTimeY = 250;
    std::vector<LONG> steps = Steps();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], 80);
    EXPECT_EQ(steps[1], 68);
    EXPECT_EQ(steps[2], 57);
    EXPECT_EQ(g.KineticDistY, 0);
    EXPECT_EQ(g.KineticTimeY, 0u);
}

TEST_F(InputTest, PulledPastTheTopSpringsBack) {
    g.ViewMode = ViewGrid;
    g.ScrollLimit = -1000;
    g.ScrollOffset = 40;
    g.Overscroll = 1;
    FlingTest(0, 0, g.KineticDistY, g.KineticTimeY, true);
    EXPECT_EQ(g.KineticTimeY, 280u);
    std::vector<LONG> steps = Steps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0], 28);
    EXPECT_EQ(g.ScrollOffset, 0);
    EXPECT_EQ(g.Overscroll, 0);
}

TEST_F(InputTest, AnOvershootOfAScreenOrMoreEndsAtTheEdge) {
    g.ViewMode = ViewGrid;
    g.ScrollLimit = -1000;
    for (LONG over : {g.ScreenHeight, 2 * g.ScreenHeight}) {
        for (int side = 0; side < 2; side++) {
            g.ScrollOffset = side ? over : g.ScrollLimit - over;
            g.Overscroll = 1;
            g.KineticDistY = 0;
            FlingTest(0, 0, g.KineticDistY, g.KineticTimeY, true);
            EXPECT_GE(g.KineticTimeY, 1u);
            Steps();
            EXPECT_EQ(g.ScrollOffset, side ? 0 : g.ScrollLimit) << over;
            EXPECT_EQ(g.Overscroll, 0);
        }
    }
}

TEST_F(InputTest, GridArrowKeys) {
    g.ViewMode = ViewGrid;
    g.ScrollLimit = -2 * s(34);
    Send(WM_KEYDOWN, VK_UP_KEY);
    EXPECT_EQ(g.ScrollOffset, 0); // nothing above the top
    for (int i = 0; i < 4; i++)
        Send(WM_KEYDOWN, VK_DOWN_KEY);
    // Two steps to the end, one past it, then no more.
    EXPECT_EQ(g.ScrollOffset, -3 * s(34));
    EXPECT_EQ(g.Overscroll, 1);
    Send(WM_KEYUP, VK_DOWN_KEY);
    EXPECT_EQ(g.KeyScrolling, 0);
    Steps();
    EXPECT_EQ(g.ScrollOffset, g.ScrollLimit);
    Send(WM_KEYDOWN, VK_UP_KEY);
    EXPECT_EQ(g.ScrollOffset, g.ScrollLimit + s(34));

    // After a choice the keys rest until the next request.
    RequestClose();
    Send(WM_KEYDOWN, VK_UP_KEY);
    EXPECT_EQ(g.ScrollOffset, g.ScrollLimit + s(34));
    KillTimer(g.BrowserWindow, BrowserTimerClose);
    Send(WM_BrowseMode, RequestWallpaper);
    g.ViewMode = ViewGrid;
    g.ScrollLimit = -2 * s(34);
    g.ScrollOffset = -s(34);
    Send(WM_KEYDOWN, VK_UP_KEY);
    EXPECT_EQ(g.ScrollOffset, 0);
}

TEST_F(InputTest, CloseKeysCloseFromEveryView) {
    for (UINT key : {0x5Bu, 0x5Cu, 0x72u, 0x73u}) {
        for (BYTE view : {ViewFolders, ViewGrid, ViewPicture, ViewZoom, ViewFiles}) {
            for (BYTE menu : {0, 1}) {
                g.ViewMode = view;
                g.MenuOpen = menu;
                g.CloseRequested = 0;
                g.PenDown = 1;
                Send(WM_KEYDOWN, key);
                EXPECT_EQ(g.CloseRequested, 1) << key << " " << (int)view;
                EXPECT_EQ(g.PenDown, 0);
                KillTimer(g.BrowserWindow, BrowserTimerClose);
            }
        }
    }
}

TEST_F(InputTest, KeyUpEndsKeyScrollingAndTheHeldKey) {
    // The key bounces the (empty) viewer, which sleeps on the phone's clock.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "run"}), 0);
    g.ViewMode = ViewPicture;
    Send(WM_KEYDOWN, VK_LEFT_KEY);
    EXPECT_NE(g.KeyHoldTick, 0u);
    EXPECT_EQ(g.BarsShown, 0);
    Send(WM_KEYUP, VK_LEFT_KEY);
    EXPECT_EQ(g.KeyHoldTick, 0u);
    g.ViewMode = ViewGrid;
    g.KeyScrolling = 1;
    g.PenDown = 1;
    Send(WM_KEYUP, VK_DOWN_KEY);
    EXPECT_EQ(g.KeyScrolling, 0);
    EXPECT_EQ(g.PenDown, 0);
}

TEST_F(InputTest, ReleasesGoToTheirView) {
    // A file request's press goes to the file list: its header-band press marks nothing
    // of the grid.
    g.layout.BottomBarTop = 250;
    g.ViewMode = ViewFiles;
    g.FileListMode = 1;
    Send(WM_LBUTTONDOWN, 0, Point(5, 260));
    EXPECT_EQ(g.press.Back, 1);
    Send(WM_LBUTTONUP, 0, Point(200, 100));
    EXPECT_EQ(g.press.Back, 0);
    g.ViewMode = ViewGrid;
    // A double tap between the bars leaves the zoom.
    g.FileListMode = 0;
    g.ViewMode = ViewZoom;
    g.layout.BottomBarTop = 250;
    Send(WM_LBUTTONUP, 0, Point(100, 150));
    Advance(299);
    Send(WM_LBUTTONUP, 0, Point(103, 152));
    EXPECT_EQ(g.ViewMode, ViewPicture);
    // Too late, or too far: a tap, not a double tap.
    g.ViewMode = ViewZoom;
    Advance(300);
    Send(WM_LBUTTONUP, 0, Point(103, 152));
    Send(WM_LBUTTONUP, 0, Point(103 + s(10), 152));
    EXPECT_EQ(g.ViewMode, ViewZoom);
}

} // namespace
