// What keys and the pen do in each view, the fling and spring-back, and the list scroll.
#include "browser/browser_input.h"

#include "browser/browser_globals.h"
#include "browser/browser_steps.h"
#include "browser/browser_shell.h"

#include "common/scale.h"
#include "kernel/kernel.h"
#include "time/time.h"
#include "window/keyboard.h"

#include <cmath>

namespace {

// Shorthand for scaling a length to the screen's DPI. Distances in this file go through it, while
// speeds and times do not.
LONG s(LONG n) {
    return ScaleForDpi(n);
}

bool IsListView(BYTE view) {
    return view == ViewFolders || view == ViewGrid || view == ViewFiles;
}

void HideViewerChrome() {
    BrowserGlobals& g = g_browser;
    g.MenuOpen = 0;
    g.BarsShown = g.StatusBarShown = 0;
}

// An offset pulled past an end starts back toward it. The time is at least 1 and the
// overshoot counts at most ScreenHeight - 1, so every step has a sound divisor and moves.
void StartSpringBack() {
    BrowserGlobals& g = g_browser;
    LONG H = g.ScreenHeight > 1 ? g.ScreenHeight : 2;
    LONG over = 0;
    if (g.ScrollOffset > 0)
        over = g.ScrollOffset;
    else if (g.ScrollOffset < g.ScrollLimit)
        over = g.ScrollOffset - g.ScrollLimit;
    // Back inside the range there is nothing to undo. Clearing Overscroll tells FlingTest to go on
    // with its ordinary speed test.
    if (over == 0) {
        g.Overscroll = 0;
        return;
    }
    LONG counted = over > 0 ? over : -over;
    if (counted > H - 1) counted = H - 1;
    // The sign matters: a positive distance lowers ScrollOffset toward 0, a negative one raises it
    // toward ScrollLimit.
    g.KineticDistY = (double)over;
    g.KineticTimeY = (DWORD)(H - counted);
}

// The press mark of the item under the pen follows it while it stays near the press.
void FollowPressedItem() {
    BrowserGlobals& g = g_browser;
    PressMarks& p = g.press;
    bool thumbnail = p.Thumbnail && !g.FileListMode;
    if (!thumbnail && !p.FolderRow && !p.FileRow) return;
    LONG near = s(10);
    // Once the pen has strayed, the marks stay off until the next press, even if it comes back.
    // This takes away the highlight of a tap that became a drag.
    if (std::labs(g.PenX - g.PressX) >= near || std::labs(g.PenY - g.PressY) >= near) {
        p.Thumbnail = p.FolderRow = p.FileRow = 0;
        return;
    }
    RECT& r = p.PressedRect;
    if (thumbnail && g.GridCellSize > 0) {
        LONG top0 = s(50);
        LONG column = g.PenX / g.GridCellSize;
        // ScrollOffset has already been changed by this move, so the cell is worked out in list
        // coordinates and the rectangle put back into screen coordinates.
        LONG row = (g.PenY - top0 - g.ScrollOffset) / g.GridCellSize;
        r.left = g.ThumbnailMargin + column * g.GridCellSize;
        r.top = top0 + row * g.GridCellSize + g.ScrollOffset;
        r.right = r.left + g.GridThumbSize;
        r.bottom = r.top + g.GridThumbSize;
    } else if (p.FolderRow) {
        LONG y0 = g.StatusBarHeight + g.HeaderBandHeight;
        LONG h = s(28); // the folder rows' height, as the press counts them
        LONG row = (g.PenY - y0 - g.ScrollOffset) / h;
        r.left = s(5);
        r.top = y0 + row * h + g.ScrollOffset;
        r.right = g.ScreenWidth - s(10) - GetImageSize(g.images.SubFolderArrowImage).cx;
        r.bottom = r.top + h;
    } else if (p.FileRow && g.ListRowHeight > 0) {
        LONG y0 = s(20);
        // Only top and bottom change here. Left and right keep the full width that
        // HandleFileListPress gave them.
        r.top = y0 + g.ListRowHeight * ((g.PenY - y0 - g.ScrollOffset) / g.ListRowHeight) +
                g.ScrollOffset;
        r.bottom = r.top + g.ListRowHeight;
    }
}

void ClearListMarks() {
    PressMarks& p = g_browser.press;
    p.Thumbnail = p.FolderRow = p.HeaderRow = p.FileRow = p.Done = 0;
    p.Back = p.MenuButton = p.Close = 0;
    for (BYTE& row : p.MenuRows)
        row = 0;
    p.MenuCancel = 0;
    p.ChoiceLeft = p.ChoiceMiddle = p.ChoiceRight = p.Ok = p.CancelChoice = 0;
}

void ClearViewerMarks() {
    PressMarks& p = g_browser.press;
    p.ZoomOut = p.ZoomIn = p.Previous = p.Next = 0;
    ClearListMarks();
}

} // namespace

