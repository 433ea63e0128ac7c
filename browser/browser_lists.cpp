// The folder and file lists, the searches, the grid's pictures and the scroll ranges.
#include "browser/browser_lists.h"

#include "browser/browser_steps.h"
#include "browser/browser_list_view.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/image_ops.h"

#include "common/file_kinds.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "file/files.h"
#include "file/find.h"
#include "font/font.h"
#include "oleaut/variant_time.h"
#include "text/wcase.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"
#include "window/cursor.h"

namespace {

// Fills the lists behind the browser's views and works out how far each can scroll. A scan or
// search writes a raw list and its count, sorts it, sets the scroll range, then copies it into
// DisplayList and marks the row ring stale so that the next draw renders it anew. LoadTN does the
// like for pictures and also lays out the grid image, under GridLock and with the thumbnail worker
// stopped. The slides between the file and folder lists picture the old view before its shared
// lists are replaced, and then move to the new one.
LONG s(LONG n) {
    return ScaleForDpi(n);
}

bool EndsWithExtension(LPCWSTR name, LPCWSTR ext) {
    size_t n = wcslen(name), m = wcslen(ext);
    // The length test keeps the index of the dot from going below zero. A name that is just ".wav"
    // still matches, and "wav" without a dot does not.
    if (n < m + 1 || name[n - m - 1] != u'.') return false;
    for (size_t i = 0; i < m; i++)
        if (towlower(name[n - m + i]) != towlower(ext[i])) return false;
    return true;
}

bool IsRoot(LPCWSTR folder) {
    return folder[0] == u'\\' && folder[1] == 0;
}

// "folder\name" ("\name" in the root) into out; false when it does not fit (never cut).
bool JoinPath(LPCWSTR folder, LPCWSTR name, WCHAR* out) {
    // The root is already a single separator, so joining it in the usual way would double it.
    int n = IsRoot(folder) ? _snwprintf(out, MAX_PATH, u"\\%s", name)
                           : _snwprintf(out, MAX_PATH, u"%s\\%s", folder, name);
    // _snwprintf gives a negative result or the full size when there is no room for the
    // terminator. Both count as failure, and out is emptied so that no unterminated text is left.
    if (n < 0 || n >= MAX_PATH) {
        out[0] = 0;
        return false;
    }
    return true;
}

// The listing pattern of a folder ("\*" for the root).
bool FolderPattern(LPCWSTR folder, LPCWSTR tail, WCHAR* out) {
    return JoinPath(folder, tail, out);
}

// Hidden folders are left out of the lists and of the searches below them. IsFile makes no such
// test, so hidden files can still be found.
bool IsVisibleFolder(const WIN32_FIND_DATAW& found) {
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
}

bool IsFile(const WIN32_FIND_DATAW& found) {
    return !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The theme flag is asked first, then programs and exceptions, which share one extension. With no
// flag set the list is one of sounds.
bool MatchesListKind(LPCWSTR name) {
    const BrowserGlobals& g = g_browser;
    if (g.IsThemeList) return IsThemeFileName(name);
    if (g.IsProgramList || g.IsExceptionList) return IsExeFileName(name);
    return IsWavFileName(name);
}

// Calls visit for every entry of the pattern, in the file system's order.
template <class Visit> void ForEachEntry(LPCWSTR pattern, Visit visit) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        visit(found);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

void WaitCursor() {
    SetCursor(LoadCursorW(0, IDC_WAIT));
}

void NormalCursor() {
    SetCursor(0);
}

// Compares without regard to case, and a text that is the start of another comes first, so "abc"
// precedes "ABCD". Equal texts give false both ways round, as a sort needs.
bool TextBefore(const std::u16string& a, const std::u16string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; i++) {
        WCHAR x = towlower(a[i]), y = towlower(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Turns a file time into local time as a day count whose fraction is the time of day, so two dates
// compare as plain numbers. A failed conversion gives 0.
double ModifiedDate(const FILETIME& written) {
    FILETIME local{};
    SYSTEMTIME st{};
    DATE date = 0;
    if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &st)) return 0;
    SystemTimeToVariantTime(&st, &date);
    return date;
}

// The scroll mark of a range that does not fit: scale and length.
void SetScrollMark() {
    BrowserGlobals& g = g_browser;
    g.lists.QuarterHeight = g.ScreenHeight / 4;
    g.ScrollMarkRange = g.ScrollLimit - g.ScreenHeight / 4;
    LONG v = g.layout.BottomBarTop - s(32) - g.StatusBarHeight;
    g.ScrollMarkLength = g.ScrollMarkRange ? -(v * v / g.ScrollMarkRange) : 0;
}

void EnsureRing() {
    BrowserLists& l = g_browser.lists;
    // The ring grows and does not shrink, with at least 16 slots. The marks are kept at least as
    // long, because RenderRow writes both under the same slot number.
    size_t want = g_browser.RingCapacity > 16 ? (size_t)g_browser.RingCapacity : 16;
    while (l.RowRing.size() < want)
        l.RowRing.push_back(std::make_unique<Image>());
    if (l.RowSubFolderMarks.size() < want) l.RowSubFolderMarks.resize(want, 0);
}

// Call this whenever DisplayList changes: RingStart at -1 is what makes the next draw render the
// rows again, and without it the old texts would stay on screen. With a count of 0, RingRows
// becomes 0 and no row is drawn.
void ResetRing(LONG count) {
    BrowserGlobals& g = g_browser;
    EnsureRing();
    g.lists.RingStart = -1;
    g.RingRows = g.RingCapacity < count ? g.RingCapacity : count;
    g.lists.RingTop = 0;
}

} // namespace

bool IsWavFileName(LPCWSTR name) {
    return EndsWithExtension(name, u"wav");
}
bool IsThemeFileName(LPCWSTR name) {
    return EndsWithExtension(name, u"veyra");
}
bool IsExeFileName(LPCWSTR name) {
    return EndsWithExtension(name, u"exe");
}
bool IsExecFileName(LPCWSTR name) {
    return EndsWithExtension(name, u"exec");
}
bool IsBmpFileName(LPCWSTR name) {
    return HasBmpExtension(name);
}
bool IsJpgFileName(LPCWSTR name) {
    return HasJpgExtension(name);
}
bool IsJpegFileName(LPCWSTR name) {
    return EndsWithExtension(name, u"jpeg");
}
bool IsGifFileName(LPCWSTR name) {
    return HasGifExtension(name);
}
bool IsPictureFileName(LPCWSTR name) {
    return IsBmpFileName(name) || IsJpgFileName(name) || IsJpegFileName(name) ||
           HasPngExtension(name) || IsGifFileName(name);
}

// Takes the first character of the path as the separator and cuts at its last occurrence beyond
// the start: "\a\b" becomes "\a", and "\Music" becomes "\".
void GetParentFolder(LPCWSTR path, LPWSTR out, size_t size) {
    if (size == 0) return;
    StringCchCopyW(out, size, path);
    size_t n = wcslen(out);
    // Such a short path has no inner separator to cut at, so its first character is kept, and an
    // empty path stays empty. This also guarantees that the loop below starts at index 2 or
    // higher, so its unsigned index cannot wrap.
    if (n < 3) {
        out[n ? 1 : 0] = 0;
        return;
    }
    for (size_t i = n - 1; i >= 2; i--) {
        if (out[i] == out[0]) {
            out[i] = 0;
            return;
        }
    }
    out[1] = 0;
}

void DropFirstChar(LPCWSTR text, LPWSTR out, size_t size) {
    StringCchCopyW(out, size, text[0] ? text + 1 : text);
}

bool HasSubFolder(LPCWSTR folder) {
    // This folder is answered without reading the disk.
    if (_wcsicmp(folder, u"\\windows") == 0) return true;
    WCHAR pattern[MAX_PATH];
    if (!FolderPattern(folder, u"*", pattern)) return false;
    bool found_one = false;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        // One visible folder settles the answer, so the listing stops there. The loop is written
        // out because ForEachEntry has no way to stop early.
        if (IsVisibleFolder(found)) found_one = true;
    } while (!found_one && FindNextFileW(find, &found));
    FindClose(find);
    return found_one;
}

