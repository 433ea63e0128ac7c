// The zoom's steps and limits, its pan, its turns, and its failures.
#include "viewer_fixture.h"

namespace {

class ZoomTest : public ViewerTest {
  protected:
    // A 480 x 360 picture: fitted 240 x 180 on the 240 x 320 screen.
    void Landscape(bool coordinates = false) {
        ASSERT_TRUE(WritePhonePicture(phone.phone, "\\P\\z.png",
                                      coordinates
                                          ? CoordinatePicture(480, 360)
                                          : QuadrantPicture(480, 360, kRed, kGreen, kBlue, kYellow),
                                      PictureFormat::Png));
        Browse();
        View(0);
        ASSERT_EQ(CurrentSlot().width, 240);
        ASSERT_EQ(CurrentSlot().height, 180);
    }
    // The size the zoom has reached, kept apart from the size of ZoomBuffer so that tests can
    // compare the two. It is 0 x 0 when no zoom is open.
    SIZE Zoom() { return {g.viewer.ZoomWidth, g.viewer.ZoomHeight}; }
};

TEST_F(ZoomTest, StepsInGrowBySixteenthsAndLandOnTwiceTheFit) {
    Landscape();
    StartZoom(VK_UP_KEY);
    ASSERT_EQ(g.ViewMode, ViewZoom);
    // The first step is a small one, from 240 to 246; the next goes to 260 x 195, which is again
    // exactly 4 to 3.
    EXPECT_EQ(Zoom().cx, 246);
    EXPECT_EQ(Zoom().cy, 184);
    EXPECT_EQ(GetImageSize(g.images.ZoomBuffer).cx, 246);
    // The pan is where the picture's top left corner lies on the screen. Here it is -3 across, cut
    // off on both sides, and 68 down, with an empty band above and below.
    EXPECT_EQ(g.PanX, (240 - 246) >> 1);
    EXPECT_EQ(g.PanY, (320 - 184) >> 1);
    StepZoom(VK_UP_KEY);
    EXPECT_EQ(Zoom().cx, 260);
    EXPECT_EQ(Zoom().cy, 195);
    // The count of 100 ends the loop if a step stops growing. The last step has to be cut to land
    // on 480, as the steps themselves need not hit it.
    for (int i = 0; i < 100 && Zoom().cx < 480; i++) {
        StepZoom(VK_UP_KEY);
        EXPECT_LE(Zoom().cx, 480);
    }
    EXPECT_EQ(Zoom().cx, 480);
    EXPECT_EQ(Zoom().cy, 360);
    EXPECT_EQ(GetImageSize(g.images.ZoomBuffer).cx, 480);
    // At the full size the buffer is the decoded picture itself: its quadrants exact.
    const Image& z = g.images.ZoomBuffer;
    EXPECT_EQ(z.pixels[10 * 480 + 10], kRed);
    EXPECT_EQ(z.pixels[350 * 480 + 470], kYellow);
    // One more step in changes nothing and draws nothing.
    LONG px = g.PanX, py = g.PanY;
    BeginFrame(g.display);
    ClearBackBuffer(g.display, 0x5A);
    // At 480 x 360 the picture covers the whole screen, so a redraw would overwrite this pixel.
    // The pixel keeping its filled value shows that the extra step drew nothing.
    WORD marker = LogicalPixel(g.display, 5, 5);
    StepZoom(VK_UP_KEY);
    EXPECT_EQ(Zoom().cx, 480);
    EXPECT_EQ(g.PanX, px);
    EXPECT_EQ(g.PanY, py);
    EXPECT_EQ(LogicalPixel(g.display, 5, 5), marker);
    // Other keys are ignored.
    StepZoom(VK_LEFT_KEY);
    EXPECT_EQ(Zoom().cx, 480);
}

TEST_F(ZoomTest, StepsOutStopBelowTheFitAndStayCentred) {
    Landscape();
    StartZoom(VK_DOWN_KEY);
    EXPECT_EQ(Zoom().cx, 234);
    LONG last = Zoom().cx;
    for (int i = 0; i < 100; i++) {
        StepZoom(VK_DOWN_KEY);
        // A width that no longer changes means the lower limit is reached.
        if (Zoom().cx == last) break;
        last = Zoom().cx;
    }
    // Just under half of the fitted width of 240.
    EXPECT_LE(Zoom().cx, 119);
    SIZE size = GetImageSize(g.images.ZoomBuffer);
    EXPECT_EQ(g.PanX, (240 - size.cx) >> 1);
    EXPECT_EQ(g.PanY, (320 - size.cy) >> 1);
    // A drag moves nothing while the picture is narrower than the screen.
    g.PenDown = 1;
    g.PrevPenX = 100;
    g.PrevPenY = 100;
    // The drag goes 60 right and 40 up. The picture is smaller than the screen both ways, so both
    // pans have to stay centred.
    BrowserPenMove(160, 60);
    EXPECT_EQ(g.PanX, (240 - size.cx) >> 1);
    EXPECT_EQ(g.PanY, (320 - size.cy) >> 1);
}

TEST_F(ZoomTest, APanStaysWithinTheLimits) {
    Landscape();
    StartZoom(VK_UP_KEY);
    for (int i = 0; i < 100 && Zoom().cx < 480; i++)
        StepZoom(VK_UP_KEY);
    // The lowest pan puts the picture's far edge on the screen's edge, and the highest, 0, its
    // near edge. The pan therefore runs from -240 to 0 across and from -40 to 0 down.
    EXPECT_EQ(g.PanMinX, 240 - 480);
    EXPECT_EQ(g.PanMinY, (320 - 360));
    g.PenDown = 1;
    g.PrevPenX = 100;
    g.PrevPenY = 100;
    BrowserPenMove(100 + 1000, 100 + 1000);
    EXPECT_EQ(g.PanX, 0);
    EXPECT_EQ(g.PanY, 0);
    BrowserPenMove(100 - 1000, 100 - 1000);
    EXPECT_EQ(g.PanX, -240);
    EXPECT_EQ(g.PanY, -40);
}

TEST_F(ZoomTest, ATurnInTheZoomTurnsEverythingAndKeepsTheCentre) {
    Landscape(true);
    StartZoom(VK_UP_KEY);
    for (int i = 0; i < 100 && Zoom().cx < 480; i++)
        StepZoom(VK_UP_KEY);
    // Off the centre, so that a mirrored pan would show.
    g.PanX = -100;
    g.PanY = -30;
    // The buffer pixel under the screen's centre: 120 + 100 = 220 across and 160 + 30 = 190 down.
    // It is read before the turn because the turn replaces the buffer.
    LONG cx = 120 - g.PanX, cy = 160 - g.PanY;
    WORD before = g.images.ZoomBuffer.pixels[cy * 480 + cx];
    WORD left_of = g.images.ZoomBuffer.pixels[cy * 480 + cx - 30];
    RotateZoomRight();
    EXPECT_EQ(g.RotationQuadrant, 1);
    SIZE size = GetImageSize(g.images.ZoomBuffer);
    EXPECT_EQ(size.cx, 360);
    EXPECT_EQ(size.cy, 480);
    EXPECT_EQ(GetImageSize(g.images.ZoomSource).cx, 360);
    EXPECT_EQ(CurrentSlot().height, 320) << "reloaded into the turned box";
    LONG nx = 120 - g.PanX, ny = 160 - g.PanY;
    EXPECT_EQ(g.images.ZoomBuffer.pixels[ny * size.cx + nx], before);
    // What lay left of the centre now lies above it.
    EXPECT_EQ(g.images.ZoomBuffer.pixels[(ny - 30) * size.cx + nx], left_of);
    // A right turn sends column x, row y of a picture 360 high to column 359 - y, row x. So 220,
    // 190 becomes 169, 220, and the pan becomes -49, -60.
    EXPECT_EQ(nx, 359 - cy);
    EXPECT_EQ(ny, cx);
    EXPECT_EQ(before, CoordinatePixel(cx, cy));
    // The turn back has to return exactly the same pan, with no rounding drift: 359 - 169 is 190
    // again.
    RotateZoomLeft();
    EXPECT_EQ(g.RotationQuadrant, 0);
    EXPECT_EQ(g.images.ZoomBuffer.pixels[cy * 480 + cx], before);
    EXPECT_EQ(120 - g.PanX, cx);
    EXPECT_EQ(160 - g.PanY, cy);
}

TEST_F(ZoomTest, AFailedDecodeLeavesTheViewer) {
    Landscape();
    // A slot without a kept decoder cannot be zoomed.
    ResetImage(CurrentSlot(), FALSE);
    CreateBlankImage(CurrentSlot(), g.display, 100, 100, 0, FALSE, 0);
    StartZoom(VK_UP_KEY);
    // The slot has pixels to show but nothing to decode from. The mode must not become ViewZoom,
    // and neither zoom image may be left half made.
    EXPECT_EQ(g.ViewMode, ViewPicture);
    EXPECT_EQ(g.images.ZoomSource.width, 0);
    EXPECT_EQ(g.images.ZoomBuffer.width, 0);
}

TEST_F(ZoomTest, LeavingKeepsTheBufferAndTheHeldButtonsRepeat) {
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "freeze"}), 0);
    Landscape();
    g.BarsShown = 1;
    g.press.ZoomIn = 1;
    g.PressTick = GetTickCount();
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "advance", "200"}), 0);
    RepeatZoomButton();
    // The repeat needs more than 200 ms, so exactly 200 does nothing and 201 acts.
    EXPECT_EQ(g.ViewMode, ViewPicture);
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "advance", "1"}), 0);
    RepeatZoomButton();
    // The first repeat opens the zoom from the viewer; the second, below, steps the open zoom on
    // to 260.
    EXPECT_EQ(g.ViewMode, ViewZoom);
    EXPECT_EQ(Zoom().cx, 246);
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "advance", "201"}), 0);
    RepeatZoomButton();
    EXPECT_EQ(Zoom().cx, 260);
    LeaveZoom();
    EXPECT_EQ(g.ViewMode, ViewPicture);
    EXPECT_EQ(Zoom().cx, 0);
    EXPECT_EQ(g.images.ZoomSource.width, 0);
    // Leaving clears the zoom size and the source but keeps the buffer's memory for the next zoom.
    EXPECT_GT(g.images.ZoomBuffer.pixel_capacity, 0u);
}

TEST_F(ZoomTest, TheWheelZoomsOnlyInTheViewer) {
    Landscape();
    struct Case {
        BYTE view;
        WPARAM step;
        LONG width;
    } cases[] = {{ViewPicture, 0x800, 246}, {ViewPicture, 0x900, 234}, {ViewPicture, 0x700, 0},
                 {ViewGrid, 0x800, 0},      {ViewFolders, 0x900, 0},   {ViewFiles, 0x800, 0}};
    for (const Case& c : cases) {
        LeaveZoom();
        // Set after LeaveZoom, which puts the mode back to ViewPicture and would undo it.
        g.ViewMode = c.view;
        Send(WM_NavWheel, c.step);
        EXPECT_EQ(Zoom().cx, c.width) << (int)c.view << " " << c.step;
    }
    // The last case left the mode at ViewFiles, where the wheel does nothing; this brings the
    // viewer back.
    LeaveZoom();
    Send(WM_NavWheel, 0x800);
    // If the low bits were compared too, 0x812 would match no step and the width would stay at
    // 246.
    Send(WM_NavWheel, 0x0800 | 0x12); // only the step bits count
    EXPECT_EQ(Zoom().cx, 260);
}

} // namespace
