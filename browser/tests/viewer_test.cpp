// The viewer's ring of slots, its moves and bounces, its turns by swipe and by the
// G-sensor, and the held arrow buttons.
#include "viewer_fixture.h"

namespace {

TEST_F(ViewerTest, OpeningLoadsTheRingAroundThePicture) {
    Folder({kRed, kGreen, kBlue});
    View(1);
    EXPECT_TRUE(RingIsWhole());
    EXPECT_EQ(CurrentColour(), kGreen);
    EXPECT_EQ(PreviousColour(), kRed);
    EXPECT_EQ(NextColour(), kBlue);
    EXPECT_EQ(g.BarsShown, 0);
    // At either end the missing neighbour is a black screen.
    View(0);
    // An empty slot would give 0x1234 as its centre colour. The screen's width together with
    // colour 0 shows that a real black image was made.
    EXPECT_EQ(GetImageSize(PreviousSlot()).cx, g.ScreenWidth);
    EXPECT_EQ(PreviousColour(), 0);
}

// A move passes the slots on by one place: the next becomes current and the current becomes
// previous. Only the slot that drops out is decoded again, for the picture beyond. Six pictures
// keep a real neighbour on both sides for all three moves.
TEST_F(ViewerTest, MovesTurnTheRingAndDecodeOnlyTheFarNeighbour) {
    const std::vector<WORD> colours = {kRed, kGreen, kBlue, kYellow, kRed, kGreen};
    Folder(colours);
    View(0);
    BYTE start[3] = {g.viewer.Previous, g.ViewerCurrent, g.viewer.Next};
    for (LONG i = 1; i <= 3; i++) {
        LONG loads = g.viewer.SlotLoads;
        ShowNextPicture(0, 0);
        EXPECT_TRUE(RingIsWhole());
        EXPECT_EQ(g.viewer.Index, i);
        EXPECT_EQ(CurrentColour(), colours[i]);
        EXPECT_EQ(NextColour(), colours[i + 1]);
        EXPECT_EQ(PreviousColour(), colours[i - 1]);
        EXPECT_EQ(g.viewer.SlotLoads - loads, 1) << "only the new far neighbour";
        EXPECT_EQ(Str(g.viewer.Path),
                  u"\\P\\p" + std::u16string(1, (char16_t)(u'0' + i)) + u".png");
    }
    // With three slots, three moves in one direction bring each slot number back to the role it
    // started in.
    EXPECT_EQ(g.viewer.Previous, start[0]);
    EXPECT_EQ(g.ViewerCurrent, start[1]);
    EXPECT_EQ(g.viewer.Next, start[2]);
    for (LONG i = 2; i >= 0; i--) {
        ShowPreviousPicture(1, 0);
        EXPECT_TRUE(RingIsWhole());
        EXPECT_EQ(g.viewer.Index, i);
        EXPECT_EQ(CurrentColour(), colours[i]);
    }
}

// A move past either end must leave the index, the slot roles and the load count alone. A folder
// of one picture is both ends at once, so it bounces both ways.
TEST_F(ViewerTest, TheEndsBounceAndChangeNothing) {
    struct Case {
        std::vector<WORD> colours;
        LONG at;
        bool next;
    } cases[] = {{{kRed, kGreen}, 0, false},
                 {{kRed, kGreen}, 1, true},
                 {{kBlue}, 0, true},
                 {{kBlue}, 0, false}};
    for (const Case& c : cases) {
        // Without this, p1 from a two-picture case would still be in the folder and the single
        // picture would have a neighbour.
        std::filesystem::remove_all(Host("\\P"));
        Folder(c.colours);
        View(c.at);
        BYTE ring[3] = {g.viewer.Previous, g.ViewerCurrent, g.viewer.Next};
        LONG loads = g.viewer.SlotLoads;
        if (c.next)
            ShowNextPicture(0, 0);
        else
            ShowPreviousPicture(0, 0);
        EXPECT_EQ(g.viewer.Index, c.at);
        EXPECT_EQ(g.viewer.SlotLoads, loads);
        EXPECT_EQ(g.viewer.Previous, ring[0]);
        EXPECT_EQ(g.ViewerCurrent, ring[1]);
        EXPECT_EQ(g.viewer.Next, ring[2]);
        EXPECT_EQ(CurrentColour(), c.colours[c.at]);
    }
}

TEST_F(ViewerTest, QuarterTurnsStepTheQuadrantAndSwapTheFitBox) {
    Folder({kRed, kGreen, kBlue});
    View(1);
    const LONG W = g.layout.ViewerFitBoxWidth, H = g.layout.ViewerFitBoxHeight;
    // The quadrant runs 0, 1, 2, 4 and back to 0, with no 3. Code that adds or subtracts one would
    // go wrong after 2, so a turn has to go through the step functions.
    const BYTE right[] = {1, 2, 4, 0};
    for (int i = 0; i < 4; i++) {
        RotateSlotRight(g.ViewerCurrent);
        EXPECT_EQ(g.RotationQuadrant, right[i]);
        // At 1 and 4 the picture lies on its side, so the fit box has width and height swapped; at
        // 0 and 2 it is as at the start.
        bool quarter = right[i] == 1 || right[i] == 4;
        EXPECT_EQ(g.layout.ViewerFitBoxWidth, quarter ? H : W);
        EXPECT_EQ(g.layout.ViewerFitBoxHeight, quarter ? W : H);
        // The neighbours were decoded for the box before the turn, so each turn marks them for
        // reloading.
        EXPECT_EQ(g.viewer.NeighboursStale, 1);
    }
    // Going left from 0 wraps to 4 and then skips to 2.
    RotateSlotLeft(g.ViewerCurrent);
    EXPECT_EQ(g.RotationQuadrant, 4);
    RotateSlotLeft(g.ViewerCurrent);
    EXPECT_EQ(g.RotationQuadrant, 2);
    EXPECT_EQ(NextQuarterLeft(1), 0);
    EXPECT_EQ(NextQuarterLeft(2), 1);
}

TEST_F(ViewerTest, ATurnedPictureIsReloadedOnceWhenItBecomesCurrent) {
    Folder({kRed, kGreen, kBlue});
    View(0);
    RotateSlotRight(g.ViewerCurrent);
    LONG loads = g.viewer.SlotLoads;
    ShowNextPicture(0, 0);
    // p2 is decoded as the new far neighbour, and p1 is decoded again because it was loaded before
    // the turn.
    EXPECT_EQ(g.viewer.SlotLoads - loads, 2) << "the far neighbour and the new current one";
    EXPECT_EQ(g.viewer.NeighboursStale, 0);
    // Turned: the 120 x 90 picture stands 90 wide.
    EXPECT_EQ(CurrentSlot().width, 90);
    loads = g.viewer.SlotLoads;
    ShowPreviousPicture(0, 0);
    // p0 was turned in its own slot while it was current, so it can be shown as it is. Before it
    // there is no picture to decode.
    EXPECT_EQ(g.viewer.SlotLoads - loads, 0);
}

TEST_F(ViewerTest, ASwipeTurnsByWhereThePressBegan) {
    Folder({kRed, kGreen});
    struct Case {
        LONG x;
        bool reverse;
        BYTE quadrant;
    } cases[] = {
        {239, false, 1}, {0, false, 4}, {120, false, 0}, // right third, left third, middle
        {239, true, 4},  {0, true, 1},  {120, true, 0},
    };
    for (const Case& c : cases) {
        g.RotationQuadrant = 0;
        // The quadrant was written directly, so the layout is worked out again before View decodes
        // the picture for it.
        LayoutBrowserScreen();
        View(0);
        g.lists.PressPointX = c.x;
        g.PenDown = 1;
        if (c.reverse)
            RotateByDragReverse();
        else
            RotateByDrag();
        EXPECT_EQ(g.RotationQuadrant, c.quadrant) << c.x << " " << c.reverse;
        // The press ends in all six cases, also in the middle third where nothing turns.
        EXPECT_EQ(g.PenDown, 0);
    }
}

TEST_F(ViewerTest, ATurnThatNoLongerFitsReloadsThePicture) {
    // Fitted 240 x 160, it fills the screen's width; turned it would stand 160 x 240, smaller
    // both ways, so it is decoded again into the turned box and stands the screen's height.
    ASSERT_TRUE(WritePhonePicture(phone.phone, "\\P\\w.png", SolidTestPicture(360, 240, kRed),
                                  PictureFormat::Png));
    Browse();
    View(0);
    ASSERT_EQ(CurrentSlot().width, 240);
    LONG loads = g.viewer.SlotLoads;
    g.lists.PressPointX = 239;
    RotateByDrag();
    EXPECT_EQ(g.viewer.SlotLoads - loads, 1);
    EXPECT_EQ(CurrentSlot().height, 320);
    // The turned picture is limited by the height of 320, which gives a width of about 320 x 240 /
    // 360 = 213.
    EXPECT_LT(CurrentSlot().width, 240);
}

// Orientations 0 and 1 are opposites, and so are 2 and 3. A change between opposites or to the
// same value turns nothing; the others turn by a quarter, and the way back turns the other way: 0
// to 2 gives 1, 2 to 0 gives 4.
TEST_F(ViewerTest, GSensorReportsTurnAgainstThePhone) {
    Folder({kRed, kGreen});
    struct Case {
        BYTE last, now, quadrant;
    } cases[] = {
        {0, 2, 1}, {0, 3, 4}, {1, 2, 4}, {1, 3, 1}, {2, 0, 4}, {2, 1, 1}, {3, 0, 1},
        {3, 1, 4}, {0, 0, 0}, {0, 1, 0}, {2, 3, 0}, {3, 2, 0}, {1, 0, 0},
    };
    for (const Case& c : cases) {
        g.RotationQuadrant = 0;
        LayoutBrowserScreen();
        View(0);
        g.viewer.LastGSensorOrientation = c.last;
        // The orientation is in the low bits. The 0x10 keeps a report of orientation 0 apart from
        // a plain 0, which means lying flat.
        OnGSensorChange(0x10 | c.now);
        EXPECT_EQ(g.RotationQuadrant, c.quadrant) << (int)c.last << " -> " << (int)c.now;
        // The report is stored even when nothing turned, so the next one is compared with the
        // latest position.
        EXPECT_EQ(g.viewer.LastGSensorOrientation, c.now);
    }
}

TEST_F(ViewerTest, GSensorForgettingStoringAndIgnoring) {
    Folder({kRed});
    View(0);
    BrowserViewer& v = g.viewer;
    // Lying flat forgets; the next report is only stored.
    v.LastGSensorOrientation = 0;
    OnGSensorChange(0);
    // 255 stands for no known orientation. Had the 0 been kept, the report of 2 that follows would
    // turn the picture to quadrant 1.
    EXPECT_EQ(v.LastGSensorOrientation, 255);
    OnGSensorChange(0x12);
    EXPECT_EQ(v.LastGSensorOrientation, 2);
    EXPECT_EQ(g.RotationQuadrant, 0);
    // Codes of 4 and more turn nothing and are not stored.
    OnGSensorChange(0x14);
    OnGSensorChange(0x1F);
    EXPECT_EQ(v.LastGSensorOrientation, 2);
    EXPECT_EQ(g.RotationQuadrant, 0);
    // With a menu open nothing happens, not even the store.
    g.MenuOpen = 1;
    // Going from 2 to 0 would turn the picture to quadrant 4 if the menu were closed.
    OnGSensorChange(0x10);
    EXPECT_EQ(v.LastGSensorOrientation, 2);
    EXPECT_EQ(g.RotationQuadrant, 0);
    g.MenuOpen = 0;
    // Outside the viewer a report is stored and turns nothing.
    g.ViewMode = ViewGrid;
    OnGSensorChange(0x10);
    EXPECT_EQ(v.LastGSensorOrientation, 0);
    EXPECT_EQ(g.RotationQuadrant, 0);
}

TEST_F(ViewerTest, AHeldArrowRepeatsEveryHalfSecondOnlyWithTheBars) {
    // With the clock stopped, the time since the press is exactly what the test advances, so 500
    // and 501 ms can be told apart.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "freeze"}), 0);
    Folder({kRed, kGreen, kBlue});
    View(0);
    g.press.Next = 1;
    g.BarsShown = 1;
    g.PressTick = GetTickCount();
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "advance", "500"}), 0);
    RepeatArrowButton();
    EXPECT_EQ(g.viewer.Index, 0) << "500 ms is not yet more than 500";
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "advance", "1"}), 0);
    // The slide sleeps on the phone's clock: it runs for the move.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "run"}), 0);
    RepeatArrowButton();
    EXPECT_EQ(g.viewer.Index, 1);
    EXPECT_EQ(g.BarsShown, 1) << "a held button keeps the bars";
    g.BarsShown = 0;
    // Two seconds is well past the delay and picture 2 is still ahead, so only the hidden bars can
    // hold the move back.
    g.PressTick = GetTickCount() - 2000;
    RepeatArrowButton();
    EXPECT_EQ(g.viewer.Index, 1);
}

TEST_F(ViewerTest, LeavingSlidesBackToTheGrid) {
    Folder({kRed, kGreen});
    View(1);
    // An arbitrary length that differs from a fresh value, to show that leaving restores the
    // grid's own scroll mark.
    g.lists.GridScrollMarkLength = 7;
    LeaveViewer();
    EXPECT_EQ(g.ViewMode, ViewGrid);
    EXPECT_EQ(g.BarsShown, 1);
    EXPECT_EQ(g.ScrollMarkLength, 7);
    // The turn survives leaving and reopening.
    g.RotationQuadrant = 1;
    LayoutBrowserScreen();
    View(0);
    EXPECT_EQ(CurrentSlot().width, 90);
}

} // namespace
