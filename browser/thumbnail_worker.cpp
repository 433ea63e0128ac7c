// The grid's geometry, the worker's pass over the pictures and the thumbnail cache files.
//
// The interface thread and the worker share PictureList and ThumbnailGrid. The worker holds
// GridLock while it reads an item or draws a cell, and PassLock for the whole pass; every
// rebuild first calls AbortThumbnails, which waits on PassLock, so nothing is rebuilt under
// a running pass.
#include "browser/thumbnail_worker.h"

#include "browser/browser_globals.h"
#include "browser/browser_steps.h"
#include "browser/browser_lists.h"
#include "browser/image_ops.h"

#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "file/crt_file.h"
#include "file/files.h"
#include "kernel/kernel.h"
#include "kernel/handle.h"
#include "kernel/sync.h"
#include "oleaut/variant_time.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"

#include <cstdio>
#include <cstring>

namespace {

// Fills the thumbnail grid image in two sweeps over the shared list: first the pictures with a
// fresh cache file, then the rest by decoding them. Both sweeps use one scratch image, filled
// outside GridLock while the pass holds PassLock. LayoutThumbnailGrid computes the columns and the
// cell size that place every cell, so it has to run before a pass or a cell shift. Decoded
// pictures other than .png are saved under a name built from their path, with a time stamp that a
// later pass compares with the picture's own time.
LONG s(LONG n) {
    return ScaleForDpi(n);
}

// Turns a stamp into a DATE, days with the time as a fraction, so that it compares directly with
// an item's modified value. A stamp that cannot be converted gives 0, which is not later than a
// modified date of 0 or more, so the cache file counts as stale.
double StampDate(const FILETIME& stamp) {
    SYSTEMTIME st{};
    DATE date = 0;
    if (!FileTimeToSystemTime(&stamp, &st)) return 0;
    SystemTimeToVariantTime(&st, &date);
    return date;
}

// The item's path and time, read under the grid lock; false past the list's end.
bool TakeItem(size_t index, WCHAR* path, double* modified) {
    BrowserGlobals& g = g_browser;
    EnterCriticalSection(&g.GridLock);
    // The path is copied out so that the slow decoding runs without GridLock. The abort flag is
    // tested under the lock as well, so a stopped pass sees the same false as at the list's end.
    bool taken = !g.ThumbnailAbort && index < g.lists.PictureList.size();
    if (taken) {
        StringCchCopyW(path, MAX_PATH, g.lists.PictureList[index].text.c_str());
        *modified = g.lists.PictureList[index].modified;
    }
    LeaveCriticalSection(&g.GridLock);
    return taken;
}

// The scratch image into the cell, cut from its centre when larger; false on an abort.
bool DrawCell(size_t index, LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    EnterCriticalSection(&g.GridLock);
    bool drawn = !g.ThumbnailAbort && index < g.lists.PictureList.size();
    if (drawn) {
        const Image& scratch = g.images.ThumbnailScratch;
        LONG thumb = g.GridThumbSize;
        // A scratch image 100 wide in a cell of 58 starts at column 21, leaving out 21 pixels on
        // either side. One no wider than the cell starts at 0.
        LONG sx = scratch.width > thumb ? (scratch.width - thumb) / 2 : 0;
        LONG sy = scratch.height > thumb ? (scratch.height - thumb) / 2 : 0;
        DrawImageIntoImage(g.images.ThumbnailGrid, g.display, scratch, x, y, thumb, thumb, sx, sy,
                           BlitSrcCopy, 32);
    }
    LeaveCriticalSection(&g.GridLock);
    return drawn;
}

// The flag is 1 when the first sweep found a fresh cache file, and the second sweep then passes
// over the item. The index is checked again because the lock was released since the item was
// taken.
void SetItemFlag(size_t index, BYTE flag) {
    BrowserGlobals& g = g_browser;
    EnterCriticalSection(&g.GridLock);
    if (index < g.lists.PictureList.size()) g.lists.PictureList[index].flag = flag;
    LeaveCriticalSection(&g.GridLock);
}

BYTE ItemFlag(size_t index) {
    BrowserGlobals& g = g_browser;
    EnterCriticalSection(&g.GridLock);
    BYTE flag = index < g.lists.PictureList.size() ? g.lists.PictureList[index].flag : 0;
    LeaveCriticalSection(&g.GridLock);
    return flag;
}

// Exactly MAX_PATH characters would leave no room for the terminating null, so that length counts
// as a failure too, as does the negative result for a longer name.
bool CacheName(LPCWSTR path, WCHAR* out) {
    WCHAR name[MAX_PATH];
    if (!MakeThumbnailCacheName(path, name)) return false;
    int n = _snwprintf(out, MAX_PATH, u"%s%s", u"", name); // ThumbnailCacheFolder is empty
    return n >= 0 && n < MAX_PATH;
}

bool PathEndsPng(LPCWSTR path) {
    // The length test keeps path + n - 4 inside the string for names shorter than four characters.
    // The case is ignored, so "A.PNG" matches as well.
    size_t n = wcslen(path);
    return n >= 4 && _wcsicmp(path + n - 4, u".png") == 0;
}

} // namespace