// Lists the visible folders directly inside ParentFolder. The order of the last steps matters: the
// list is sorted and its count set before the scroll range and the display list are made from
// them.
void ScanSubFolders() {
    BrowserGlobals& g = g_browser;
    g.lists.SubFolderList.clear();
    g.SubFolderCount = 0;
    WaitCursor();
    WCHAR pattern[MAX_PATH];
    if (FolderPattern(g.ParentFolder, u"*", pattern)) {
        ForEachEntry(pattern, [&](const WIN32_FIND_DATAW& found) {
            if (!IsVisibleFolder(found)) return;
            WCHAR entry[MAX_PATH];
            // Entries keep a leading separator so that they can be put straight after the parent's
            // path. RenderRow drops it again for display.
            int n = _snwprintf(entry, MAX_PATH, u"\\%s", found.cFileName);
            if (n < 0 || n >= MAX_PATH) return;
            // A folder whose path would not fit cannot be browsed: not listed.
            WCHAR full[MAX_PATH];
            if (!JoinPath(g.ParentFolder, found.cFileName, full)) return;
            g.lists.SubFolderList.push_back(entry);
        });
    }
    MergeSortList(g.lists.SubFolderList, CompareFolderNames);
    g.SubFolderCount = (LONG)g.lists.SubFolderList.size();
    FitTitleText(g.ParentFolder);
    NormalCursor();
    SetListScrollRange(g.SubFolderCount);
    BuildFolderDisplayList();
    DebugLog(u"loaded folder");
}

