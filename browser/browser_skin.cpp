// The layout table, the two periodic timers and the skin's small image functions.
#include "browser/browser_skin.h"

#include "browser/browser_globals.h"
#include "browser/browser_shell.h"
#include "browser/image_ops.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "window/message.h"

namespace {

// Turns the screen size and the sizes of the skin images into one table of positions,
// g_browser.layout, which drawing and hit-testing share. LayoutBrowserScreen fills it at start-up,
// after the images are loaded, and again after a turn, when it first exchanges the stored width
// and height. The other functions run the two periodic timers and build the title, the grid
// background and the captioned buttons.
LONG s(LONG n) {
    return ScaleForDpi(n);
}

bool IsQuarterTurn(BYTE orientation) {
    return orientation == 1 || orientation == 4;
}

template <typename T> void Swap(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
}

// A pan below its minimum is raised to it; a screen wider than the picture centres it.
void LimitPan(LONG screen, LONG zoom, LONG& pan, LONG& pan_min) {
    // The pan is the picture's offset on the screen: 480 on a screen of 240 gives a minimum of
    // -240, while 200 on 240 sets both pan and minimum to 20.
    LONG d = screen - zoom;
    if (d < 2)
        pan_min = d;
    else
        pan_min = pan = d / 2;
    if (pan < pan_min) pan = pan_min;
}

void LayoutZoom() {
    BrowserGlobals& g = g_browser;
    SIZE zoom = GetImageSize(g.images.ZoomBuffer);
    LONG W = g.ScreenWidth, H = g.ScreenHeight;
    LimitPan(W, zoom.cx, g.PanX, g.PanMinX);
    LimitPan(H, zoom.cy, g.PanY, g.PanMinY);
    // A screen 240 wide over a picture of 480 gives a mark of 240 * 240 / 480 = 120. The test also
    // keeps a zero size out of the division.
    g.ZoomMarkLengthX = W < zoom.cx ? W * W / zoom.cx : 0;
    g.ScrollMarkLength = H < zoom.cy ? H * H / zoom.cy : 0;
}

} // namespace

LONG ComputeMenuOpenTop() {
    BrowserGlobals& g = g_browser;
    // Room is kept for one row more than MenuRowCount: height 320, rows of 20 and a count of 4
    // give 320 - 15 - 24 * 5 = 185 at scale 1.
    return g.ScreenHeight - s(15) - (g.MenuRowHeight + s(4)) * (g.MenuRowCount + 1);
}

void LayoutBrowserScreen() {
    BrowserGlobals& g = g_browser;
    // Only a change between upright and quarter turn exchanges the sizes: 0 to 1 does, 1 to 4 does
    // not.
    if (g.ScreenOrientation != g.LayoutOrientation &&
        IsQuarterTurn(g.ScreenOrientation) != IsQuarterTurn(g.LayoutOrientation)) {
        Swap(g.ScreenWidth, g.ScreenHeight);
        Swap(g.PanX, g.PanY);
    }
    // Recorded so that another call without a new turn does not swap the sizes back.
    g.LayoutOrientation = g.ScreenOrientation;
    if (g.ViewMode == ViewZoom) LayoutZoom();

    BrowserLayout& l = g.layout;
    const LONG W = g.ScreenWidth, H = g.ScreenHeight;
    const LONG BW = g.ButtonWidth, BandH = g.HeaderBandHeight, SH = g.StatusBarHeight;
    const LONG t = H - s(50);
    l.ChoiceBarTop = t;
    g.MenuRestTop = t;
    if (!g.MenuOpen && g.MenuState == MenuNone) g.MenuTop = t;
    l.ChoiceButtonTop = t + s(6);
    l.ChoiceLeftX = s(10);
    l.ChoiceMiddleX = (W - BW) / 2;
    l.ChoiceRightX = W - BW - s(10);
    l.OkButtonX = s(30);
    l.CancelButtonX = W - s(30) - BW;
    l.BottomBarTop = H - BandH;
    SIZE back = GetImageSize(g.images.BackButtonImage);
    SIZE menu = GetImageSize(g.images.MenuButtonImage);
    SIZE close = GetImageSize(g.images.CloseCaptionImage);
    l.BackButtonX = (W / 3 - back.cx) / 2;
    l.MenuButtonX = (W - menu.cx) / 2;
    l.CloseButtonX = W - W / 3 + (W / 3 - close.cx) / 2;
    l.BottomButtonsY = H - BandH + (BandH - back.cy) / 2;
    l.TopButtonsY = SH + (BandH - back.cy) / 2;
    // Four equal cells span the width plus s(10) beyond either edge. With W 240 and buttons of 45
    // at scale 1, q is 65 and the buttons start at 0, 65, 130 and 195.
    const LONG q = (W + s(20)) / 4;
    l.ZoomOutX = (q - g.ZoomButtonWidth) / 2 - s(10);
    l.ZoomInX = l.ZoomOutX + s(20) + W - q;
    l.PreviousX = (q - g.ArrowButtonWidth) / 2 + q - s(10);
    l.NextX = l.PreviousX + q;
    SIZE done = GetImageSize(g.images.DoneButtonImage);
    l.DoneButtonX = W - done.cx;
    l.DoneButtonY = SH + (s(32) - done.cy) / 2;
    l.ClockCenterX = W / 2;
    l.BatteryX = W - s(21);
    l.BatteryFillX = W - s(19);
    l.ScrollMarkX = W - s(5);
    l.ZoomMarkY = H - s(5);
    l.RotateRightEdge = W - W / 3;
    l.RotateLeftEdge = W / 3;
    // A picture turned a quarter fits the screen with its sides exchanged.
    bool turned = g.RotationQuadrant == 1 || g.RotationQuadrant == 4;
    l.ViewerFitBoxWidth = turned ? H : W;
    l.ViewerFitBoxHeight = turned ? W : H;
    if (g.MenuState != MenuNone) g.MenuOpenTop = ComputeMenuOpenTop();
}