// With a width of 800 and s(60) equal to 60 this gives 13 columns and cells of 61, and the 7
// pixels left over stay unused. At least one column is kept, so the divisions by the column count
// are valid. The cell and thumbnail sizes are held in a BYTE.
void LayoutThumbnailGrid() {
    BrowserGlobals& g = g_browser;
    LONG W = g.ScreenWidth, H = g.ScreenHeight;
    LONG columns = W / s(60);
    if (columns < 1) columns = 1;
    g.GridColumns = (BYTE)columns;
    g.GridCellSize = (BYTE)(W / columns);
    g.GridThumbSize = (BYTE)(g.GridCellSize - s(2));
    g.GridTop = H / 2 + s(50);
    // These edges cut the screen into thirds for TurnByPress: at a width of 480 they are 160 and
    // 320, and a press from 160 to 320 turns nothing.
    g.layout.RotateLeftEdge = W / 3;
    g.layout.RotateRightEdge = W - W / 3;
    LONG longer = W > H ? W : H;
    // The longer side is used, so the capacity also covers the screen when it is turned. A longer
    // side of 800 with rows of 40 gives 18; a row height of 0 gives 0 instead of a division by
    // zero.
    g.RingCapacity = g.ListRowHeight ? longer / g.ListRowHeight - 2 : 0;
    if (g.RingCapacity < 0) g.RingCapacity = 0;
    // Every visible row has its own slot, however tall the screen.
    size_t slots = g.RingCapacity > 16 ? (size_t)g.RingCapacity : 16;
    // The ring only grows: a smaller layout keeps the images it already has, and new slots start
    // with an empty image.
    while (g.lists.RowRing.size() < slots)
        g.lists.RowRing.push_back(std::make_unique<Image>());
    if (g.lists.RowSubFolderMarks.size() < slots) g.lists.RowSubFolderMarks.resize(slots, 0);
}

// Cells run left to right, then down. With 8 columns, index 10 lies in column 2 of row 1. Before
// the layout has run GridColumns may be 0, and 1 is used to avoid dividing by it.
void ThumbnailCellOrigin(LONG index, LONG* x, LONG* y) {
    const BrowserGlobals& g = g_browser;
    LONG columns = g.GridColumns ? g.GridColumns : 1;
    *x = g.ThumbnailMargin + (index % columns) * g.GridCellSize;
    *y = g.GridTop + (index / columns) * g.GridCellSize;
}