void BuildFolderDisplayList() {
    BrowserGlobals& g = g_browser;
    // The entries bring their own separator, so the root contributes nothing: "" and "\Music" make
    // "\Music", where the root's own text would double it.
    LPCWSTR prefix = IsRoot(g.ParentFolder) ? u"" : g.ParentFolder;
    g.lists.DisplayList.clear();
    for (const std::u16string& entry : g.lists.SubFolderList) {
        WCHAR full[MAX_PATH];
        int n = _snwprintf(full, MAX_PATH, u"%s%s", prefix, entry.c_str());
        BrowseItem item;
        item.text = entry;
        // Costs one directory search for each listed folder. The flag ends up as the arrow on the
        // row, and a path that does not fit gets none.
        item.flag = (n >= 0 && n < MAX_PATH && HasSubFolder(full)) ? 1 : 0;
        g.lists.DisplayList.push_back(std::move(item));
    }
    ResetRing(g.SubFolderCount);
    DebugLog(u"ALmx=%d", g.RingRows);
}

// Adds start to FoundFolderList if it holds a fitting file, then does the same for the visible
// folders below it. The result is the number of folders added by this call and those beneath it;
// the caller must clear the list first.
LONG SearchFolders(LPCWSTR start) {
    BrowserGlobals& g = g_browser;
    WCHAR pattern[MAX_PATH];
    if (!FolderPattern(start, u"*", pattern)) return 0;
    DebugLog(u"ds:%s", pattern);
    LONG count = 0;
    bool matched = false;
    std::vector<std::u16string> below;
    ForEachEntry(pattern, [&](const WIN32_FIND_DATAW& found) {
        WCHAR full[MAX_PATH];
        // The first match settles this folder, so it is listed once however many files fit. Later
        // files fail this test and then the folder test too.
        if (!matched && IsFile(found) && MatchesListKind(found.cFileName) &&
            JoinPath(start, found.cFileName, full)) {
            g.lists.FoundFolderList.push_back(start);
            DebugLog(u"sf:%s", start);
            count++;
            matched = true;
            return;
        }
        if (IsVisibleFolder(found)) below.push_back(found.cFileName);
    });
    // Recursing after the listing keeps one find handle open at a time.
    for (const std::u16string& name : below) {
        WCHAR sub[MAX_PATH];
        if (!JoinPath(start, name.c_str(), sub)) continue;
        DebugLog(u"s:%s", sub);
        count += SearchFolders(sub);
    }
    return count;
}

// Works in two passes: the folders that hold a match are collected and sorted, then each is listed
// again for its files. Sorting within each folder keeps one folder's files together in the result.
// Files are appended, so the caller clears FoundFileList beforehand.
LONG SearchFiles(LPCWSTR start) {
    BrowserGlobals& g = g_browser;
    g.lists.FoundFolderList.clear();
    g.lists.FoundFolderCount = SearchFolders(start);
    MergeSortList(g.lists.FoundFolderList, CompareFolderNames);
    LONG added = 0;
    for (LONG i = 0; i < g.lists.FoundFolderCount && i < (LONG)g.lists.FoundFolderList.size();
         i++) {
        LPCWSTR folder = g.lists.FoundFolderList[i].c_str();
        WCHAR pattern[MAX_PATH];
        if (!FolderPattern(folder, u"*", pattern)) continue;
        DebugLog(u"search:%s", pattern);
        std::vector<std::u16string> files;
        ForEachEntry(pattern, [&](const WIN32_FIND_DATAW& found) {
            if (!IsFile(found) || !MatchesListKind(found.cFileName)) return;
            WCHAR full[MAX_PATH];
            if (!JoinPath(folder, found.cFileName, full)) return;
            DebugLog(u"mf:%s", full);
            files.push_back(full);
        });
        MergeSortList(files, CompareFolderNames);
        for (std::u16string& f : files)
            g.lists.FoundFileList.push_back(std::move(f));
        // Moving the strings out empties them but leaves the vector's length, so the count is
        // still right here.
        added += (LONG)files.size();
    }
    return added;
}