bool IsCloseKey(UINT key) {
    return key == 0x5B || key == 0x5C || key == 0x72 || key == 0x73;
}

// The close keys are tested before the switch, so they work in every view. The folder and file
// lists have no case of their own and ignore the other keys.
void BrowserKeyDown(UINT key) {
    BrowserGlobals& g = g_browser;
    // The input method hides the real key behind VK_PROCESS_KEY, so it is asked for the key before
    // any comparison.
    if (key == VK_PROCESS_KEY) key = ImmGetVirtualKey(g.BrowserWindow);
    key = RemapBrowserKey(key);
    if (IsCloseKey(key)) {
        RequestClose();
        return;
    }
    DWORD now = GetTickCount();
    switch (g.ViewMode) {
    case ViewGrid:
        if (g.CloseRequested) break;
        // Negative offsets mean rows are hidden above. A step may overshoot: from -10, with s(34)
        // = 34, it ends at 24 and sets Overscroll, which BrowserKeyUp then undoes.
        if (key == VK_UP_KEY && g.ScrollOffset < 0) {
            g.KeyScrolling = 1;
            ScrollListBy(-s(34));
        } else if (key == VK_DOWN_KEY && g.ScrollOffset >= g.ScrollLimit) {
            g.KeyScrolling = 1;
            ScrollListBy(s(34));
        }
        break;
    case ViewPicture:
        HideViewerChrome();
        if (key == VK_UP_KEY || key == VK_DOWN_KEY) {
            StartZoom(key);
        } else if (key == VK_LEFT_KEY || key == VK_RIGHT_KEY) {
            int fast = 0;
            // Zero means that no key is held, so a tick count of 0 is stored as 1. The first press
            // and its repeats within KEY_HOLD_MS are slow: held since 1000, a repeat at 1400
            // passes 0 and one at 1600 passes 1.
            if (g.KeyHoldTick == 0)
                g.KeyHoldTick = now ? now : 1;
            else
                fast = now - g.KeyHoldTick > KEY_HOLD_MS;
            if (key == VK_LEFT_KEY)
                ShowPreviousPicture(fast, 0);
            else
                ShowNextPicture(fast, 0);
        }
        break;
    case ViewZoom:
        HideViewerChrome();
        if (key == VK_RETURN_KEY) {
            LeaveZoom();
        } else if (key == VK_LEFT_KEY) {
            ShowPreviousPicture(0, 0);
            LeaveZoom();
        } else if (key == VK_RIGHT_KEY) {
            ShowNextPicture(0, 0);
            LeaveZoom();
        } else {
            StepZoom(key);
        }
        break;
    default:
        break;
    }
}

void BrowserKeyUp(UINT) {
    BrowserGlobals& g = g_browser;
    if (g.ViewMode == ViewGrid && g.KeyScrolling) {
        // BrowserKineticStep does nothing for a list while PenDown is set, so it must be clear for
        // the spring-back to run.
        g.PenDown = 0;
        g.KeyScrolling = 0;
        // A step past the end goes back as a released drag would.
        if (g.Overscroll) StartSpringBack();
    }
    g.KeyHoldTick = 0;
}

void BrowserPenDown(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    // The point is changed in place, so this must come before the coordinates are stored or handed
    // on.
    RemapBrowserPoint(x, y);
    g.PenX = g.PressX = x;
    g.PenY = g.PressY = y;
    g.PressTick = GetTickCount();
    // The first move is measured from the press.
    g.PrevPenX = x;
    g.PrevPenY = y;
    g.LastMoveTick = g.PressTick;
    if (g.FileListMode)
        HandleFileListPress(x, y);
    else
        HandlePress(x, y);
}

