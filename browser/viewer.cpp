// The viewer's ring of three slots: opening it at a picture, moving to a neighbour with a
// slide (or a bounce at either end), the held arrow buttons and the slide back to the grid.
#include "browser/viewer.h"

#include "browser/bars_menu.h"
#include "browser/browser_globals.h"
#include "browser/browser_list_view.h"
#include "browser/browser_shell.h"
#include "browser/browser_steps.h"
#include "browser/status_bar.h"

#include "common/display.h"
#include "common/draw.h"
#include "common/image_load.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "browser/image_ops.h"
#include "common/image_transform.h"
#include "font/font.h"
#include "kernel/sync.h"
#include "kernel/thread.h"
#include "text/wstring.h"
#include "time/time.h"
#include "window/cursor.h"
#include "window/message.h"
#include "window/window.h"

namespace {

// Keeps the current picture and its two neighbours decoded, so that a move can slide at once and
// decode afterwards. Previous, ViewerCurrent and Next are slot numbers that rotate modulo 3; the
// images stay where they are, and only the slot that falls out of the ring is loaded again. Each
// move slides first, then turns the numbers, takes the new path and title, and loads the new outer
// neighbour. A picture turned by the user leaves its neighbours at the old turn, which the next
// move puts right.
constexpr DWORD SLIDE_MS = 15;
// The least time between two moves while an arrow button is held down.
constexpr DWORD ARROW_REPEAT_MS = 500;

// Clears the drag's distances, times and speeds, so that motion from the last picture does not
// carry on in the next.
void ClearPenState() {
    BrowserGlobals& g = g_browser;
    g.PenDown = 0;
    g.KineticDistX = g.KineticDistY = 0;
    g.KineticTimeX = g.KineticTimeY = 0;
    g.SpeedX = g.SpeedY = g.PrevSpeedX = g.PrevSpeedY = 0;
}

void HideBars() {
    g_browser.BarsShown = g_browser.StatusBarShown = 0;
}

void RenderTitle(LPCWSTR path) {
    BrowserGlobals& g = g_browser;
    ResetImage(g.images.TitleTextImage, FALSE);
    RenderText(g.images.TitleTextImage, g.display, ScaleForDpi(12), 400, 0xFFFFFF, path,
               DT_SINGLELINE, 0, 0, 0, 0, FALSE, 0);
}

// Path is a copy, so it still names the shown picture after the list is rebuilt, which
// RefreshViewerAfterSize relies on. An index outside the list gives an empty path and is stored
// all the same.
void TakeCurrent(LONG index) {
    BrowserGlobals& g = g_browser;
    g.viewer.Index = index;
    g.viewer.Path[0] = 0;
    if (index >= 0 && index < (LONG)g.lists.PictureList.size())
        StringCchCopyW(g.viewer.Path, MAX_PATH, g.lists.PictureList[index].text.c_str());
    RenderTitle(g.viewer.Path);
}

// The pointer leads into the list's own string and holds only until that item changes or is
// removed.
LPCWSTR PicturePath(LONG index) {
    const BrowserGlobals& g = g_browser;
    if (index < 0 || index >= (LONG)g.lists.PictureList.size()) return nullptr;
    return g.lists.PictureList[index].text.c_str();
}

// A neighbour into its slot; one that cannot be decoded shows the corrupt-file picture.
void LoadNeighbour(BYTE slot, LONG index) {
    BrowserGlobals& g = g_browser;
    LPCWSTR path = PicturePath(index);
    // A null path ends the test before any loading, so an index outside the list also shows the
    // corrupt-file picture. The slot is used here without a modulo and must be 0 to 2.
    if (!path || !LoadSlotTurned(slot, g.RotationQuadrant, path))
        CropImage(g.images.ViewerSlots[slot], g.images.FileCorruptImage, 0, 0, 0, 0, 0);
}

// A pen message queued during the slide would act on the picture that has just left.
void DropOneMouseMessage() {
    MSG msg{};
    // The range begins at WM_MOUSEMOVE. At most one message is removed, and the call does not wait
    // when there is none.
    PeekMessageW(&msg, g_browser.BrowserWindow, 0x200, 0x20D, PM_REMOVE);
}

// After a turn both neighbours still have the old turn. A move makes one of them current, and it
// is decoded again here; the other one's slot has just been loaded at the new turn or emptied, and
// the picture just left was turned itself. One reload therefore brings the whole ring into line,
// and the mark can be cleared.
void ReloadStaleCurrent() {
    BrowserGlobals& g = g_browser;
    if (!g.viewer.NeighboursStale) return;
    g.viewer.NeighboursStale = 0;
    LoadSlotTurned(g.ViewerCurrent, g.RotationQuadrant, g.viewer.Path);
}

void BlankSlot(BYTE slot) {
    BrowserGlobals& g = g_browser;
    CreateBlankImage(g.images.ViewerSlots[slot], g.display, g.ScreenWidth, g.ScreenHeight, 0, FALSE,
                     0);
}

} // namespace