void RunFileSearch() {
    BrowserGlobals& g = g_browser;
    g.lists.FoundFileList.clear();
    WaitCursor();
    g.FoundFileCount = SearchFiles(g.BrowsedFolder);
    NormalCursor();
    SetListScrollRange(g.FoundFileCount);
    // The 16 extra characters hold the count: a path of 259 plus a space, two brackets and ten
    // digits makes 272, and the terminator still fits.
    WCHAR title[MAX_PATH + 16];
    _snwprintf(title, MAX_PATH + 16, u"%s (%d)", g.BrowsedFolder, (int)g.FoundFileCount);
    FitTitleText(title);
    DebugLog(u"mY=%d bY=%d", g.ScrollLimit, g.layout.ChoiceButtonTop);
    DebugLog(u"nBM=%d mc=%d", g.FoundFileCount, g.ScrollLimit);
    // A new search starts at the top, because SetListScrollRange clears the offset just for lists
    // that fit the screen.
    g.ScrollOffset = 0;
    g.lists.LastDrawnOffset = 0;
}

void BuildFileDisplayList() {
    BrowserGlobals& g = g_browser;
    g.lists.DisplayList.clear();
    for (const std::u16string& path : g.lists.FoundFileList) {
        BrowseItem item;
        item.text = path;
        g.lists.DisplayList.push_back(std::move(item));
    }
    ResetRing(g.FoundFileCount);
    // One flag for each display row, all cleared, so that IsRowAdded can use the row number
    // directly.
    g.lists.AddedFlags.assign(g.lists.DisplayList.size(), 0);
}

void LoadFileList() {
    BrowserGlobals& g = g_browser;
    RunFileSearch();
    if (g.FoundFileCount)
        BuildFileDisplayList();
    else {
        // The old rows have to go as well, or an empty search would leave the previous list behind
        // for drawing and for IsRowAdded.
        g.lists.DisplayList.clear();
        g.lists.AddedFlags.clear();
        ResetRing(0);
    }
}

bool CompareFolderNames(const std::u16string& a, const std::u16string& b) {
    return TextBefore(a, b);
}

// Orders by date or by full path, as SortByTime says. The pictures come from one folder, so
// comparing paths amounts to comparing file names.
bool ComparePictures(const BrowseItem& a, const BrowseItem& b) {
    const BrowserGlobals& g = g_browser;
    bool ascending = g.SortAscending != 0;
    if (g.SortByTime) return a.modified < b.modified ? ascending : !ascending;
    return TextBefore(a.text, b.text) ? ascending : !ascending;
}

