// The zoom: the picture decoded once at twice its fitted size, stretched step by step around
// the screen's centre, panned within its limits and turned together with its slot.
#include "browser/viewer.h"

#include "browser/browser_globals.h"
#include "browser/browser_shell.h"
#include "browser/browser_steps.h"
#include "browser/image_ops.h"

#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/scale.h"
#include "time/time.h"
#include "window/cursor.h"

namespace {

// Runs the zoom on two shared images: ZoomSource keeps the picture at its largest size, and
// ZoomBuffer holds it at the current ZoomWidth and ZoomHeight. StartZoom has to succeed first, as
// it fills both and enters ViewZoom; StepZoom then changes size and pan together and refills the
// buffer from the source, and LeaveZoom gives the source up. PanX and PanY are the screen position
// of the buffer's top left corner, so they go negative once it lies off the screen.
constexpr DWORD ZOOM_REPEAT_MS = 200;

// Turns 1 and 4 are the ones that exchange width and height.
bool IsQuarter(BYTE turn) {
    return turn == 1 || turn == 4;
}

void ResetZoomImages() {
    BrowserGlobals& g = g_browser;
    ResetImage(g.images.ZoomSource, FALSE);
    ResetImage(g.images.ZoomBuffer, FALSE);
}

// Each axis: a buffer smaller than the screen is centred, a larger one kept in [d, 0].
void ClampAxis(LONG screen, LONG size, LONG& pan, LONG& pan_min) {
    // Screen 480 and size 400 give d = 80 and a fixed pan of 40; size 1000 gives d = -520 and a
    // pan from -520 to 0. With a single spare pixel d >> 1 is 0, so the lower branch runs and its
    // last test brings the pan to 0.
    LONG d = screen - size;
    if ((d >> 1) > 0) {
        pan_min = pan = d >> 1;
        return;
    }
    pan_min = d;
    if (pan < d) pan = d;
    if (pan > 0) pan = 0;
}

void ZoomMarks() {
    BrowserGlobals& g = g_browser;
    SIZE size = GetImageSize(g.images.ZoomBuffer);
    LONG W = g.ScreenWidth, H = g.ScreenHeight;
    // The mark is to the screen as the screen is to the picture: 480 * 480 / 960 = 240. Zero means
    // that the axis fits.
    g.ZoomMarkLengthX = size.cx > W ? W * W / size.cx : 0;
    g.ScrollMarkLength = size.cy > H ? H * H / size.cy : 0;
}

// Sets the same limits as ClampZoomPan but leaves the pan alone, for callers that have just placed
// it around the centre.
void PanLimitsOnly() {
    BrowserGlobals& g = g_browser;
    SIZE size = GetImageSize(g.images.ZoomBuffer);
    LONG dx = g.ScreenWidth - size.cx, dy = g.ScreenHeight - size.cy;
    g.PanMinX = (dx >> 1) > 0 ? dx >> 1 : dx;
    g.PanMinY = (dy >> 1) > 0 ? dy >> 1 : dy;
}

void TurnZoom(bool right) {
    BrowserGlobals& g = g_browser;
    Image& slot = CurrentSlot();
    // Taken before the turn, because RotateAllRight and RotateAllLeft change the images and the
    // fit box.
    bool fitted = FitsInside(slot);
    SIZE before = GetImageSize(g.images.ZoomBuffer);
    // The picture's point under the screen's centre, which stays there.
    LONG cx = g.ScreenWidth / 2 - g.PanX, cy = g.ScreenHeight / 2 - g.PanY;
    if (right)
        RotateAllRight(g.ViewerCurrent);
    else
        RotateAllLeft(g.ViewerCurrent);
    bool too_big = slot.width > g.ScreenWidth || slot.height > g.ScreenHeight;
    if ((!fitted && FitsInside(slot)) || too_big)
        LoadSlotTurned(g.ViewerCurrent, g.RotationQuadrant, g.viewer.Path);
    // A right turn takes point (x, y) to (height - 1 - y, x), a left turn to (y, width - 1 - x).
    // On a 480 x 800 screen, a 1000 x 600 buffer panned to (-260, 100) has (500, 300) at the
    // centre; turned right that is (299, 500), so the pan becomes (-59, -100).
    LONG nx = right ? before.cy - 1 - cy : cy;
    LONG ny = right ? cx : before.cx - 1 - cx;
    g.PanX = g.ScreenWidth / 2 - nx;
    g.PanY = g.ScreenHeight / 2 - ny;
    ClampZoomPan();
    ZoomMarks();
}

// The images, the quadrant and the fit box must change together, or later loads and crops would
// use another orientation than the one on screen.
void TurnAll(BYTE slot, BYTE quarter, BYTE next) {
    BrowserGlobals& g = g_browser;
    RotateImageInPlace(g.images.ViewerSlots[slot % VIEWER_SLOTS], quarter);
    RotateImageInPlace(g.images.ZoomBuffer, quarter);
    RotateImageInPlace(g.images.ZoomSource, quarter);
    g.RotationQuadrant = next;
    LONG w = g.layout.ViewerFitBoxWidth;
    g.layout.ViewerFitBoxWidth = g.layout.ViewerFitBoxHeight;
    g.layout.ViewerFitBoxHeight = w;
    g.viewer.NeighboursStale = 1;
    g.BarsShown = g.StatusBarShown = 0;
}

} // namespace