// The cached pictures come first because reading them is cheap next to decoding, so much of the
// grid can appear early. ThumbnailAbort must be 0 when this starts, or TakeItem refuses the first
// item and nothing is drawn.
void DrawThumbnailPass() {
    BrowserGlobals& g = g_browser;
    EnterCriticalSection(&g.PassLock);
    g.ThumbnailBusy = 1;
    WCHAR path[MAX_PATH], cache[MAX_PATH];
    double modified = 0;
    if (!g.NoThumbnailCache) {
        for (size_t i = 0; TakeItem(i, path, &modified); i++) {
            FILETIME stamp{};
            // The tests run in order and stop at the first failure, so stamp is used only after a
            // good read. A stamp equal to the picture's time is a miss: the cache file must be
            // strictly later.
            bool hit = CacheName(path, cache) &&
                       ReadThumbnailFile(g.images.ThumbnailScratch, cache, &stamp) &&
                       StampDate(stamp) > modified;
            SetItemFlag(i, hit ? 1 : 0);
            if (g.ThumbnailAbort) break;
            LONG x, y;
            ThumbnailCellOrigin((LONG)i, &x, &y);
            if (hit && !DrawCell(i, x, y)) break;
        }
    }
    for (size_t i = 0; !g.ThumbnailAbort && TakeItem(i, path, &modified); i++) {
        if (ItemFlag(i)) continue;
        Image& scratch = g.images.ThumbnailScratch;
        if (LoadImageFile(scratch, g.display, path, FitThumbnail, g.GridThumbSize, g.GridThumbSize,
                          FALSE)) {
            // A cache file holds no alpha, and reading one sets alpha_bytes to 0, so .png
            // pictures, which can be transparent, are not written to the cache.
            if (!g.NoThumbnailCache && !PathEndsPng(path) && CacheName(path, cache))
                WriteThumbnailFile(scratch, cache);
        } else {
            CropImage(scratch, g.images.FileCorruptImage, 0, 0, 0, 0, 0);
        }
        LONG x, y;
        ThumbnailCellOrigin((LONG)i, &x, &y);
        if (!DrawCell(i, x, y)) break;
        DebugLog(u"%s(%d) %d, %d", path, (int)GetTickCount(), scratch.width, scratch.height);
    }
    // Cleared before PassLock is released, so a thread that has waited in AbortThumbnails no
    // longer sees this pass as busy. PassCount also counts passes cut short.
    g.ThumbnailBusy = 0;
    g.lists.PassCount++;
    LeaveCriticalSection(&g.PassLock);
}

// The flag is raised before the wait, so a running pass stops at its next check instead of
// finishing the list. The caller must not hold GridLock: the pass needs it to get to its end, and
// both threads would wait forever. The flag is still set on return.
void AbortThumbnails() {
    BrowserGlobals& g = g_browser;
    g.ThumbnailAbort = 1;
    // A pass asked for but not begun would start on what the caller is about to rebuild.
    if (g.DrawThumbnailEvent) ResetEvent(g.DrawThumbnailEvent);
    // The lock is taken only to wait for the pass to let go of it, and is given back at once.
    EnterCriticalSection(&g.PassLock);
    LeaveCriticalSection(&g.PassLock);
}

// Moves the picture of cell index + 1 into cell index. To close a gap, callers go upwards from it,
// so that each cell is read before it is overwritten. With 8 columns, cell 7 receives cell 8, the
// first of the next row.
void ShiftThumbnailCell(LONG index) {
    BrowserGlobals& g = g_browser;
    LONG fx, fy, tx, ty;
    ThumbnailCellOrigin(index + 1, &fx, &fy);
    ThumbnailCellOrigin(index, &tx, &ty);
    Image cell;
    EnterCriticalSection(&g.GridLock);
    // The cell goes through an image of its own, so the grid is not source and target of one
    // drawing. If the copy fails, the target cell stays as it was.
    if (CropImage(cell, g.images.ThumbnailGrid, g.GridCellSize, g.GridCellSize, fx, fy, 0))
        DrawImageIntoImage(g.images.ThumbnailGrid, g.display, cell, tx, ty, 0, 0, 0, 0, BlitSrcCopy,
                           32);
    LeaveCriticalSection(&g.GridLock);
}

