// The row ring, the list and grid drawing and the slides between views.
#include "browser/browser_list_view.h"

#include "browser/bars_menu.h"
#include "browser/browser_globals.h"
#include "browser/browser_steps.h"
#include "browser/browser_lists.h"
#include "browser/browser_log.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/image_ops.h"
#include "browser/status_bar.h"

#include "common/display.h"
#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "time/time.h"
#include "kernel/kernel.h"
#include "window/window.h"

namespace {

// Draws the scrolling text lists and the thumbnail grid, and animates the change from one view to
// another. Row texts are rendered once into a ring of images; DrawRows turns the ring as the
// scroll offset moves, so a small scroll renders just the rows that come into view, and the two
// list drawers copy the ring to the back buffer beneath the header. They need DisplayList filled
// and the ring reset beforehand. DrawListView picks the view and puts the shared marks and bars on
// top. SlideImages runs its own frame loop over two ready images, and CaptureListImage can supply
// one of them.
LONG s(LONG n) {
    return ScaleForDpi(n);
}

SIZE SizeOf(const Image& image) {
    return GetImageSize(image);
}

void Draw(const Image& image, LONG x, LONG y, DWORD mode, BYTE alpha) {
    DrawImageRect(image, g_browser.display, x, y, 0, 0, 0, 0, mode, alpha);
}

// Renders one list entry into a ring slot. Folder entries are stored with a leading separator,
// which is dropped, while file entries are full paths cut to their last part. The slot must
// already exist in RowRing and RowSubFolderMarks.
void RenderRow(LONG slot, const BrowseItem& item, bool folder) {
    BrowserGlobals& g = g_browser;
    BrowserLists& l = g.lists;
    WCHAR text[MAX_PATH];
    if (folder)
        DropFirstChar(item.text.c_str(), text, MAX_PATH);
    else
        GetPathTail(item.text.c_str(), text, MAX_PATH);
    Image& image = *l.RowRing[slot];
    ResetImage(image, FALSE);
    HFONT font = CreateBrowserFont(g.ListFontHeight, 500);
    RenderTextWithFont(image, g.display, font, 0x0A0A0A, text, 0, g.ScreenWidth, g.ListRowHeight, 0,
                       0xFFFFFF, FALSE, 0);
    if (font) DeleteObject(font);
    // The mark is stored by slot, not by list row, so it travels with the image when the ring
    // turns.
    l.RowSubFolderMarks[slot] = folder ? item.flag : 0;
    l.RowsRendered++;
}

// Brings the ring up to date for a pixel offset into the list.
void DrawRows(LONG offset, bool folder) {
    BrowserGlobals& g = g_browser;
    BrowserLists& l = g.lists;
    LONG count = (LONG)l.DisplayList.size();
    // A list shorter than the ring uses one slot per entry. An empty list returns below and leaves
    // RingStart as it was, which the drawing loops test.
    LONG rows = g.RingRows < count ? g.RingRows : count;
    if (rows <= 0 || l.RowRing.size() < (size_t)rows) return;
    LONG i = offset / g.ListRowHeight;
    // The top row is held back so that the ring stays full: with 20 entries and 12 rows it stops
    // at 8.
    if (i > count - rows) i = count - rows;
    if (i < 0) i = 0;
    // A negative RingStart means the slots hold nothing usable. They are filled from row 0 first,
    // and the code below then moves the ring to the wanted row.
    if (l.RingStart < 0) {
        for (LONG k = 0; k < rows; k++)
            RenderRow(k, l.DisplayList[k], folder);
        l.RingStart = 0;
        l.RingTop = 0;
    }
    LONG n = i > l.RingTop ? i - l.RingTop : l.RingTop - i;
    if (n == 0) return;
    // A move shorter than the ring keeps the rows that stay in view. With 5 rows, RingTop 3 and
    // RingStart 3, moving to row 5 renders entry 8 into slot 3 and entry 9 into slot 4, and
    // RingStart wraps to 0.
    if (n < rows) {
        while (l.RingTop < i) {
            // The row entering at the bottom replaces the one leaving at the top.
            RenderRow(l.RingStart, l.DisplayList[l.RingTop + rows], folder);
            l.RingTop++;
            l.RingStart = (l.RingStart + 1) % rows;
        }
        while (l.RingTop > i) {
            // Scrolling back steps RingStart first, because the slot of the bottom row is the one
            // that takes the new top row.
            l.RingStart = l.RingStart == 0 ? rows - 1 : l.RingStart - 1;
            l.RingTop--;
            RenderRow(l.RingStart, l.DisplayList[l.RingTop], folder);
        }
        return;
    }
    // No row is shared with the old position, so the whole ring is rendered again and straightened
    // to start at slot 0.
    l.RingTop = i;
    for (LONG k = 0; k < rows; k++)
        RenderRow(k, l.DisplayList[i + k], folder);
    l.RingStart = 0;
}

// The offset into the list the rows are drawn at: the ring is brought up to date and the
// offset becomes the part of a row to draw above the top one.
LONG PrepareRows(LONG a, LONG count, bool folder) {
    BrowserGlobals& g = g_browser;
    // The pixel offset at which the last entry sits in the last ring row. The scroll offset is
    // zero at the top of the list and negative further down.
    LONG f = g.ListRowHeight * (count - g.RingRows);
    if (f < -a) {
        // Past that point the ring stops turning and the drawing position moves instead. With rows
        // 40 high, 20 entries and 12 ring rows, f is 320, so an offset of -350 pins the top row at
        // 8 and draws it at -30.
        a += f;
        DrawRows(f, folder);
    } else if (a < 1) {
        DrawRows(-a, folder);
        // C++ division truncates towards zero, so the remainder stays negative: -100 with rows 40
        // high makes row 2 the top row, drawn 20 pixels higher. A positive offset, pulled beyond
        // the top, is kept whole in the next branch.
        a = a % g.ListRowHeight;
    } else {
        DrawRows(0, folder);
    }
    return a;
}

void DrawTitle(LONG t) {
    BrowserGlobals& g = g_browser;
    SIZE title = SizeOf(g.images.ListTitleImage);
    Draw(g.images.ListTitleImage, (g.ScreenWidth - title.cx) / 2, t, BlitColorKey, 32);
}

// Centres the title in a strip 14 units high that starts at 24. Unscaled, a title 10 high lands at
// (14 - 10) / 2 + 24 = 26, and one taller than 14 begins above the strip.
LONG TitleY() {
    return (s(28) / 2 - SizeOf(g_browser.images.ListTitleImage).cy) / 2 + s(24);
}

void DrawHeaderBand(LONG height) {
    BrowserGlobals& g = g_browser;
    DrawImage(g.images.BarBandImage, g.display, 0, g.StatusBarHeight, 0, g.ScreenWidth, height,
              BlitCopy, 24);
}

} // namespace