// Both comparisons are strict: on a 480 by 800 screen a picture of 480 by 600 does not count as
// inside, because it fills the width.
bool FitsInside(const Image& image) {
    const BrowserGlobals& g = g_browser;
    return image.width < g.ScreenWidth && image.height < g.ScreenHeight;
}

Image& CurrentSlot() {
    return g_browser.images.ViewerSlots[g_browser.ViewerCurrent % VIEWER_SLOTS];
}
Image& PreviousSlot() {
    return g_browser.images.ViewerSlots[g_browser.viewer.Previous % VIEWER_SLOTS];
}
Image& NextSlot() {
    return g_browser.images.ViewerSlots[g_browser.viewer.Next % VIEWER_SLOTS];
}

// The picture is fitted before it is turned, so the fit box must already have its sides swapped
// for an odd quarter. With a box of 800 by 480, a photo of 1600 by 960 becomes 800 by 480 and
// then, turned, fills 480 by 800. SlotLoads counts failed attempts too.
BOOL LoadSlotTurned(BYTE slot, BYTE turn, LPCWSTR path) {
    BrowserGlobals& g = g_browser;
    Image& image = g.images.ViewerSlots[slot % VIEWER_SLOTS];
    g.viewer.SlotLoads++;
    if (!LoadImageFile(image, g.display, path, FitBoxIfLarger, g.layout.ViewerFitBoxWidth,
                       g.layout.ViewerFitBoxHeight, TRUE))
        return 0;
    if (turn) RotateImageInPlace(image, turn);
    return 1;
}

// The tick timer is off while the slot is decoded, and is started again whether or not the load
// succeeded.
BOOL ReloadViewerSlot(BYTE slot, BYTE turn, LPCWSTR path) {
    BrowserGlobals& g = g_browser;
    KillTimer(g.BrowserWindow, BrowserTimerTick);
    RedrawScreen();
    BOOL loaded = LoadSlotTurned(slot, turn, path);
    RedrawScreen();
    SetTimer(g.BrowserWindow, BrowserTimerTick, BROWSER_TICK_MS, nullptr);
    return loaded;
}

// The ring starts over with the current picture in slot 1. Opened at index 0 of several pictures,
// slot 0 is a black screen, slot 1 holds picture 0 and slot 2 picture 1.
void OpenViewer(LONG index) {
    BrowserGlobals& g = g_browser;
    SetCursor(LoadCursorW(0, IDC_WAIT));
    g.viewer.Previous = 0;
    g.ViewerCurrent = 1;
    g.viewer.Next = 2;
    if (index > 0)
        LoadNeighbour(0, index - 1);
    else
        BlankSlot(0);
    // This must come before the load of slot 1, which reads the path set here.
    TakeCurrent(index);
    LoadSlotTurned(1, g.RotationQuadrant, g.viewer.Path);
    if (index + 1 < g.PictureCount)
        LoadNeighbour(2, index + 1);
    else
        BlankSlot(2);
    SetCursor(0);
    g.ViewerDragX = 0;
    ClearPenState();
    HideBars();
}

