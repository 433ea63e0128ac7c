// The window procedure: the service's status broadcasts, the browse requests, focus,
// keys, pen and the four timers.
#include "browser/browser_globals.h"
#include "browser/browser_input.h"
#include "browser/browser_steps.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/status_bar.h"

#include "common/display.h"
#include "common/log.h"
#include "protocol/protocol.h"
#include "shell/shell.h"
#include "window/message.h"
#include "window/paint.h"
#include "window/window.h"

namespace {

// Turns window messages into browser actions and owns the timers' hand-offs. Status broadcasts are
// tried first and end there when handled; the rest go to key, pen, sensor, wheel and browse
// handlers, or to DefWindowProcW. Nothing is painted on WM_PAINT, as the screen is redrawn from
// the tick timer. Gaining focus resumes the display and restarts timers, losing it undoes both,
// and StartPending holds back the focus and size work until startup is done.
LONG LowWord(LPARAM l) {
    return (LONG)(short)(l & 0xFFFF);
}

// The cast through short keeps the sign: an upper half of 0xFFFF gives -1, not 65535, so a pen
// dragged past the top edge stays a small negative number.
LONG HighWord(LPARAM l) {
    return (LONG)(short)((l >> 16) & 0xFFFF);
}

void OnTimer(UINT_PTR id) {
    BrowserGlobals& g = g_browser;
    switch (id) {
    case BrowserTimerTick:
        RedrawScreen();
        RepeatZoomButton();
        RepeatArrowButton();
        BrowserKineticStep();
        break;
    case BrowserTimerClose:
        // A Win32 timer repeats until it is killed, so it is stopped first and the close runs
        // once.
        KillTimer(g.BrowserWindow, BrowserTimerClose);
        CloseBrowser(1);
        break;
    case BrowserTimerClock:
        UpdateClockText();
        break;
    case BrowserTimerStart:
        KillTimer(g.BrowserWindow, BrowserTimerStart);
        StartBrowsing();
        break;
    }
}

// After a change of orientation: the viewer's picture, the grid and the current list.
void RefreshAfterSize() {
    BrowserGlobals& g = g_browser;
    if (g.ViewMode == ViewPicture) ReStretchScreen(g.ViewerCurrent);
    LayoutThumbnailGrid();
    switch (g.ViewMode) {
    case ViewFolders:
        ScanSubFolders();
        g.ScrollOffset = 0;
        break;
    case ViewGrid:
        RefreshThumbnails();
        break;
    case ViewPicture:
    case ViewZoom: {
        // The mark's length is carried over the refresh, while its alpha and the kinetic distances
        // start again from zero, so no old scroll motion goes on in the new layout.
        LONG mark = g.ScrollMarkLength;
        RefreshThumbnails();
        g.ScrollMarkLength = mark;
        g.ScrollMarkAlpha = 0;
        g.KineticDistX = g.KineticDistY = 0;
        RefreshViewerAfterSize();
        break;
    }
    case ViewFiles:
        SetListScrollRange(g.FoundFileCount);
        // The ring holds no more rows than there are files: capacity 12 with 5 files gives 5.
        g.RingRows = g.RingCapacity < g.FoundFileCount ? g.RingCapacity : g.FoundFileCount;
        break;
    }
}

void OnSetFocus() {
    BrowserGlobals& g = g_browser;
    DebugLog(u"WM_SETFOCUS %d", g.StartPending);
    SHFullScreen(g.BrowserWindow, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    // Until startup is done only the shell's bars are hidden; the display and the timers are left
    // alone.
    if (g.StartPending) return;
    ResumeDisplay(g.display);
    ShowWindow(g.BrowserWindow, SW_SHOW);
    SetForegroundWindow(g.BrowserWindow);
    UpdateClockText();
    if (g.ViewMode == ViewGrid)
        SetTimer(g.BrowserWindow, BrowserTimerStart, BROWSER_REFOCUS_START_MS, nullptr);
    else
        SetAllTimer();
}

void OnKillFocus() {
    BrowserGlobals& g = g_browser;
    DebugLog(u"WM_KILLFOCUS");
    SHFullScreen(g.BrowserWindow, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
    SuspendDisplay(g.display);
    KillAllTimer();
}

} // namespace

LRESULT CALLBACK BrowserWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    BrowserGlobals& g = g_browser;
    if (HandleBrowserStatusMessage(msg, wparam, lparam)) return 0;
    switch (msg) {
    case WM_CREATE:
        // A visible window gets the focus while it is being made, before CreateWindowW
        // returns its handle.
        g.BrowserWindow = hwnd;
        break;
    case WM_DESTROY:
    case WM_CLOSE:
        CloseBrowser(0);
        PostQuitMessage(0);
        CloseDisplay(g.display);
        return 0;
    case WM_SIZE:
        if (g.StartPending) return 0;
        if (CheckBrowserOrientation()) RefreshAfterSize();
        return 0;
    case WM_SETFOCUS:
        OnSetFocus();
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus();
        return 0;
    case WM_PAINT:
        // Without validating, Windows would go on sending WM_PAINT for the same region.
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, so Windows does not fill the window between two
        // redraws.
        return 1;
    case WM_KEYDOWN:
        BrowserKeyDown((UINT)wparam);
        return 0;
    case WM_KEYUP:
        BrowserKeyUp((UINT)wparam);
        return 0;
    case WM_TIMER:
        OnTimer(wparam);
        return 0;
    case WM_MOUSEMOVE:
        BrowserPenMove(LowWord(lparam), HighWord(lparam));
        return 0;
    case WM_LBUTTONDOWN:
        BrowserPenDown(LowWord(lparam), HighWord(lparam));
        return 0;
    case WM_LBUTTONUP:
        BrowserPenUp(LowWord(lparam), HighWord(lparam));
        return 0;
    case WM_NavWheel:
        OnNavWheel(wparam, lparam);
        return 0;
    case WM_GSensorChanged:
        OnGSensorChange(wparam);
        return 0;
    case WM_BrowseMode:
        HandleBrowseRequest(wparam);
        return 0;
    case WM_FILECHANGEINFO:
        if (g.ViewMode == ViewGrid) RefreshThumbnails();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}