void DrawFileRows(LONG offset) {
    DrawRows(offset, false);
}

void DrawFolderRows(LONG offset) {
    DrawRows(offset, true);
}

void DrawFileList(LONG offset) {
    BrowserGlobals& g = g_browser;
    BrowserLists& l = g.lists;
    LONG a = PrepareRows(offset, g.FoundFileCount, false);
    LONG y = a + s(48);
    LONG rows = g.RingRows;
    // The RingStart test stops the loop when no row has been rendered. With RingRows at 0 the body
    // does not run, so the modulo cannot divide by zero.
    for (LONG k = 0; k < rows && l.RingStart >= 0; k++) {
        const Image& row = *l.RowRing[(l.RingStart + k) % rows];
        LONG yy = y + (g.ListRowHeight - SizeOf(row).cy) / 2;
        // Rows whose image would start inside the header area are skipped. One that starts just
        // below it is drawn whole.
        if (yy > s(32)) {
            if (g.IsExceptionList) {
                // RingTop + k turns the position on screen back into a list row. Entries already
                // added get the lower alpha, which sets them apart from those still to choose.
                BYTE alpha = IsRowAdded(l.RingTop + k) ? 16 : 32;
                Draw(row, s(10), yy, BlitColorKey, alpha);
                SIZE mark = SizeOf(g.images.AddMarkImage);
                Draw(g.images.AddMarkImage, g.ScreenWidth - mark.cx - s(10),
                     y + (g.ListRowHeight - mark.cy) / 2, BlitSrcCopy, 32);
            } else {
                Draw(row, s(10), yy, BlitSrcCopy, 32);
            }
        }
        y += g.ListRowHeight;
    }
    // The band and title come after the rows, so they lie over whatever has scrolled up beneath
    // them.
    DrawHeaderBand(s(32));
    DrawTitle(TitleY());
    if (g.IsExceptionList) {
        Draw(g.images.DoneButtonImage, g.layout.DoneButtonX, g.layout.DoneButtonY, BlitSrcCopy, 32);
        SIZE done = SizeOf(g.images.DoneButtonImage);
        DrawPressedMark(g.press.Done, g.layout.DoneButtonX, g.layout.DoneButtonY, done.cx, done.cy,
                        32);
    }
    l.LastDrawnOffset = offset;
}