void ViewThumbnail(LONG index) {
    BrowserGlobals& g = g_browser;
    OpenViewer(index);
    // The viewer is opened first because the slide needs the decoded picture. The grid's title
    // band lies half a screen down in the grid image, hence the subtraction: with a height of 800
    // and a ScrollOffset of -120 the grid is placed at -520.
    SlideImages(g.images.ThumbnailGrid, CurrentSlot(), 0, g.ScrollOffset - g.ScreenHeight / 2, 0, 0,
                1, 1, SLIDE_MS, 0);
    LeaveZoom();
}

// Direction 2 pushes the picture to the right first, other values to the left. At a width of 480
// the offsets are 48, 96, 144, 192, 144, 96, 48 and 0, so the last frame leaves it back in the
// centre.
void BounceSlide(BYTE slot, int direction) {
    BrowserGlobals& g = g_browser;
    KillTimer(g.BrowserWindow, BrowserTimerTick);
    const Image& image = g.images.ViewerSlots[slot % VIEWER_SLOTS];
    SIZE size = GetImageSize(image);
    LONG step = g.ScreenWidth / 10;
    if (direction != 2) step = -step;
    LONG offset = 0;
    for (int frame = 0; frame < 8; frame++) {
        Sleep(SLIDE_MS);
        offset += step;
        // The step turns round once, at the fourth frame. After that 4 * step has the opposite
        // sign and the offset does not meet it again.
        if (offset == 4 * step) step = -step;
        BeginFrame(g.display);
        ClearBackBuffer(g.display, 0);
        DrawImageRect(image, g.display, (g.ScreenWidth - size.cx) / 2 + offset,
                      (g.ScreenHeight - size.cy) / 2, 0, 0, 0, 0, BlitSrcCopy, 32);
        DrawBrowserStatusBar();
        DrawBarsAndMenu();
        EndFrame(g.display);
        PresentFrame(g.display);
    }
    SetTimer(g.BrowserWindow, BrowserTimerTick, BROWSER_TICK_MS, nullptr);
}

// At the last picture this only bounces, and Index stays. keep_bars leaves the bars up, which a
// held arrow button needs in order to go on repeating.
void ShowNextPicture(int fast, int keep_bars) {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    if (v.Index + 1 >= g.PictureCount) {
        BounceSlide(g.ViewerCurrent, 1);
    } else {
        if (!keep_bars) HideBars();
        // The slide has to run before the slot numbers change, since CurrentSlot and NextSlot
        // still name the outgoing and incoming pictures here.
        SlideImages(CurrentSlot(), NextSlot(), g.ViewerPictureX, 0, 0, 0, 1, 0, SLIDE_MS, fast);
        // Slots 0, 1, 2 become 1, 2, 0: slot 0, which held the old previous picture, is now Next
        // and free for the new neighbour.
        v.Previous = (BYTE)((v.Previous + 1) % 3);
        g.ViewerCurrent = (BYTE)((g.ViewerCurrent + 1) % 3);
        v.Next = (BYTE)((v.Next + 1) % 3);
        TakeCurrent(v.Index + 1);
        // Index has already moved on, so Index + 1 is the picture after the new current one.
        if (v.Index + 1 < g.PictureCount) {
            LoadNeighbour(v.Next, v.Index + 1);
            DropOneMouseMessage();
        } else {
            ResetImage(NextSlot(), FALSE);
        }
        ReloadStaleCurrent();
    }
    g.ViewerDragX = 0;
    ClearPenState();
}