void BrowserPenMove(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    RemapBrowserPoint(x, y);
    g.PenX = x;
    g.PenY = y;
    // PenDown is set by the press handlers, and only where a drag may start. A press on a bar or a
    // menu therefore never scrolls, pans or swipes.
    if (!g.PenDown) return;
    DWORD now = GetTickCount();
    g.LastMoveInterval = (LONG)(now - g.LastMoveTick);
    // Previous minus current, so a pen moving up or left gives positive values, the sign
    // ScrollListBy expects for moving down the list.
    double dy = (double)(g.PrevPenY - g.PenY), dx = (double)(g.PrevPenX - g.PenX);
    g.PrevSpeedY = g.SpeedY;
    g.PrevSpeedX = g.SpeedX;
    // Two moves within one tick would divide by zero, so they count as speed 0. The speed before
    // is kept as well, and FlingTest accepts either. A move of 12 pixels in 20 ms gives 600 pixels
    // per second.
    if (g.LastMoveInterval != 0) {
        g.SpeedY = std::fabs(dy * 1000.0 / g.LastMoveInterval);
        g.SpeedX = std::fabs(dx * 1000.0 / g.LastMoveInterval);
    } else {
        g.SpeedY = g.SpeedX = 0;
    }
    // Distance and time add up over the whole drag, so the fling runs at its average speed and not
    // at that of the last move.
    g.KineticDistY += dy;
    g.KineticTimeY += (DWORD)g.LastMoveInterval;
    g.KineticDistX += dx;
    g.KineticTimeX += (DWORD)g.LastMoveInterval;
    g.LastMoveTick = now;
    if (IsListView(g.ViewMode)) ScrollListBy(g.PrevPenY - g.PenY);
    if (g.ViewMode == ViewZoom) {
        g.PanX += g.PenX - g.PrevPenX;
        g.PanY += g.PenY - g.PrevPenY;
        // Keeps the pan between its minimum and 0. With a minimum of -200, -230 becomes -200 and
        // 15 becomes 0. A positive minimum pins the pan to that value.
        auto clamp = [](LONG& pan, LONG min) {
            if (min > 0)
                pan = min;
            else if (pan < min)
                pan = min;
            else if (pan > 0)
                pan = 0;
        };
        clamp(g.PanX, g.PanMinX);
        clamp(g.PanY, g.PanMinY);
        // Panning has no momentum, and a leftover distance would count as a swipe once the view is
        // ViewPicture again.
        g.KineticDistX = g.KineticDistY = 0;
        g.PrevPenX = g.PenX;
        g.PrevPenY = g.PenY;
        return;
    }
    g.PrevPenX = g.PenX;
    g.PrevPenY = g.PenY;
    if (g.ViewMode == ViewPicture) {
        double swipe = (double)s(90);
        // Distances are reversed against the pen, so a drag to the right is negative and asks for
        // the previous picture. Sideways is tested first and wins when both axes pass the
        // threshold.
        if (g.KineticDistX < -swipe)
            ShowPreviousPicture(0, 0);
        else if (g.KineticDistX > swipe)
            ShowNextPicture(0, 0);
        else if (g.KineticDistY < -swipe)
            RotateByDrag();
        else if (g.KineticDistY > swipe)
            RotateByDragReverse();
    } else if (IsListView(g.ViewMode)) {
        FollowPressedItem();
    }
}

// Decides whether the distance gathered in the drag lives on as a fling; zeroing it stops the
// movement. It must run at the release before PenDown is cleared.
void FlingTest(double speed, double prev_speed, double& dist, DWORD& time, bool spring_back) {
    BrowserGlobals& g = g_browser;
    if (spring_back && g.Overscroll) {
        StartSpringBack();
        // A spring-back has just set its own distance, which the speed test below would wipe out
        // after a slow drag.
        if (g.Overscroll) return;
    }
    DWORD since_move = GetTickCount() - g.LastMoveTick;
    // One of the last two moves must reach FLING_SPEED and the last must be recent. Speeds of 40
    // and 90 released after 50 ms keep the fling; after a rest of 200 ms it is dropped.
    if ((speed < FLING_SPEED && prev_speed < FLING_SPEED) || since_move > (DWORD)FLING_LATEST_MS) {
        dist = 0;
        time = 0;
    }
}

