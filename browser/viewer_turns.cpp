// Quarter turns of the viewed picture: the animated turn of a slot, the turn chosen by a
// vertical swipe, and the turns the G-sensor's reports ask for.
#include "browser/viewer.h"

#include "browser/bars_menu.h"
#include "browser/browser_globals.h"
#include "browser/browser_shell.h"
#include "browser/browser_steps.h"
#include "browser/image_ops.h"
#include "browser/status_bar.h"

#include "common/display.h"
#include "common/draw.h"
#include "common/image_load.h"
#include "kernel/thread.h"
#include "time/time.h"

namespace {

// Turns the picture in memory, leaving its file alone, and keeps the turn in RotationQuadrant so
// that pictures loaded later get it too. Swipes and sensor reports both end in a slot turn: two
// slanted frames, the exact quarter, then the bookkeeping for the fit box and the neighbours. In
// the zoom, sensor reports go to the zoom's own turns instead.
constexpr DWORD TURN_FRAME_MS = 10;

// Pictures are fitted before they are turned, so every quarter exchanges the box's sides; two
// quarters restore it.
void SwapFitBox() {
    BrowserLayout& l = g_browser.layout;
    LONG w = l.ViewerFitBoxWidth;
    l.ViewerFitBoxWidth = l.ViewerFitBoxHeight;
    l.ViewerFitBoxHeight = w;
}

void AfterTurn(BYTE turn) {
    BrowserGlobals& g = g_browser;
    g.RotationQuadrant = turn;
    SwapFitBox();
    g.viewer.NeighboursStale = 1;
    g.BarsShown = g.StatusBarShown = 0;
}

// Both frames are made from the unturned slot, not from each other, so no loss builds up. A frame
// that cannot be made is skipped and the quarter still follows. ZoomSource's earlier content is
// lost.
void AnimateTurn(BYTE slot, int first, int second, BYTE quarter) {
    BrowserGlobals& g = g_browser;
    Image& image = g.images.ViewerSlots[slot % VIEWER_SLOTS];
    if (RotateImageByAngle(g.images.ZoomSource, image, first, 0)) DrawRotationFrame();
    if (RotateImageByAngle(g.images.ZoomSource, image, second, 0)) DrawRotationFrame();
    RotateImageInPlace(image, quarter);
}

// Reloaded when the turned slot no longer fits the screen, or when a picture that filled
// it now is smaller than it both ways (it may be shown larger).
void TurnByPress(bool right_turns_right) {
    BrowserGlobals& g = g_browser;
    Image& slot = CurrentSlot();
    // Taken before the turn for the comparison after it. On a 480 by 800 screen, a 480 by 320
    // picture turns into 320 by 480, which is now inside; decoding a large photo again lets it
    // fill 480 by 720.
    bool fitted = FitsInside(slot);
    LONG x = g.lists.PressPointX;
    bool turned = true;
    if (x > g.layout.RotateRightEdge) {
        if (right_turns_right)
            RotateSlotRight(g.ViewerCurrent);
        else
            RotateSlotLeft(g.ViewerCurrent);
    } else if (x < g.layout.RotateLeftEdge) {
        if (right_turns_right)
            RotateSlotLeft(g.ViewerCurrent);
        else
            RotateSlotRight(g.ViewerCurrent);
    } else {
        turned = false;
    }
    if (turned) {
        bool too_big = slot.width > g.ScreenWidth || slot.height > g.ScreenHeight;
        if (too_big || (!fitted && FitsInside(slot)))
            ReloadViewerSlot(g.ViewerCurrent, g.RotationQuadrant, g.viewer.Path);
    }
    g.PenDown = 0;
    g.KineticDistX = g.KineticDistY = 0;
    g.KineticTimeX = g.KineticTimeY = 0;
}

} // namespace