void DrawFolderList(LONG offset) {
    BrowserGlobals& g = g_browser;
    BrowserLists& l = g.lists;
    LONG a = PrepareRows(offset, g.SubFolderCount, true);
    LONG y = a + g.StatusBarHeight + g.HeaderBandHeight;
    LONG rows = g.RingRows;
    SIZE icon = SizeOf(g.images.FolderIconImage);
    SIZE arrow = SizeOf(g.images.SubFolderArrowImage);
    for (LONG k = 0; k < rows && l.RingStart >= 0; k++) {
        // The slot is kept because both the row image and its subfolder mark are looked up with
        // it.
        LONG slot = (l.RingStart + k) % rows;
        const Image& row = *l.RowRing[slot];
        LONG yy = y + (g.ListRowHeight - SizeOf(row).cy) / 2;
        if (yy > s(32)) {
            Draw(g.images.FolderIconImage, s(6), yy - (icon.cy - g.ListFontHeight) / 2, BlitSrcCopy,
                 32);
            Draw(row, s(6) + icon.cx, yy, BlitSrcCopy, 32);
            if (l.RowSubFolderMarks[slot])
                Draw(g.images.SubFolderArrowImage, g.ScreenWidth - s(10) - arrow.cx,
                     yy - (arrow.cy - g.ListFontHeight) / 2, BlitColorKey, 32);
        }
        y += g.ListRowHeight;
    }
    DrawHeaderBand(g.HeaderBandHeight);
    LONG t = TitleY();
    DrawTitle(t);
    SIZE title = SizeOf(g.images.ListTitleImage), hint = SizeOf(g.images.BrowseHintImage);
    Draw(g.images.BrowseHintImage, (g.ScreenWidth - hint.cx) / 2, title.cy + s(2) + t, BlitColorKey,
         32);
    l.LastDrawnOffset = offset;
}

void DrawListView() {
    BrowserGlobals& g = g_browser;
    switch (g.ViewMode) {
    case ViewFiles:
        ClearBackBuffer(g.display, 255);
        DrawFileList(g.ScrollOffset);
        break;
    case ViewFolders:
        ClearBackBuffer(g.display, 255);
        DrawFolderList(g.ScrollOffset);
        break;
    default: {
        // The thumbnail worker draws into this image too, so the lock is held for the copy. The
        // grid has an empty margin of half a screen above its content: on a screen 800 high,
        // offset 0 draws the image at -400.
        EnterCriticalSection(&g.GridLock);
        DrawImageRect(g.images.ThumbnailGrid, g.display, 0, g.ScrollOffset - g.ScreenHeight / 2, 0,
                      0, 0, 0, BlitSrcCopy, 32);
        LeaveCriticalSection(&g.GridLock);
        break;
    }
    }
    const RECT& r = g.press.PressedRect;
    // A pressed thumbnail counts just outside FileListMode. One rectangle, PressedRect, serves
    // every kind of press.
    bool mark = (g.press.Thumbnail && !g.FileListMode) || g.press.FolderRow || g.press.HeaderRow ||
                g.press.FileRow;
    if (mark) {
        SelectBrush(g.display, &g.AccentBrush);
        FillDisplayRect(g.display, r.left, r.top, r.right, r.bottom, 15);
    }
    DrawListScrollMarks();
    DrawBrowserStatusBar();
    DrawBarsAndMenu();
}

// Orientations 1 and 4 go through ScratchImage and a rotation, so what that image held before is
// lost. The others are written straight into the target.
void CaptureListImage(Image& image) {
    BrowserGlobals& g = g_browser;
    if (g.ScreenOrientation == 1 || g.ScreenOrientation == 4) {
        LoadImageFile(g.images.ScratchImage, g.display, nullptr, FitNone, 0, 0, FALSE);
        RotateImage(image, g.images.ScratchImage, g.ScreenOrientation);
    } else {
        LoadImageFile(image, g.display, nullptr, FitNone, 0, 0, FALSE);
    }
}

