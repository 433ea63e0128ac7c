// Whole frames, the start and close slides, the start of browsing and the close.
#include "browser/bars_menu.h"
#include "browser/browser_globals.h"
#include "browser/browser_list_view.h"
#include "browser/browser_steps.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/image_ops.h"
#include "browser/status_bar.h"

#include "common/display.h"
#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "kernel/kernel.h"
#include "protocol/protocol.h"
#include "time/time.h"
#include "window/message.h"
#include "window/window.h"

namespace {

// The slides divide the screen width by this, and the fade in SlideInScreen counts down by it too,
// so a change touches both.
constexpr int SLIDE_FRAMES = 5;
constexpr DWORD SLIDE_FRAME_MS = 50;

// The rest of a slide frame's 50 ms, after every frame but the last.
void WaitFrameRest(int frame, DWORD started) {
    if (frame == SLIDE_FRAMES - 1) return;
    // Unsigned subtraction gives the right span even when the tick count wraps between the two
    // readings.
    DWORD spent = GetTickCount() - started;
    // The test also keeps the unsigned difference from wrapping into a very long sleep after a
    // slow frame.
    if (spent < SLIDE_FRAME_MS) Sleep(SLIDE_FRAME_MS - spent);
}

// Counts a frame only when PresentFrame reports success.
void ShowFrame() {
    EndFrame(g_browser.display);
    if (PresentFrame(g_browser.display)) g_browser.FramesShown++;
}

} // namespace

// StartPending lets the loading and the slide happen once per request; a call without it just runs
// SetAllTimer.
void StartBrowsing() {
    BrowserGlobals& g = g_browser;
    if (g.StartPending) {
        g.StartPending = 0;
        g.FileListMode = 0;
        // ResetFolderParam leaves SelectedFile empty for a picture folder and fills it for a file
        // list.
        if (!g.SelectedFile[0]) {
            LoadTN();
            if (g.PictureCount > 0) RequestThumbnailPass();
        } else {
            LoadFileList();
            g.MenuOpen = 0;
            g.MenuState = MenuNone;
            g.FileListMode = 1;
            g.PendingThumbnailPass = 1;
            g.PenDown = 0;
        }
        // Comes after the loading because the slide draws the new list in each of its frames.
        SlideInScreen();
    }
    SetAllTimer();
}

// Only marks the close and arms a timer, so the caller returns before any sliding or hiding
// starts.
void RequestClose() {
    BrowserGlobals& g = g_browser;
    g.PenDown = 0;
    g.CloseRequested = 1;
    SetTimer(g.BrowserWindow, BrowserTimerClose, 0, nullptr);
}

// Mode 0 gives up the folder watch, the service registration and the sensors; mode 1 slides out
// and minimises the window. Any other mode just stops the timers and raises the abort flag, which
// the first two do as well. The result is 1 in every case.
int CloseBrowser(int mode) {
    BrowserGlobals& g = g_browser;
    KillAllTimer();
    if (mode == 0) {
        if (g.WatchActive) StopFolderWatch();
        if (HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW))
            PostMessageW(service, WM_RemoveClient, (WPARAM)g.BrowserWindow, 0);
        // StopGSensor runs as an argument, so it is called even when DebugOn is clear and nothing
        // is logged. The same goes for CloseNavWheel below; turning DebugLog into a macro that
        // skips its arguments would lose both calls.
        if (g.GSensorInUse) DebugLog(u"Close GSensor %d", StopGSensor());
        if (g.NavWheelInUse) DebugLog(u"Close SensorGesture %d", CloseNavWheel());
    }
    g.ThumbnailAbort = 1;
    if (mode == 1) {
        LONG step = g.ScreenWidth / SLIDE_FRAMES;
        // The picture comes in from the left and ends in place. With a width of 240 the step is 48
        // and x runs -192, -144, -96, -48, 0.
        LONG x = step - g.ScreenWidth;
        g.PenDown = 0;
        g.ScrollMarkAlpha = 0;
        BeginFrame(g.display);
        for (int frame = 0; frame < SLIDE_FRAMES; frame++) {
            DWORD started = GetTickCount();
            g.ScrollOffset = 0;
            DrawListView();
            DrawBarsAndMenu();
            // Drawn over the list and the bars but under the status bar, which therefore stays
            // visible during the whole slide.
            DrawImagePhysical(g.images.SlideImage, g.display, x, 0, 0, 0, 0, 0, BlitSrcCopy, 32);
            DrawBrowserStatusBar();
            x += step;
            ShowFrame();
            WaitFrameRest(frame, started);
        }
        // Brought forward before the browser is minimised, so that the settings window is the one
        // left in front.
        if (HWND settings = FindWindowW(SETTINGS_WINDOW, SETTINGS_WINDOW))
            SetForegroundWindow(settings);
        ShowWindow(g.BrowserWindow, SW_MINIMIZE);
        g.press.FileRow = 0;
    }
    return 1;
}