void ClampZoomPan() {
    BrowserGlobals& g = g_browser;
    SIZE size = GetImageSize(g.images.ZoomBuffer);
    ClampAxis(g.ScreenWidth, size.cx, g.PanX, g.PanMinX);
    ClampAxis(g.ScreenHeight, size.cy, g.PanY, g.PanMinY);
}

void StartZoom(UINT key) {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    DebugLog(u"Start Zoom");
    SetCursor(LoadCursorW(0, IDC_WAIT));
    Image& slot = CurrentSlot();
    v.ZoomBaseWidth = slot.width;
    v.ZoomBaseHeight = slot.height;
    ResetImage(g.images.ZoomBuffer, TRUE);
    ResetImage(g.images.ZoomSource, TRUE);
    v.ZoomMaxWidth = v.ZoomBaseWidth * g.ZoomFactor;
    v.ZoomMaxHeight = v.ZoomBaseHeight * g.ZoomFactor;
    DebugLog(u"Zoom %d mw=%d, mh=%d", (int)GetTickCount(), (int)v.ZoomMaxWidth,
             (int)v.ZoomMaxHeight);
    LONG dw = v.ZoomMaxWidth, dh = v.ZoomMaxHeight;
    // The decode comes before the turn, so a quarter turn asks for swapped sides: for a 960 x 600
    // maximum it decodes 600 x 960, which RotateImageInPlace then turns.
    if (IsQuarter(g.RotationQuadrant)) {
        dw = v.ZoomMaxHeight;
        dh = v.ZoomMaxWidth;
    }
    BOOL decoded = CreateBitmapFromKeptImage(g.images.ZoomSource, g.display, slot, dw, dh);
    SetCursor(0);
    if (!decoded) {
        ResetZoomImages();
        DebugLog(u"Zoom Failed 1");
        return;
    }
    if (!CopyKeptBitmapRect(g.images.ZoomSource, g.display, 0, 0, dw, dh)) {
        ResetZoomImages();
        DebugLog(u"Zoom Failed 2");
        return;
    }
    if (g.RotationQuadrant) RotateImageInPlace(g.images.ZoomSource, g.RotationQuadrant);
    if (!ReserveImageLike(g.images.ZoomBuffer, g.images.ZoomSource)) {
        ResetZoomImages();
        DebugLog(u"Zoom Failed");
        return;
    }
    // The first step is a 32nd of each side, rounded down to even: 480 gives 15, then 14. A side
    // under 64 gives 0.
    LONG s = (v.ZoomBaseWidth >> 5) & ~1, t = (v.ZoomBaseHeight >> 5) & ~1;
    if (key == 0x26) {
        v.ZoomWidth = v.ZoomBaseWidth + s;
        v.ZoomHeight = v.ZoomBaseHeight + t;
    } else {
        v.ZoomWidth = v.ZoomBaseWidth - s;
        v.ZoomHeight = v.ZoomBaseHeight - t;
    }
    g.ViewMode = ViewZoom;
    g.ScrollMarkAlpha = 0;
    ResizeImage(g.images.ZoomBuffer, g.display, g.images.ZoomSource, v.ZoomWidth, v.ZoomHeight);
    SIZE size = GetImageSize(g.images.ZoomBuffer);
    g.PanX = (g.ScreenWidth - size.cx) >> 1;
    g.PanY = (g.ScreenHeight - size.cy) >> 1;
    PanLimitsOnly();
    ZoomMarks();
    DebugLog(u"Zoom buffered");
    DebugLog(u"Zoom %d", (int)GetTickCount());
}