void SetAllTimer() {
    BrowserGlobals& g = g_browser;
    SetTimer(g.BrowserWindow, BrowserTimerTick, BROWSER_TICK_MS, nullptr);
    SetTimer(g.BrowserWindow, BrowserTimerClock, BROWSER_CLOCK_MS, nullptr);
    DebugLog(u"SetAllTimer");
}

void KillAllTimer() {
    BrowserGlobals& g = g_browser;
    KillTimer(g.BrowserWindow, BrowserTimerTick);
    KillTimer(g.BrowserWindow, BrowserTimerClock);
    DebugLog(u"KillAllTimer");
}

void FitTitleText(LPCWSTR text) {
    BrowserGlobals& g = g_browser;
    ResetImage(g.images.ListTitleImage, FALSE);
    RenderText(g.images.ListTitleImage, g.display, g.TextHeight, 700, 0xFFFFFF, text, DT_SINGLELINE,
               0, 0, 0, 0, FALSE, 0);
}

void MakeGridBackground(LONG height) {
    BrowserGlobals& g = g_browser;
    WCHAR path[MAX_PATH];
    // Each step runs only when the one before succeeded; any failure falls through to a blank grid
    // of the same size. ScratchImage is overwritten on the way.
    if (BrowserGfxPath(u"pbg.png", path) &&
        LoadImageFile(g.images.ScratchImage, g.display, path, FitNone, 0, 0, FALSE) &&
        ResizeImage(g.images.ThumbnailGrid, g.display, g.images.ScratchImage, g.ScreenWidth,
                    height))
        return;
    CreateBlankImage(g.images.ThumbnailGrid, g.display, g.ScreenWidth, height, 0, FALSE, 0);
}

// Keeps both halves of the button and repeats its middle column between them. From 40 to 60 wide,
// columns 0 to 19 stay, column 20 fills 20 to 39, and the right half starts at 40.
void WidenButtonImage(Image& image, LONG width) {
    const Display& d = g_browser.display;
    SIZE size = GetImageSize(image);
    LONG w = size.cx, h = size.cy, mid = w / 2;
    if (w == 0 || width <= w) return;
    Image wide;
    // Until the last step the button is only read, so a failure here leaves it as it was.
    if (!CreateBlankImage(wide, d, width, h, 0, image.alpha_bytes != 0, 0)) return;
    DrawImageIntoImage(wide, d, image, 0, 0, mid, h, 0, 0, BlitSrcCopy, 32);
    for (LONG x = mid; x < mid + width - w; x++)
        DrawImageIntoImage(wide, d, image, x, 0, 1, h, mid, 0, BlitSrcCopy, 32);
    DrawImageIntoImage(wide, d, image, mid + width - w, 0, w - mid, h, mid, 0, BlitSrcCopy, 32);
    CropImage(image, wide, 0, 0, 0, 0, 0);
}

void FitCaptionOnButton(Image& image, LPCWSTR text) {
    const Display& d = g_browser.display;
    Image caption;
    if (!RenderText(caption, d, s(12), 400, 0xFFFFFF, text, DT_SINGLELINE, 0, 0, 0, 0, FALSE, 0))
        return;
    SIZE c = GetImageSize(caption);
    if (GetImageSize(image).cx < c.cx) WidenButtonImage(image, c.cx);
    // Measured again, since widening may have changed the size the caption is centred on.
    SIZE b = GetImageSize(image);
    DrawImageIntoImage(image, d, caption, (b.cx - c.cx) / 2, (b.cy - c.cy) / 2, c.cx, c.cy, 0, 0,
                       BlitSrcCopy, 32);
}
