// Deleting the viewed picture: the file and its cached thumbnail, the list, the grid's cells
// and title, its scroll range, and the ring around the picture that takes its place.
#include "browser/viewer.h"

#include "browser/browser_globals.h"
#include "browser/browser_lists.h"
#include "browser/browser_shell.h"
#include "browser/browser_steps.h"
#include "browser/image_ops.h"
#include "browser/thumbnail_worker.h"

#include "base/errors.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "file/files.h"
#include "font/font.h"
#include "kernel/sync.h"
#include "text/wprintf.h"
#include "text/wstring.h"

namespace {

LONG s(LONG n) {
    return ScaleForDpi(n);
}

// Every slot gives up the decoder it keeps of its file before the file goes.
void ReleaseSlotDecoders() {
    BrowserGlobals& g = g_browser;
    WCHAR placeholder[MAX_PATH];
    if (!BrowserGfxPath(u"null.png", placeholder)) placeholder[0] = 0;
    LoadSlotTurned(g.ViewerCurrent, 0, placeholder);
    for (BYTE slot : {g.viewer.Previous, g.viewer.Next}) {
        Image& image = g.images.ViewerSlots[slot % VIEWER_SLOTS];
        Image& scratch = g.images.SlotScratch;
        if (!CropImage(scratch, image, 0, 0, 0, 0, 0)) continue;
        LoadImageFile(image, g.display, placeholder, FitBoxIfLarger, g.layout.ViewerFitBoxWidth,
                      g.layout.ViewerFitBoxHeight, TRUE);
        CropImage(image, scratch, 0, 0, 0, 0, 0);
    }
}

// The three slots decoded again around the current picture, their decoders their own.
void ReloadRing() {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    auto load = [&](BYTE slot, LONG index) {
        if (index < 0 || index >= (LONG)g.lists.PictureList.size()) {
            ResetImage(g.images.ViewerSlots[slot], FALSE);
            return;
        }
        if (!LoadSlotTurned(slot, g.RotationQuadrant, g.lists.PictureList[index].text.c_str()))
            CropImage(g.images.ViewerSlots[slot], g.images.FileCorruptImage, 0, 0, 0, 0, 0);
    };
    load(v.Previous, v.Index - 1);
    load(g.ViewerCurrent, v.Index);
    load(v.Next, v.Index + 1);
    v.NeighboursStale = 0;
}

void RemoveItem(LONG index) {
    BrowserGlobals& g = g_browser;
    EnterCriticalSection(&g.GridLock);
    if (index >= 0 && index < (LONG)g.lists.PictureList.size())
        g.lists.PictureList.erase(g.lists.PictureList.begin() + index);
    LeaveCriticalSection(&g.GridLock);
}

// The grid's background where its title band lies, made as the grid's was: the background
// picture stretched to the grid's height (it may be a gradient), or black.
void TitleBandBackground(Image& band) {
    BrowserGlobals& g = g_browser;
    LONG W = g.ScreenWidth, H = g.ScreenHeight;
    WCHAR path[MAX_PATH];
    Image picture, stretched;
    if (BrowserGfxPath(u"pbg.png", path) &&
        LoadImageFile(picture, g.display, path, FitNone, 0, 0, FALSE) &&
        ResizeImage(stretched, g.display, picture, W, g.lists.GridImageHeight) &&
        CropImage(band, stretched, W, s(50), 0, H / 2, 0))
        return;
    CreateBlankImage(band, g.display, W, s(50), 0, FALSE, 0);
}

void RedrawGridTitle() {
    BrowserGlobals& g = g_browser;
    LONG H = g.ScreenHeight;
    Image band, text;
    TitleBandBackground(band);
    LONG text_y = RenderGridTitle(text);
    EnterCriticalSection(&g.GridLock);
    DrawImageIntoImage(g.images.ThumbnailGrid, g.display, band, 0, H / 2, 0, 0, 0, 0, BlitSrcCopy,
                       32);
    DrawImageIntoImage(g.images.ThumbnailGrid, g.display, text, 0, text_y, 0, 0, 0, 0, BlitColorKey,
                       32);
    LeaveCriticalSection(&g.GridLock);
}

// The grid's scroll range for its new row count, as the grid's load computes it.
void RecomputeGridScroll() {
    BrowserGlobals& g = g_browser;
    LONG H = g.ScreenHeight;
    LONG columns = g.GridColumns ? g.GridColumns : 1;
    LONG rows = (columns + g.PictureCount - 1) / columns;
    LONG thumb = g.GridThumbSize ? g.GridThumbSize : 1;
    g.ScrollLimit = H / 2 - g.GridCellSize * rows;
    if (rows > H / thumb - 2) {
        g.lists.QuarterHeight = H / 4;
        g.ScrollMarkRange = g.ScrollLimit - H / 4;
        LONG v = g.layout.BottomBarTop - s(32) - g.StatusBarHeight;
        g.ScrollMarkLength = g.ScrollMarkRange ? -(v * v / g.ScrollMarkRange) : 0;
    } else {
        g.ScrollLimit = 0;
        g.ScrollMarkLength = 0;
    }
    g.lists.GridScrollMarkLength = g.ScrollMarkLength;
    if (g.ScrollOffset < g.ScrollLimit) g.ScrollOffset = g.ScrollLimit;
    if (g.ScrollOffset > 0) g.ScrollOffset = 0;
}

} // namespace

int DeletePicture() {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    g.MenuState = MenuNone;
    if (g.ViewMode == ViewZoom) LeaveZoom();
    g.ViewMode = ViewPicture;
    WCHAR path[MAX_PATH];
    StringCchCopyW(path, MAX_PATH, v.Path);
    ReleaseSlotDecoders();
    // Only a whole listed path is ever deleted.
    BOOL deleted = path[0] == u'\\' ? DeleteFileW(path) : FALSE;
    DWORD error = deleted ? 0 : (path[0] == u'\\' ? GetLastError() : ERROR_BAD_PATHNAME);
    DebugLog(u"Delete:%s %d(%d)", path, (int)deleted, (int)error);
    if (!deleted) {
        // The picture is still there: the slots show it again, with their own decoders.
        ReloadRing();
        SetLastError(error);
        return 0;
    }
    WCHAR cache[MAX_PATH];
    if (MakeThumbnailCacheName(path, cache)) DeleteFileW(cache);

    // The worker must not draw the cells or read the items being moved.
    bool restart = g.ThumbnailBusy != 0;
    AbortThumbnails();
    for (LONG i = v.Index; i < g.PictureCount; i++)
        ShiftThumbnailCell(i);

    LONG deleted_index = v.Index;
    if (g.PictureCount <= 1) {
        RemoveItem(deleted_index);
        g.PictureCount = 0;
        v.Index = 0;
        v.Path[0] = 0;
        LoadTN(1); // the empty grid with its title and the no-picture notice
        LeaveViewer();
        return 1;
    }
    if (deleted_index == 0) {
        ShowNextPicture(1, 0);
        RemoveItem(0);
        v.Index = 0;
    } else {
        ShowPreviousPicture(1, 0);
        RemoveItem(deleted_index);
    }
    g.PictureCount -= 1;
    ReloadRing();
    RedrawGridTitle();
    if (restart) RequestThumbnailPass();
    RecomputeGridScroll();
    return 1;
}