// Builds the picture list and the grid image that the thumbnails are drawn into. With resort_only
// set, the folder is not read again: the known pictures are just sorted and the grid laid out
// anew. No thumbnail pass is started here; callers ask for it when there are pictures.
void LoadTN(BYTE resort_only) {
    BrowserGlobals& g = g_browser;
    BrowserLists& l = g.lists;
    // The worker reads the list and draws into the grid: it must be idle while both change.
    AbortThumbnails();
    if (!resort_only) {
        g.PictureCount = 0;
        l.PictureList.clear();
        WaitCursor();
        WatchFolder();
        WCHAR pattern[MAX_PATH];
        if (FolderPattern(g.BrowsedFolder, u"*.*", pattern)) {
            DebugLog(u"LoadTN(B) %s", pattern);
            ForEachEntry(pattern, [&](const WIN32_FIND_DATAW& found) {
                if (!IsFile(found) || !IsPictureFileName(found.cFileName)) return;
                WCHAR full[MAX_PATH];
                if (!JoinPath(g.BrowsedFolder, found.cFileName, full)) return;
                BrowseItem item;
                item.text = full;
                item.modified = ModifiedDate(found.ftLastWriteTime);
                l.PictureList.push_back(std::move(item));
            });
        }
        g.PictureCount = (LONG)l.PictureList.size();
    }
    // DrawListView copies the grid under the same lock, so it waits until the list, the measures
    // and the background agree again.
    EnterCriticalSection(&g.GridLock);
    if (g.PictureCount) MergeSortList(l.PictureList, ComparePictures);
    NormalCursor();

    LONG H = g.ScreenHeight;
    LONG columns = g.GridColumns ? g.GridColumns : 1;
    // Rounds up, so a part-filled row counts: 10 pictures in 3 columns give (3 + 10 - 1) / 3 = 4
    // rows.
    LONG rows = (columns + g.PictureCount - 1) / columns;
    LONG grid_height = g.GridCellSize * rows;
    // Scrolling ends when the bottom of the rows reaches mid-screen. With a height of 800 and ten
    // rows of 150 the limit is 400 - 1500 = -1100.
    g.ScrollLimit = H / 2 - grid_height;
    LONG thumb = g.GridThumbSize ? g.GridThumbSize : 1;
    // The rows count as too many when they exceed what the screen holds less two. At a height of
    // 800 and thumbnails of 140, 5 - 2 = 3 rows still stay put and a fourth makes the grid scroll.
    if (rows > H / thumb - 2) {
        SetScrollMark();
        // Half a screen of margin above, the rows, and a screen's height below. In the example
        // above the image is 2700 high and is drawn at -1500 at the limit, so its end lies at
        // 1200, well past the screen's edge.
        l.GridImageHeight = (LONG)(1.5 * H) + grid_height;
    } else {
        g.ScrollLimit = 0;
        // Without scrolling the image is drawn half a screen up, so one and a half screens just
        // reach the bottom edge.
        l.GridImageHeight = (LONG)(1.5 * H);
        g.ScrollMarkLength = 0;
    }
    l.GridScrollMarkLength = g.ScrollMarkLength;
    MakeGridBackground(l.GridImageHeight);

    Image text;
    LONG text_y = RenderGridTitle(text);
    DrawImageIntoImage(g.images.ThumbnailGrid, g.display, text, 0, text_y, 0, 0, 0, 0, BlitColorKey,
                       32);
    if (!g.PictureCount)
        DrawImageIntoImage(g.images.ThumbnailGrid, g.display, g.images.NoPictureImage, s(8),
                           s(55) + H / 2, 0, 0, 0, 0, BlitColorKey, 32);
    LeaveCriticalSection(&g.GridLock);
    DebugLog(u"nTB=%d MCY=%d", g.PictureCount, g.ScrollLimit);
}

LONG RenderGridTitle(Image& image) {
    BrowserGlobals& g = g_browser;
    LONG W = g.ScreenWidth, H = g.ScreenHeight;
    WCHAR title[MAX_PATH + 16];
    if (g.PictureCount)
        _snwprintf(title, MAX_PATH + 16, u"%s (%d)", g.BrowsedFolder, (int)g.PictureCount);
    else
        StringCchCopyW(title, MAX_PATH + 16, g.BrowsedFolder);
    // The box is as tall as the margin above the rows; the image takes the wrapped text's
    // height.
    RenderText(image, g.display, g.TextHeight, 400, 0x0A0A0A, title, DT_CENTER | DT_WORDBREAK,
               W - 10, H / 2, 0, 0xC8C8C8, FALSE, 0);
    // The position is within the grid image, hence the half screen added for its upper margin. It
    // needs the rendered height, so the text comes first: unscaled, a title 10 high on a screen of
    // 800 lands at 2 + 25 + 400 = 427.
    return (s(28) / 2 - GetImageSize(image).cy) / 2 + s(25) + H / 2;
}

void SetListScrollRange(LONG count) {
    BrowserGlobals& g = g_browser;
    g.ScrollLimit = g.ScreenHeight / 2 - count * g.ListRowHeight;
    // A list this short stays still. With a height of 800 and rows of 40 the bound is 20 - 3 = 17:
    // 16 entries do not scroll, while 17 do, with a limit of 400 - 680 = -280.
    if (count < g.ScreenHeight / g.ListRowHeight - 3) {
        g.ScrollOffset = g.ScrollLimit = g.ScrollMarkLength = 0;
    } else {
        SetScrollMark();
    }
    DebugLog(u"nF=%d mc=%d", count, g.ScrollLimit);
}

void RefreshThumbnails() {
    BrowserGlobals& g = g_browser;
    // Also an empty grid: a picture copied into it must appear.
    AbortThumbnails();
    LoadTN(0);
    // An empty grid has nothing for the worker to draw; LoadTN has already put the no-picture
    // image there.
    if (g.PictureCount) RequestThumbnailPass();
}