// A sum of 3 is not a turn code and becomes 4, while 5 wraps to 0.
BYTE NextQuarterRight(BYTE turn) {
    int next = turn + 1;
    if (next == 3) next = 4;
    if (next > 4) next = 0;
    return (BYTE)next;
}

BYTE NextQuarterLeft(BYTE turn) {
    // Computed as an int, so 0 gives -1, which becomes 4. From 4 the result 3 is skipped to 2,
    // which makes this the inverse of NextQuarterRight.
    int next = turn - 1;
    if (next == 3) next = 2;
    if (next < 0) next = 4;
    return (BYTE)next;
}

void DrawRotationFrame() {
    BrowserGlobals& g = g_browser;
    const Image& frame = g.images.ZoomSource;
    SIZE size = GetImageSize(frame);
    BeginFrame(g.display);
    ClearBackBuffer(g.display, 0);
    // A slanted frame larger than the screen gets a negative origin and so loses the same amount
    // on both sides.
    DrawImageRect(frame, g.display, (g.ScreenWidth - size.cx) / 2, (g.ScreenHeight - size.cy) / 2,
                  0, 0, 0, 0, BlitSrcCopy, 32);
    DrawBrowserStatusBar();
    DrawBarsAndMenu();
    EndFrame(g.display);
    PresentFrame(g.display);
    Sleep(TURN_FRAME_MS);
}

void RotateSlotRight(BYTE slot) {
    AnimateTurn(slot, 30, 60, 1);
    AfterTurn(NextQuarterRight(g_browser.RotationQuadrant));
}

void RotateSlotLeft(BYTE slot) {
    // 330 and 300 degrees are 30 and 60 to the left, and code 4 is the quarter left that completes
    // them.
    AnimateTurn(slot, 330, 300, 4);
    AfterTurn(NextQuarterLeft(g_browser.RotationQuadrant));
}

void RotateByDrag() {
    TurnByPress(true);
}

void RotateByDragReverse() {
    TurnByPress(false);
}

int GSensorTurn(BYTE last, BYTE now) {
    struct Pair {
        BYTE last, now;
        int turn;
    };
    // The order 0, 2, 1, 3, 0 turns right at each step, and the reverse turns left. Opposite
    // positions, 0 with 1 and 2 with 3, are absent and give 0, as does an unchanged one.
    static const Pair pairs[] = {{0, 2, 1},  {0, 3, -1}, {1, 2, -1}, {1, 3, 1},
                                 {2, 0, -1}, {2, 1, 1},  {3, 0, 1},  {3, 1, -1}};
    for (const Pair& p : pairs)
        if (p.last == last && p.now == now) return p.turn;
    return 0;
}

void OnGSensorChange(WPARAM code) {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    DebugLog(u"GSensor %0x %d", (unsigned)code, (int)g.ViewMode);
    // The last orientation is left alone, so the first report after the menu closes is compared
    // with the one from before it opened.
    if (g.MenuOpen) return;
    if (code == 0) {
        v.LastGSensorOrientation = 255;
        return;
    }
    BYTE now = (BYTE)(code & 0xF);
    // 255 means no orientation is known: the first report from 0 to 3 becomes the base and turns
    // nothing.
    if (v.LastGSensorOrientation == 255) {
        if (now < 4) v.LastGSensorOrientation = now;
        return;
    }
    // A press point of 0 makes RotateByDrag turn left and RotateByDragReverse right.
    g.lists.PressPointX = 0;
    int turn = GSensorTurn(v.LastGSensorOrientation, now);
    if (turn && g.ViewMode == ViewPicture) {
        if (turn > 0)
            RotateByDragReverse();
        else
            RotateByDrag();
    } else if (turn && g.ViewMode == ViewZoom) {
        if (turn > 0)
            RotateZoomRight();
        else
            RotateZoomLeft();
    }
    // Stored in every view mode and also after a half turn, so 0, 1, 3 turns nothing at first and
    // then right. Values of 4 and above keep the last known orientation.
    if (now < 4) v.LastGSensorOrientation = now;
}