// Direction 1 brings b in from the right while a leaves to the left; direction 2 brings a in from
// the left while b leaves to the right. A coordinate of 0 asks for the default place: centred, or
// one screen width aside for the image coming in. Any other direction returns before the timer is
// touched.
void SlideImages(const Image& a, const Image& b, LONG ax, LONG ay, LONG bx, LONG by, int direction,
                 int selection, DWORD delay, int fast) {
    BrowserGlobals& g = g_browser;
    LONG W = g.ScreenWidth, H = g.ScreenHeight;
    if (direction != 1 && direction != 2) return;
    // The browser tick is stopped for the whole slide and set again at the end, so leaving early
    // between the two would keep it off.
    KillTimer(g.BrowserWindow, BrowserTimerTick);
    int frames = fast ? 4 : 8;
    // The division drops the remainder, so the last frame is forced onto its target: a width of
    // 500 in 8 frames moves 62 each time, reaches 496 and jumps the final 4.
    LONG step = W / frames;
    SIZE as = SizeOf(a), bs = SizeOf(b);
    if (ax == 0) ax = (W - as.cx) / 2 - (direction == 2 ? W : 0);
    if (bx == 0) bx = (W - bs.cx) / 2 + (direction == 1 ? W : 0);
    if (ay == 0) ay = (H - as.cy) / 2;
    if (by == 0) by = (H - bs.cy) / 2;
    // A pass may still be drawing cells into the grid image while it slides.
    bool grid = &a == &g.images.ThumbnailGrid || &b == &g.images.ThumbnailGrid;
    BeginFrame(g.display);
    RECT& sel = g.press.PressedRect;
    for (int frame = 0; frame < frames; frame++) {
        if (delay) Sleep(delay);
        bool last = frame == frames - 1;
        ClearBackBuffer(g.display, 0);
        // The lock is taken anew in each frame, after the sleep, so a running thumbnail pass can
        // go on between frames.
        if (grid) EnterCriticalSection(&g.GridLock);
        if (direction == 1) {
            LONG target = (W - bs.cx) / 2;
            bx -= step;
            if (bx < target || last) bx = target;
            ax -= step;
            // Once the new image has arrived, the old one is no longer drawn.
            if (bx != target) Draw(a, ax, ay, BlitSrcCopy, 32);
            Draw(b, bx, by, BlitSrcCopy, 32);
            if (selection) {
                // The shared PressedRect itself is moved, so the highlight travels with the
                // outgoing image and the rectangle stays shifted after the slide.
                sel.left -= step;
                sel.right -= step;
                SelectBrush(g.display, &g.AccentBrush);
                FillDisplayRect(g.display, sel.left, sel.top, sel.right, sel.bottom, 15);
            }
        } else {
            LONG target = (W - as.cx) / 2;
            ax += step;
            if (ax > target || last) ax = target;
            bx += step;
            if (ax != target) Draw(b, bx, by, BlitSrcCopy, 32);
            Draw(a, ax, ay, BlitSrcCopy, 32);
        }
        if (grid) LeaveCriticalSection(&g.GridLock);
        DrawBrowserStatusBar();
        DrawBarsAndMenu();
        EndFrame(g.display);
        PresentFrame(g.display);
        bool done = direction == 1 ? bx == (W - bs.cx) / 2 : ax == (W - as.cx) / 2;
        // The last frame is on its target by force, so the loop leaves here, before another
        // BeginFrame that would have no EndFrame.
        if (done) break;
        BeginFrame(g.display);
    }
    SetTimer(g.BrowserWindow, BrowserTimerTick, BROWSER_TICK_MS, nullptr);
}

// Tests a square around the press point, not a circle. The scaled distance itself is already
// outside.
bool IsNearPress(LONG x, LONG y, LONG n) {
    const BrowserLists& l = g_browser.lists;
    LONG dx = x - l.PressPointX, dy = y - l.PressPointY;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    return dx < s(n) && dy < s(n);
}

bool IsNearLastTap(LONG x, LONG y, LONG n) {
    const BrowserGlobals& g = g_browser;
    LONG dx = x - g.LastTapX, dy = y - g.LastTapY;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    return dx < s(n) && dy < s(n);
}

bool IsFirmPress() {
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: a press at
    // 0xFFFFFFF0 and a count of 0x50 give 96 milliseconds, which passes.
    return (DWORD)(GetTickCount() - g_browser.PressTick) > 80;
}

bool IsBarTogglePress() {
    return (DWORD)(GetTickCount() - g_browser.PressTick) > 200;
}