void StepZoom(UINT key) {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    if (key == 0x26) {
        if (v.ZoomWidth == v.ZoomMaxWidth) return;
        if (v.ZoomWidth < v.ZoomMaxWidth) {
            LONG d = v.ZoomWidth >> 5;
            // Half of the growth goes to each side, which holds the centre still: width 640 gives
            // d = 20, a new width of 680 and a pan 20 lower.
            g.PanX -= d;
            v.ZoomWidth += 2 * d;
            // The height follows from the base proportions instead of its own steps, so rounding
            // does not build up: 300 * 680 / 480 = 425.
            LONG height = v.ZoomBaseWidth ? v.ZoomBaseHeight * v.ZoomWidth / v.ZoomBaseWidth : 0;
            g.PanY -= (height - v.ZoomHeight) >> 1;
            v.ZoomHeight = height;
        }
        if (v.ZoomWidth >= v.ZoomMaxWidth) {
            // Takes back half of any overshoot. With a maximum of 960, width 950 steps to 1008 and
            // the pan by -29; (960 - 1008) >> 1 = -24 then leaves -5, half of the real growth.
            g.PanY -= (v.ZoomMaxHeight - v.ZoomHeight) >> 1;
            g.PanX -= (v.ZoomMaxWidth - v.ZoomWidth) >> 1;
            // Set to the exact maximum, since the test at the top and CropView both compare for
            // equality.
            v.ZoomWidth = v.ZoomMaxWidth;
            v.ZoomHeight = v.ZoomMaxHeight;
            CropImage(g.images.ZoomBuffer, g.images.ZoomSource, 0, 0, 0, 0, 0);
        } else {
            ResizeImage(g.images.ZoomBuffer, g.display, g.images.ZoomSource, v.ZoomWidth,
                        v.ZoomHeight);
        }
        PanLimitsOnly();
    } else if (key == 0x28) {
        // The second test lets a picture whose base is below the floor still shrink back from a
        // larger zoom.
        if (v.ZoomWidth > ScaleForDpi(119) || v.ZoomWidth > v.ZoomBaseWidth) {
            LONG d = v.ZoomWidth >> 5;
            v.ZoomWidth -= 2 * d;
            g.PanX += d;
            LONG height = v.ZoomBaseWidth ? v.ZoomBaseHeight * v.ZoomWidth / v.ZoomBaseWidth : 0;
            g.PanY += (v.ZoomHeight - height) >> 1;
            v.ZoomHeight = height;
            ResizeImage(g.images.ZoomBuffer, g.display, g.images.ZoomSource, v.ZoomWidth,
                        v.ZoomHeight);
        }
        // Shrinking can pull an edge into the screen, so here the pan itself is corrected too.
        ClampZoomPan();
    } else {
        return;
    }
    ZoomMarks();
    RedrawScreen();
}

void RepeatZoomButton() {
    BrowserGlobals& g = g_browser;
    if (!g.BarsShown || (g.ViewMode != ViewPicture && g.ViewMode != ViewZoom)) return;
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. Renewing PressTick below
    // spaces the repeats of a held button.
    if (now - g.PressTick <= ZOOM_REPEAT_MS) return;
    UINT key = 0;
    if (g.press.ZoomOut)
        key = 0x28;
    else if (g.press.ZoomIn)
        key = 0x26;
    if (!key) return;
    g.PressTick = now;
    if (g.ViewMode == ViewPicture)
        StartZoom(key);
    else
        StepZoom(key);
}

// ZoomBuffer is not reset here; the next StartZoom does that.
void LeaveZoom() {
    BrowserGlobals& g = g_browser;
    ResetImage(g.images.ZoomSource, FALSE);
    g.ViewMode = ViewPicture;
    g.viewer.ZoomWidth = g.viewer.ZoomHeight = 0;
}

void RotateAllRight(BYTE slot) {
    TurnAll(slot, 1, NextQuarterRight(g_browser.RotationQuadrant));
}

void RotateAllLeft(BYTE slot) {
    TurnAll(slot, 4, NextQuarterLeft(g_browser.RotationQuadrant));
}

void RotateZoomRight() {
    TurnZoom(true);
}

void RotateZoomLeft() {
    TurnZoom(false);
}

// Loads the slot again at the present quadrant and marks the neighbours stale, as a turn does.
void ReStretchScreen(BYTE slot) {
    BrowserGlobals& g = g_browser;
    DebugLog(u"ReStretch Screen %d(%d x %d)", (int)slot, (int)g.layout.ViewerFitBoxHeight,
             (int)g.layout.ViewerFitBoxWidth);
    LoadSlotTurned(slot, g.RotationQuadrant, g.viewer.Path);
    g.viewer.NeighboursStale = 1;
}