void SlideInScreen() {
    BrowserGlobals& g = g_browser;
    // The old screen must be captured before the first DrawListView paints over the display.
    CaptureScreen(g.images.SlideImage, g.display);
    LONG step = g.ScreenWidth / SLIDE_FRAMES;
    // The old screen leaves to the left. With a width of 240, x runs -48, -96, -144, -192, -240,
    // so it is fully outside in the last frame.
    LONG x = -step;
    g.ScrollMarkAlpha = 0;
    g.PenDown = 0;
    BeginFrame(g.display);
    for (int frame = 0; frame < SLIDE_FRAMES; frame++) {
        DWORD started = GetTickCount();
        g.ScrollOffset = 0;
        DrawListView();
        // The last argument falls 30, 24, 18, 12, 6 over the five frames. It would go below zero
        // and wrap in the BYTE from a seventh frame on.
        DrawImagePhysical(g.images.SlideImage, g.display, x, 0, 0, 0, 0, 0, BlitCopy,
                          (BYTE)(30 - 6 * frame));
        DrawBrowserStatusBar();
        DrawBarsAndMenu();
        x -= step;
        ShowFrame();
        WaitFrameRest(frame, started);
    }
}

// Picture and zoom views clear the back buffer first, since their image need not cover the screen.
// The folder, grid and file views share the default branch.
void RedrawScreen() {
    BrowserGlobals& g = g_browser;
    BeginFrame(g.display);
    switch (g.ViewMode) {
    case ViewPicture: {
        ClearBackBuffer(g.display, 0);
        const Image& slot = g.images.ViewerSlots[g.ViewerCurrent % VIEWER_SLOTS];
        SIZE size = GetImageSize(slot);
        // Centres the picture and adds the drag: a 200 wide picture on a 240 wide screen, dragged
        // by 15, lands at 20 + 15 = 35. The sum is negative for a wider picture.
        g.ViewerPictureX = g.ViewerDragX + (g.ScreenWidth - size.cx) / 2;
        DrawImageRect(slot, g.display, g.ViewerPictureX, (g.ScreenHeight - size.cy) / 2, 0, 0, 0, 0,
                      BlitSrcCopy, 32);
        DrawBrowserStatusBar();
        DrawBarsAndMenu();
        break;
    }
    case ViewZoom:
        ClearBackBuffer(g.display, 0);
        // PanX and PanY are used as the position directly; there is no centring here as in the
        // picture view.
        DrawImageRect(g.images.ZoomBuffer, g.display, g.PanX, g.PanY, 0, 0, 0, 0, BlitSrcCopy, 32);
        DrawZoomScrollMarks();
        DrawBrowserStatusBar();
        DrawBarsAndMenu();
        break;
    default:
        DrawListView();
        break;
    }
    ShowFrame();
}

// Overwrites the back buffer and does not call ShowFrame itself, so the caller has to draw a full
// frame before presenting again.
void DrawFolderListImage(Image& image) {
    BrowserGlobals& g = g_browser;
    ClearBackBuffer(g.display, 255);
    // The whole list as it will show, so that the slide brings in the list itself.
    DrawFolderList(g.ScrollOffset);
    // These two orientations go through ScratchImage, whose earlier content is lost; the image
    // passed in must be a different one.
    if (g.ScreenOrientation == 1 || g.ScreenOrientation == 4) {
        LoadImageFile(g.images.ScratchImage, g.display, nullptr, FitNone, 0, 0, FALSE);
        RotateImage(image, g.images.ScratchImage, g.ScreenOrientation);
    } else {
        LoadImageFile(image, g.display, nullptr, FitNone, 0, 0, FALSE);
    }
}