// Flattens a full path into a single file name by replacing each character equal to the first one.
// For a path that starts with a backslash, "\Pic\a.jpg" becomes "_Pic_a.jpg.lumo". The loop ends
// at the path's own length, so the suffix is never altered.
bool MakeThumbnailCacheName(LPCWSTR path, LPWSTR name) {
    int n = _snwprintf(name, MAX_PATH, u"%s.lumo", path);
    if (n < 0 || n >= MAX_PATH) {
        name[0] = 0;
        return false;
    }
    size_t len = wcslen(path);
    WCHAR first = path[0];
    for (size_t i = 0; i < len; i++)
        if (name[i] == first) name[i] = u'_';
    return true;
}

BOOL WriteThumbnailFile(const Image& image, LPCWSTR path) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return 0;
    // Only the bytes in use: a larger buffer still holds an earlier picture's pixels.
    DWORD bytes = (DWORD)ImagePixelBytes(image.width, image.height);
    if (bytes == 0 || bytes > image.pixel_capacity) return 0;
    SYSTEMTIME now{};
    // The stamp carries local clock time and StampDate converts it back without a zone shift, so
    // it has to be compared with local times.
    GetLocalTime(&now);
    FILETIME stamp{};
    SystemTimeToFileTime(&now, &stamp);
    ThumbnailCacheHeader header{image.width, image.height, (int32_t)bytes, stamp.dwLowDateTime,
                                stamp.dwHighDateTime};
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0, written2 = 0;
    // Each write must succeed and be complete. A partial file can stay on disk, but
    // ReadThumbnailFile rejects it because its header or its pixels come up short.
    BOOL ok = WriteFile(file, &header, sizeof header, &written, nullptr) &&
              written == sizeof header &&
              WriteFile(file, image.pixels, bytes, &written2, nullptr) && written2 == bytes;
    if (ok) FlushFileBuffers(file);
    CloseHandle(file);
    return ok ? 1 : 0;
}

BOOL ReadThumbnailFile(Image& image, LPCWSTR path, FILETIME* stamp) {
    FILE* file = _wfopen(path, u"rb");
    if (!file) return 0;
    ThumbnailCacheHeader header{};
    BOOL ok = 0;
    if (fread(&header, 1, sizeof header, file) == sizeof header) {
        // The header is not yet checked here, so the product is taken in 64 bits, where two
        // positive 32-bit sides times 2 cannot overflow. A 58 by 58 thumbnail needs 6728 bytes.
        uint64_t need = (uint64_t)(uint32_t)header.width * (uint32_t)header.height * 2;
        // The side limit alone would let through 16384 by 16384, which needs 512 MB; together with
        // bytes >= need, the 64 MB cap on bytes rules that out before memory is reserved.
        bool sane =
            header.width > 0 && header.height > 0 && header.width <= THUMBNAIL_CACHE_MAX_SIDE &&
            header.height <= THUMBNAIL_CACHE_MAX_SIDE && header.bytes > 0 &&
            (uint64_t)header.bytes >= need && (uint32_t)header.bytes <= THUMBNAIL_CACHE_MAX_BYTES;
        if (sane && ReserveImagePixels(image, (size_t)header.bytes)) {
            // The image is reused between pictures, and alpha left from an earlier one must not
            // apply to these pixels.
            image.alpha_bytes = 0;
            if (fread(image.pixels, 1, (size_t)header.bytes, file) == (size_t)header.bytes) {
                image.width = header.width;
                image.height = header.height;
                image.pixel_bytes = (DWORD)need;
                if (stamp) *stamp = {header.stamp_low, header.stamp_high};
                ok = 1;
            }
        }
    }
    // The buffer may already be partly overwritten, so the image is marked empty rather than left
    // with its old size. A file that cannot be opened returns earlier and leaves the image
    // untouched.
    if (!ok) {
        image.width = image.height = 0;
        image.pixel_bytes = 0;
    }
    fclose(file);
    return ok;
}