bool IsRowAdded(LONG row) {
    const BrowserGlobals& g = g_browser;
    if (!g.IsExceptionList) return false;
    // A row outside either list counts as not added, so callers may pass a computed row without
    // checking it.
    if (row < 0 || row >= (LONG)g.lists.DisplayList.size() ||
        row >= (LONG)g.lists.AddedFlags.size())
        return false;
    return g.lists.AddedFlags[row] != 0;
}

void WatchFolder() {
    BrowserGlobals& g = g_browser;
    // The watch on the previous folder is ended before the new one begins, so one runs at a time.
    // WatchActive becomes 0 if the start fails, and the next call then has nothing to stop.
    if (g.WatchActive) StopFolderWatch();
    g.WatchActive = StartFolderWatch(g.BrowserWindow, g.BrowsedFolder) ? 1 : 0;
    WriteLog(u"RD(%s) %d", g.BrowsedFolder, (int)g.WatchActive);
}

// Goes from the folder list to the files found under ParentFolder. The grid image serves as the
// canvas for the outgoing view, which is why the thumbnail worker is stopped first.
void SlideToFileList() {
    BrowserGlobals& g = g_browser;
    AbortThumbnails();
    // This must come before LoadFileList, which replaces the DisplayList and resets the ring that
    // both lists share.
    DrawFolderListImage(g.images.ThumbnailGrid);
    // The search below reads BrowsedFolder, so it has to be set by now.
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, g.ParentFolder);
    g.ViewMode = ViewFiles;
    LoadFileList();
    g.ScrollOffset = 0;
    ClearBackBuffer(g.display, 255);
    DrawFileList(g.ScrollOffset);
    CaptureListImage(g.images.ViewerSlots[0]);
    SlideImages(g.images.ThumbnailGrid, g.images.ViewerSlots[0], 0, 0, 0, 0, 1, 0, 15, 0);
    g.KineticDistY = 0;
    g.KineticTimeY = 0;
}

// The way back: the folder list comes in from the left while the file list leaves to the right.
void SlideToFolderList() {
    BrowserGlobals& g = g_browser;
    AbortThumbnails();
    g.KineticDistY = 0;
    g.KineticTimeY = 0;
    g.Overscroll = 0;
    g.ViewMode = ViewFolders;
    StringCchCopyW(g.ParentFolder, MAX_PATH, g.SavedFolder);
    ClearBackBuffer(g.display, 255);
    // The file list is drawn and captured at its old scroll position. ScanSubFolders then replaces
    // the shared rows, and the offset is cleared after that for the folder list.
    DrawFileList(g.ScrollOffset);
    CaptureListImage(g.images.ViewerSlots[0]);
    ScanSubFolders();
    g.ScrollOffset = 0;
    DrawFolderListImage(g.images.ThumbnailGrid);
    SlideImages(g.images.ThumbnailGrid, g.images.ViewerSlots[0], 0, 0, 0, 0, 2, 0, 15, 0);
    g.BarsShown = 1;
    // The captured file list has done its work once the slide is over, so its image is emptied.
    ResetImage(g.images.ViewerSlots[0], FALSE);
    g.MenuState = MenuNone;
    g.ScrollMarkAlpha = 0;
}

// Opens ParentFolder as a picture grid. The outgoing picture is what ViewerSlots[0] already holds,
// since nothing here fills it.
void SlideToBrowse() {
    BrowserGlobals& g = g_browser;
    DebugLog(u"Slide to Browse %s", g.ParentFolder);
    AbortThumbnails();
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, g.ParentFolder);
    g.ViewMode = ViewGrid;
    g.ScrollOffset = 0;
    LoadTN(0);
    // Skips the grid's upper margin, so the image slides in at the height where DrawListView will
    // draw it.
    LONG grid_y = -g.ScreenHeight / 2;
    if (g.PictureCount) {
        RequestThumbnailPass();
    } else if (HasSubFolder(g.ParentFolder)) {
        DebugLog(u"Revert to Browse %s", g.ParentFolder);
        g.ViewMode = ViewFolders;
        ScanSubFolders();
        DrawFolderListImage(g.images.ThumbnailGrid);
        // The folder list has no upper margin to skip, and 0 lets SlideImages centre the image
        // vertically.
        grid_y = 0;
    }
    SlideImages(g.images.ViewerSlots[0], g.images.ThumbnailGrid, 0, 0, 0, grid_y, 1, 0, 15, 0);
    g.KineticDistY = 0;
    g.KineticTimeY = 0;
}