void ShowPreviousPicture(int fast, int keep_bars) {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    if (v.Index <= 0) {
        BounceSlide(g.ViewerCurrent, 2);
    } else {
        if (!keep_bars) HideBars();
        SlideImages(PreviousSlot(), CurrentSlot(), 0, 0, g.ViewerPictureX, 0, 2, 0, SLIDE_MS, fast);
        // Adding 2 modulo 3 steps back by one without going below zero: slots 0, 1, 2 become 2, 0,
        // 1, and the old next slot receives the new previous picture.
        v.Previous = (BYTE)((v.Previous + 2) % 3);
        g.ViewerCurrent = (BYTE)((g.ViewerCurrent + 2) % 3);
        v.Next = (BYTE)((v.Next + 2) % 3);
        TakeCurrent(v.Index - 1);
        if (v.Index > 0) {
            LoadNeighbour(v.Previous, v.Index - 1);
            DropOneMouseMessage();
        } else {
            ResetImage(PreviousSlot(), FALSE);
        }
        ReloadStaleCurrent();
    }
    g.ViewerDragX = 0;
    ClearPenState();
}

void RepeatArrowButton() {
    BrowserGlobals& g = g_browser;
    if (!g.BarsShown || (g.ViewMode != ViewPicture && g.ViewMode != ViewZoom)) return;
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // is 512, enough for a repeat.
    if (now - g.PressTick <= ARROW_REPEAT_MS) return;
    bool moved = false;
    if (g.press.Previous) {
        // The time is taken before the slide, so the slide and the decoding count towards the next
        // interval.
        g.PressTick = now;
        ShowPreviousPicture(1, 1);
        moved = true;
    } else if (g.press.Next) {
        g.PressTick = now;
        ShowNextPicture(1, 1);
        moved = true;
    }
    // The zoom belonged to the picture before the move. A bounce at either end also counts as
    // moved and leaves the zoom.
    if (moved && g.ViewMode == ViewZoom) LeaveZoom();
}

// A thumbnail pass that was put off is requested now, but only with a folder selected and pictures
// in it; otherwise the mark stays set. The kinetic values are cleared so that the grid does not
// coast on from a drag in the viewer.
void LeaveViewer() {
    BrowserGlobals& g = g_browser;
    if (g.PendingThumbnailPass && g.SelectedFile[0] && g.PictureCount) {
        g.PendingThumbnailPass = 0;
        RequestThumbnailPass();
    }
    g.KineticDistX = g.KineticDistY = 0;
    g.KineticTimeX = g.KineticTimeY = 0;
    g.ViewMode = ViewGrid;
    SlideImages(g.images.ThumbnailGrid, CurrentSlot(), 0, g.ScrollOffset - g.ScreenHeight / 2, 0, 0,
                2, 0, SLIDE_MS, 0);
    g.BarsShown = g.StatusBarShown = 1;
    // The grid's own mark length is put back from its saved copy.
    g.ScrollMarkLength = g.lists.GridScrollMarkLength;
}

// Returns 0 when the picture is gone from the list and the viewer has closed to the grid, 1 when
// it stays open. An empty path matches nothing and closes it too. The current slot is not decoded
// again.
int RefreshViewerAfterSize() {
    BrowserGlobals& g = g_browser;
    // The list was read again: the shown picture is found by its path, not its old place.
    LONG found = -1;
    for (size_t i = 0; i < g.lists.PictureList.size(); i++)
        if (g.viewer.Path[0] && g.lists.PictureList[i].text == g.viewer.Path) {
            found = (LONG)i;
            break;
        }
    if (found < 0) {
        if (g.ViewMode == ViewZoom) LeaveZoom();
        LeaveViewer();
        return 0;
    }
    g.viewer.Index = found;
    // The neighbours may have changed with the list: the ring is loaded again around it.
    if (found > 0)
        LoadNeighbour(g.viewer.Previous, found - 1);
    else
        ResetImage(PreviousSlot(), FALSE);
    if (found + 1 < g.PictureCount)
        LoadNeighbour(g.viewer.Next, found + 1);
    else
        ResetImage(NextSlot(), FALSE);
    return 1;
}