void BrowserPenUp(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    RemapBrowserPoint(x, y);
    if (g.FileListMode) {
        FlingTest(g.SpeedY, g.PrevSpeedY, g.KineticDistY, g.KineticTimeY, true);
        // PenDown is cleared after this call because the release handlers read it to tell whether
        // the press had armed a drag.
        HandleFileListRelease(x, y);
        g.PenDown = 0;
        g.press.FileRow = g.press.Done = 0;
        return;
    }
    switch (g.ViewMode) {
    case ViewFolders:
    case ViewGrid:
        FlingTest(g.SpeedY, g.PrevSpeedY, g.KineticDistY, g.KineticTimeY, true);
        HandleRelease(x, y);
        g.PenDown = 0;
        ClearListMarks();
        break;
    case ViewPicture:
    case ViewZoom: {
        FlingTest(g.SpeedX, g.PrevSpeedX, g.KineticDistX, g.KineticTimeX, false);
        FlingTest(g.SpeedY, g.PrevSpeedY, g.KineticDistY, g.KineticTimeY, false);
        DWORD now = GetTickCount();
        LONG near = s(10);
        bool between_bars = y > g.StatusBarHeight + g.HeaderBandHeight && y < g.layout.BottomBarTop;
        // A second tap close to the first in time and place leaves the zoom and skips
        // HandleRelease, so it does not also toggle the bars. Taps on the bars are left out, since
        // quick repeated presses there are meant for the buttons.
        if (!g.MenuOpen && g.ViewMode == ViewZoom && now - g.LastTapTick < DOUBLE_TAP_MS &&
            between_bars && std::labs(x - g.LastTapX) < near && std::labs(y - g.LastTapY) < near) {
            LeaveZoom();
            g.PenDown = 0;
            return;
        }
        g.LastTapTick = now;
        g.LastTapX = x;
        g.LastTapY = y;
        HandleRelease(x, y);
        g.PenDown = 0;
        ClearViewerMarks();
        break;
    }
    default:
        break;
    }
}

void BrowserKineticStep() {
    BrowserGlobals& g = g_browser;
    if (IsListView(g.ViewMode)) {
        if (g.PenDown || g.KineticDistY == 0) return;
        DWORD time = g.KineticTimeY ? g.KineticTimeY : 1;
        // This is the way covered in 200 ms at the drag's average speed. A drag of 120 pixels in
        // 300 ms first moves 80, then, after the decay to 102, 68. The time stays fixed, so only
        // the distance shrinks.
        LONG step = (LONG)(g.KineticDistY * 200.0 / time);
        if (step == 0) {
            g.KineticDistY = 0;
            g.Overscroll = 0;
            g.KineticTimeY = 0;
            return;
        }
        ScrollListBy(step);
        // The decay comes after the scroll, because ScrollListBy may have reversed the distance or
        // set it to 0.
        g.KineticDistY *= KINETIC_DECAY;
    } else if (g.ViewMode == ViewPicture && !g.PenDown) {
        // PressViewer does not clear these sums, so they are cleared here while the pen is up.
        // Otherwise the next swipe would start from the last one's distance.
        g.KineticDistX = g.KineticDistY = 0;
        g.KineticTimeX = g.KineticTimeY = 0;
    }
}

// ScrollOffset runs from 0 at the top down to the negative ScrollLimit, so a positive delta moves
// toward the end. A limit of 0 means the list cannot scroll.
void ScrollListBy(LONG delta) {
    BrowserGlobals& g = g_browser;
    if (g.ScrollLimit == 0) return;
    g.ScrollOffset -= delta;
    // On the way back from an overshoot the offset must stop exactly at the end it crosses, which
    // finishes the movement. Until then Overscroll stays set.
    if (!g.PenDown && g.Overscroll) {
        bool snap = false;
        if (g.KineticDistY > 0 && g.ScrollOffset < 0) {
            g.ScrollOffset = 0;
            snap = true;
        } else if (g.KineticDistY < 0 && g.ScrollOffset > g.ScrollLimit) {
            g.ScrollOffset = g.ScrollLimit;
            snap = true;
        }
        if (snap) {
            g.KineticDistY = 0;
            g.KineticTimeY = 0;
            g.Overscroll = 0;
        }
        return;
    }
    if (g.ScrollOffset >= g.ScrollLimit && g.ScrollOffset <= 0) {
        g.Overscroll = 0;
    } else {
        g.Overscroll = 1;
        // A fling that runs past an end turns round. With limit -500, offset -490, distance 120
        // and time 800, a step of 30 reaches -520. The distance becomes -120, decays to -102, and
        // the next step of -25 crosses the limit and stops at -500.
        if (!g.PenDown) g.KineticDistY = -g.KineticDistY;
    }
}
