// Presses and releases in the lists and the grid, the pop-up menus and the choice bars, and
// the choices handed to the settings program.
#include "browser/bars_menu.h"
#include "browser/browser_globals.h"
#include "browser/browser_steps.h"
#include "browser/browser_list_view.h"
#include "browser/browser_lists.h"
#include "browser/browser_log.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/result_store.h"
#include "browser/thumbnail_worker.h"
#include "browser/viewer.h"

#include "common/display.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "settings_schema.h"
#include "sound/sound.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/message.h"
#include "window/window.h"

namespace {

// SND_ASYNC (1) plus SND_NODEFAULT (2): the call returns while the sound plays, and a missing file
// stays silent instead of giving the default sound.
constexpr UINT SND_ASYNC_NODEFAULT = 3;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

// The right and bottom edges are outside, so two buttons that touch never both claim a point, and
// an empty size contains nothing.
bool Inside(LONG x, LONG y, LONG left, LONG top, LONG width, LONG height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

// A gap of s(4) lies above each row. With MenuTop 100, rows 30 high and no scaling, the rows start
// at 104, 138 and 172. A row equal to MenuRowCount is valid too and gives the base for Cancel.
LONG MenuRowTop(LONG row) {
    const BrowserGlobals& g = g_browser;
    return g.MenuTop + s(4) + row * (g.MenuRowHeight + s(4));
}

LONG MenuLeft() {
    return (g_browser.ScreenWidth - g_browser.MenuRowWidth) / 2;
}

// The menu row under the point, MENU_ROWS for the Cancel row, -1 for none.
int MenuRowAt(LONG x, LONG y) {
    const BrowserGlobals& g = g_browser;
    if (x < MenuLeft() || x >= MenuLeft() + g.MenuRowWidth) return -1;
    // Bounded by MENU_ROWS as well as the count, because the result indexes the MenuRows marks and
    // MENU_ROWS itself stands for Cancel. A point in a gap matches no row.
    for (int row = 0; row < g.MenuRowCount && row < MENU_ROWS; row++)
        if (y >= MenuRowTop(row) && y < MenuRowTop(row) + g.MenuRowHeight) return row;
    // Cancel follows the last row in use with s(6) of extra space. Three rows of 30 from MenuTop
    // 100 put it at 206 + 6 = 212.
    LONG cancel = MenuRowTop(g.MenuRowCount) + s(6);
    if (y >= cancel && y < cancel + g.MenuRowHeight) return MENU_ROWS;
    return -1;
}

// These states use the left, middle and right buttons, with the right one cancelling. The other
// choices use Ok and Cancel. Press and release both ask here, so they agree on which marks count.
bool IsThreeButtonChoice(BYTE state) {
    return state == MenuPictureOrientation || state == MenuFolderOrientation ||
           state == MenuSoundTarget;
}

bool OnChoiceButton(LONG x, LONG y, LONG left) {
    const BrowserGlobals& g = g_browser;
    return Inside(x, y, left, g.layout.ChoiceButtonTop, g.ButtonWidth, g.ButtonHeight);
}

// 0 back, 1 menu, 2 close: the third of the bottom bar under x.
int BottomBarButton(LONG x) {
    LONG W = g_browser.ScreenWidth;
    // The middle third takes the remainder of the division: at width 320 the limits are 106 and
    // 214, leaving it 108 wide. The viewer's top band is divided the same way.
    return x < W / 3 ? 0 : x < W - W / 3 ? 1 : 2;
}

// Only marks what is under the pen. The action waits for ReleaseMenu or ReleaseChoice, which need
// both the mark and a release on the same item, so sliding off cancels it.
void PressMenuOrChoice(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    PressMarks& p = g.press;
    const BrowserLayout& l = g.layout;
    if (g.MenuOpen) {
        int row = MenuRowAt(x, y);
        if (row == MENU_ROWS)
            p.MenuCancel = 1;
        else if (row >= 0)
            p.MenuRows[row] = 1;
        return;
    }
    if (IsThreeButtonChoice(g.MenuState)) {
        p.ChoiceLeft = OnChoiceButton(x, y, l.ChoiceLeftX);
        p.ChoiceMiddle = OnChoiceButton(x, y, l.ChoiceMiddleX);
        p.ChoiceRight = OnChoiceButton(x, y, l.ChoiceRightX);
    } else {
        p.Ok = OnChoiceButton(x, y, l.OkButtonX);
        p.CancelChoice = OnChoiceButton(x, y, l.CancelButtonX);
    }
}

void PressBottomBar(LONG x) {
    BrowserGlobals& g = g_browser;
    int button = BottomBarButton(x);
    if (button == 0) g.press.Back = 1;
    // The menu button works in the grid alone; in the folder list this third does nothing.
    if (button == 1 && g.ViewMode == ViewGrid) g.press.MenuButton = 1;
    if (button == 2) g.press.Close = 1;
}

// Lets the following moves scroll the list. Clearing the distance also catches a list still
// gliding from an earlier fling, so the new drag starts from rest.
void ArmDrag() {
    BrowserGlobals& g = g_browser;
    g.PenDown = 1;
    g.KineticDistY = 0;
    g.KineticTimeY = 0;
}

void SetPressPoint(LONG x, LONG y) {
    g_browser.lists.PressPointX = x;
    g_browser.lists.PressPointY = y;
}

LONG FolderRowAt(LONG y) {
    const BrowserGlobals& g = g_browser;
    // Undoes the bars and the scroll to get a list position. With bars of 50 in all, rows of 28, y
    // 120 and offset -56, this is 126 / 28 = row 4. The result may lie past the last folder, so
    // callers compare it with SubFolderCount.
    return (y - g.StatusBarHeight - g.HeaderBandHeight - g.ScrollOffset) / s(28);
}

void PressFolders(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    LONG W = g.ScreenWidth, H = g.ScreenHeight;
    if (y < g.StatusBarHeight || y >= H - s(50) || y - g.ScrollOffset < s(20)) {
        SetPressPoint(0, 0);
        return;
    }
    SetPressPoint(x, y);
    RECT& r = g.press.PressedRect;
    // The header takes its mark without arming a drag, so a press there cannot scroll the list.
    if (y < g.StatusBarHeight + g.HeaderBandHeight) {
        g.press.HeaderRow = 1;
        r = {0, g.StatusBarHeight + s(5), W, g.StatusBarHeight + s(28)};
        return;
    }
    // Armed before the row is known, so the list can also be dragged by the empty space under the
    // last folder.
    ArmDrag();
    LONG row = FolderRowAt(y);
    g.lists.PressedFolderRow = row;
    // The strip of s(40) at the right belongs to the arrow and gets no highlight. The row was
    // stored above all the same, so a release on the arrow still knows its folder.
    if (row >= 0 && row < g.SubFolderCount && x < W - s(40)) {
        g.press.FolderRow = 1;
        LONG top = g.StatusBarHeight + g.HeaderBandHeight + g.ScrollOffset + row * s(28);
        LONG arrow = GetImageSize(g.images.SubFolderArrowImage).cx;
        r = {s(5), top, W - s(10) - arrow, top + s(28)};
    }
}

LONG ThumbnailAt(LONG x, LONG y) {
    const BrowserGlobals& g = g_browser;
    // A grid without a cell size has no thumbnails, and the divisions below need a divisor.
    if (!g.GridCellSize) return -1;
    // With cells of 80, 4 columns, s(50) = 50 and offset -160, the point (170, 100) is in row 210
    // / 80 = 2 and column 2, which is thumbnail 10.
    return ((y - s(50) - g.ScrollOffset) / g.GridCellSize) * g.GridColumns + x / g.GridCellSize;
}

void PressGrid(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    if (y < g.StatusBarHeight || y >= g.layout.BottomBarTop || y - g.ScrollOffset < s(50)) {
        SetPressPoint(0, 0);
        return;
    }
    SetPressPoint(x, y);
    ArmDrag();
    LONG t = ThumbnailAt(x, y);
    g.lists.PressedThumbnail = t;
    DebugLog(u"Pressed TN:%d (%d)", t, g.PictureCount);
    // The index is stored even when no picture is there, and ReleaseGrid tests it again. An index
    // of 0 or more also proves that GridCellSize is not 0, so the divisions below can run.
    if (t >= 0 && t < g.PictureCount) {
        g.press.Thumbnail = 1;
        LONG column = x / g.GridCellSize, row = (y - s(50) - g.ScrollOffset) / g.GridCellSize;
        LONG left = s(1) + g.GridCellSize * column;
        LONG top = s(50) + g.ScrollOffset + g.GridCellSize * row;
        g.press.PressedRect = {left, top, left + g.GridThumbSize, top + g.GridThumbSize};
    }
}

void PressViewer(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    PressMarks& p = g.press;
    const BrowserLayout& l = g.layout;
    LONG top_band = g.StatusBarHeight + g.HeaderBandHeight;
    if (g.BarsShown && y >= g.StatusBarHeight && y < top_band) {
        int b = BottomBarButton(x);
        p.Back = b == 0;
        p.MenuButton = b == 1;
        p.Close = b == 2;
        // Leaves PenDown clear, so a press on the bars can neither swipe nor pan the picture.
        return;
    }
    if (g.BarsShown && y >= l.BottomBarTop) {
        LONG W = g.ScreenWidth;
        LONG zw = g.ZoomButtonWidth, aw = g.ArrowButtonWidth;
        if (x < l.ZoomOutX + zw)
            p.ZoomOut = 1;
        else if (x >= l.ZoomInX && x < W)
            p.ZoomIn = 1;
        else if (x >= l.PreviousX && x < l.PreviousX + aw)
            p.Previous = 1;
        else if (x >= l.NextX && x < l.NextX + aw)
            p.Next = 1;
        return;
    }
    SetPressPoint(x, y);
    // Sets PenDown without ArmDrag. The swipe sums are cleared elsewhere: by the kinetic step in
    // the picture view and by each move in the zoom.
    g.PenDown = 1;
}

LONG FileRowAt(LONG y) {
    const BrowserGlobals& g = g_browser;
    // Counted from where the rows are drawn.
    LONG from = y - g.ScrollOffset - s(48);
    // The sign must be tested before the division, which rounds toward zero: with rows of 30, a
    // point 10 above the list would otherwise count as row 0. ListRowHeight must not be 0 here.
    return from < 0 ? -1 : from / g.ListRowHeight;
}

// A SelectedRow of -1 means that no file is chosen. SelectedPath keeps its old text, so the row is
// what tells whether it counts.
void SelectionCleared() {
    BrowserGlobals& g = g_browser;
    g.press.FileRow = 0;
    g.lists.SelectedRow = -1;
}

void PostToSettings(UINT msg) {
    // The settings window uses one string as both class and title. If it is not open, nothing is
    // sent. Posting does not wait for an answer, so what the message refers to must be stored
    // beforehand.
    if (HWND settings = FindWindowW(SETTINGS_WINDOW, SETTINGS_WINDOW))
        PostMessageW(settings, msg, 0, 0);
}

void RenderChoiceTitle(LPCWSTR text) {
    BrowserGlobals& g = g_browser;
    ResetImage(g.images.MenuTitleImage, FALSE);
    RenderText(g.images.MenuTitleImage, g.display, s(15), 700, 0xFFFFFF, text, DT_SINGLELINE, 0, 0,
               0, 0, FALSE, 0);
}

void RenderPathImage(LPCWSTR path) {
    BrowserGlobals& g = g_browser;
    ResetImage(g.images.TitleTextImage, FALSE);
    RenderText(g.images.TitleTextImage, g.display, s(12), 400, 0xFFFFFF, path, DT_SINGLELINE, 0, 0,
               0, 0, FALSE, 0);
}

// The two captions are shared by the orientation and sound choices, so they must be rendered anew
// whenever one of these is prepared.
void RenderLabels(LPCWSTR left, LPCWSTR middle) {
    BrowserGlobals& g = g_browser;
    ResetImage(g.images.ChoiceLeftCaptionImage, FALSE);
    ResetImage(g.images.ChoiceMiddleCaptionImage, FALSE);
    RenderText(g.images.ChoiceLeftCaptionImage, g.display, g.TextHeight, 700, 0x0A0A0A, left,
               DT_SINGLELINE, 0, 0, 0, 0xC8C8C8, FALSE, 0);
    RenderText(g.images.ChoiceMiddleCaptionImage, g.display, g.TextHeight, 700, 0x0A0A0A, middle,
               DT_SINGLELINE, 0, 0, 0, 0xC8C8C8, FALSE, 0);
}

void StopPreview() {
    BrowserGlobals& g = g_browser;
    // The stop function may be absent, in which case a preview plays on to its end.
    if (g.SndStopProc) g.SndStopProc(SND_SCOPE_PROCESS, nullptr);
}

void MinimiseFromCorner() {
    BrowserGlobals& g = g_browser;
    FadeOutDisplay(g.display, (BYTE)s(2));
    SuspendDisplay(g.display);
    ShowWindow(g.BrowserWindow, SW_MINIMIZE);
}

bool IsCorner(LONG x, LONG y) {
    // The corner is counted in plain pixels, not scaled ones. On a screen 240 wide it covers x
    // from 221 and y from 0 to 19.
    return x > g_browser.ScreenWidth - 20 && y < 20;
}

// Back in the grid: to the folder list of the folder the grid came from.
void BackFromGrid() {
    BrowserGlobals& g = g_browser;
    // The worker has to be finished before the list is drawn further down, because that goes into
    // the image the thumbnails are drawn in.
    AbortThumbnails();
    StringCchCopyW(g.ParentFolder, MAX_PATH, g.SavedFolder);
    g.ViewMode = ViewFolders;
    // The outgoing view is kept before the new list is drawn, since the slide needs both images at
    // once.
    CaptureListImage(g.images.ViewerSlots[0]);
    ScanSubFolders();
    g.ScrollOffset = 0;
    DrawFolderListImage(g.images.ThumbnailGrid);
    SlideImages(g.images.ThumbnailGrid, g.images.ViewerSlots[0], 0, 0, 0, 0, 2, 0, 15, 0);
    g.BarsShown = 1;
}

void UpOneFolder() {
    BrowserGlobals& g = g_browser;
    AbortThumbnails();
    WCHAR* cut = wcsrchr(g.ParentFolder, u'\\');
    if (cut == g.ParentFolder)
        g.ParentFolder[1] = 0;
    else if (cut)
        *cut = 0;
    // The old list must be drawn before ScanSubFolders replaces its rows, or both sides of the
    // slide would show the new folder.
    DrawFolderListImage(g.images.ViewerSlots[0]);
    ScanSubFolders();
    g.ScrollOffset = 0;
    DrawFolderListImage(g.images.ThumbnailGrid);
    SlideImages(g.images.ThumbnailGrid, g.images.ViewerSlots[0], 0, 0, 0, 0, 2, 0, 15, 0);
}

void ReleaseBottomBar(LONG x) {
    BrowserGlobals& g = g_browser;
    int button = BottomBarButton(x);
    // A button acts when the release falls in the same third that the press marked. Back then
    // depends on the view: the grid returns to its folder list, the folder list climbs one level
    // and the file list slides back to the folders.
    if (button == 0 && g.press.Back) {
        if (g.ViewMode == ViewGrid)
            BackFromGrid();
        else if (g.ViewMode == ViewFolders)
            UpOneFolder();
        else if (g.ViewMode == ViewFiles)
            SlideToFolderList();
    } else if (button == 1 && g.press.MenuButton && g.ViewMode == ViewGrid) {
        g.MenuTop = g.MenuRestTop;
        g.MenuState = MenuFolder;
        g.MenuOpen = 1;
        BuildMenuRows();
    } else if (button == 2 && g.press.Close) {
        RequestClose();
    }
}

// Opens a folder or steps into it. file_request is true when a file is being chosen, which leads
// to the file list in place of the picture grid.
void ReleaseFolders(LONG x, LONG y, bool file_request) {
    BrowserGlobals& g = g_browser;
    if (!IsNearPress(x, y, 10)) return;
    if (g.press.HeaderRow && y < g.StatusBarHeight + g.HeaderBandHeight) {
        // The header stands for the current folder itself, so ParentFolder does not change. The
        // saved copy is what BackFromGrid returns to.
        StringCchCopyW(g.SavedFolder, MAX_PATH, g.ParentFolder);
        if (file_request) {
            SlideToFileList();
        } else {
            DrawFolderListImage(g.images.ViewerSlots[0]);
            SlideToBrowse();
        }
        return;
    }
    if (!g.PenDown || !IsFirmPress() || y - g.ScrollOffset < s(20)) return;
    // The row comes from the press, so a small movement before the release cannot switch to a
    // neighbouring folder.
    LONG row = g.lists.PressedFolderRow;
    if (!file_request) DebugLog(u"pressed folder %d(%d)", row, g.SubFolderCount);
    if (row < 0 || row >= g.SubFolderCount) return;
    StringCchCopyW(g.SavedFolder, MAX_PATH, g.ParentFolder);
    WCHAR next[MAX_PATH];
    const std::u16string& entry = g.lists.SubFolderList[row];
    int n =
        _snwprintf(next, MAX_PATH, u"%s%s",
                   (g.ParentFolder[0] == u'\\' && g.ParentFolder[1] == 0) ? u"" : g.ParentFolder,
                   entry.c_str());
    // A negative count means the path was cut off, and a count of MAX_PATH leaves no room for the
    // terminator. Both give up before ParentFolder is changed.
    if (n < 0 || n >= MAX_PATH) return;
    // Read before ScanSubFolders, which refills the lists for the new folder. After that, the row
    // and the entry reference no longer belong to the folder pressed.
    bool has_sub = g.lists.DisplayList[row].flag != 0;
    StringCchCopyW(g.ParentFolder, MAX_PATH, next);
    DrawFolderListImage(g.images.ViewerSlots[0]);
    ScanSubFolders();
    bool arrow = x > g.ScreenWidth - s(40);
    // The arrow goes one level deeper within the folder list. While pictures are browsed, a folder
    // without subfolders has no level to show, so its arrow opens it like the rest of the row.
    if (arrow && (file_request || has_sub)) {
        g.ScrollOffset = 0;
        AbortThumbnails(); // the grid image becomes the list: no pass may draw into it
        DrawFolderListImage(g.images.ThumbnailGrid);
        SlideImages(g.images.ViewerSlots[0], g.images.ThumbnailGrid, 0, 0, 0, 0, 1, 0, 15, 0);
        return;
    }
    if (file_request)
        SlideToFileList();
    else
        SlideToBrowse();
}

void ReleaseGrid(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    if (!IsNearPress(x, y, 10) || !IsFirmPress() || y < g.ScrollOffset + s(50)) return;
    // The next picture starts unpanned, whatever the last zoom left behind.
    g.PanX = g.PanY = 0;
    LONG t = g.lists.PressedThumbnail;
    DebugLog(u"Select TN:%d (%d)", t, g.PictureCount);
    // The count is tested again at the release, which also covers the -1 of a grid without cells.
    if (t < 0 || t >= g.PictureCount) return;
    ViewThumbnail(t);
}

void ReleaseViewer(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    PressMarks& p = g.press;
    const BrowserLayout& l = g.layout;
    // With the bars hidden their areas count as picture, so a tap there goes on to the toggle at
    // the end.
    if (g.BarsShown) {
        LONG top_band = g.StatusBarHeight + g.HeaderBandHeight;
        if (y >= g.StatusBarHeight && y < top_band) {
            int b = BottomBarButton(x);
            if (b == 0 && p.Back) LeaveViewer();
            if (b == 1 && p.MenuButton) {
                g.MenuTop = g.MenuRestTop;
                g.MenuState = MenuPicture;
                g.MenuOpen = 1;
                BuildMenuRows();
            }
            if (b == 2 && p.Close) RequestClose();
            // A release on the band ends here even when no button matched, so a missed button does
            // not hide the bars.
            return;
        }
        if (y >= l.BottomBarTop) {
            bool zoom = g.ViewMode == ViewZoom;
            if (p.ZoomOut && x < l.ZoomOutX + g.ZoomButtonWidth) {
                if (zoom)
                    StepZoom(u'(');
                else
                    StartZoom(u'(');
            } else if (p.ZoomIn && x >= l.ZoomInX) {
                if (zoom)
                    StepZoom(u'&');
                else
                    StartZoom(u'&');
            } else if (p.Previous && x >= l.PreviousX && x < l.PreviousX + g.ArrowButtonWidth) {
                // The second argument is 1 for the on-screen buttons and 0 for keys and swipes.
                ShowPreviousPicture(0, 1);
                if (zoom) LeaveZoom();
            } else if (p.Next && x >= l.NextX && x < l.NextX + g.ArrowButtonWidth) {
                ShowNextPicture(0, 1);
                if (zoom) LeaveZoom();
            }
            return;
        }
    }
    if (IsNearPress(x, y, 10) && IsBarTogglePress()) g.BarsShown = !g.BarsShown;
}

// A release on an open menu: 1 when it was handled.
bool ReleaseMenu(LONG x, LONG y, bool file_request) {
    BrowserGlobals& g = g_browser;
    PressMarks& p = g.press;
    int row = MenuRowAt(x, y);
    if (row == MENU_ROWS && p.MenuCancel) {
        g.MenuOpen = 0;
        // In a file list, leaving the sound menu also silences the preview and gives up the chosen
        // file.
        if (file_request) {
            StopPreview();
            SelectionCleared();
        }
    } else if (row >= 0 && row < MENU_ROWS && p.MenuRows[row]) {
        if (g.MenuState == MenuSound)
            HandleSoundMenuChoice(row);
        else
            HandleMenuChoice(row);
    }
    return true;
}

void ReleaseChoice(LONG x, LONG y, bool file_request) {
    BrowserGlobals& g = g_browser;
    PressMarks& p = g.press;
    const BrowserLayout& l = g.layout;
    if (IsThreeButtonChoice(g.MenuState)) {
        bool left = p.ChoiceLeft && OnChoiceButton(x, y, l.ChoiceLeftX);
        bool middle = p.ChoiceMiddle && OnChoiceButton(x, y, l.ChoiceMiddleX);
        bool right = p.ChoiceRight && OnChoiceButton(x, y, l.ChoiceRightX);
        if (right) {
            g.MenuState = MenuNone;
            if (file_request) SelectionCleared();
            return;
        }
        // A release beside the buttons leaves the choice open.
        if (!left && !middle) return;
        switch (g.MenuState) {
        case MenuPictureOrientation:
            // Left is portrait and middle is landscape, in the order of the captions
            // BuildOrientationChoice renders. The two strings must stay paired, as each
            // orientation has its own bitmap and value name.
            SetAsWallpaper(left ? u"lumop.bmp" : u"lumol.bmp", left ? u"Wallpaper" : u"WallpaperL");
            g.MenuState = MenuNone;
            RequestClose();
            break;
        case MenuFolderOrientation:
            ChooseFolderWallpaper(left ? u"Wallpaper" : u"WallpaperL");
            break;
        case MenuSoundTarget:
            // Left is the lock sound and middle the unlock sound, matching the captions rendered
            // in ReleaseFiles.
            ChooseSound(left ? u"LockSound" : u"UnlockSound");
            break;
        }
        return;
    }
    bool ok = p.Ok && OnChoiceButton(x, y, l.OkButtonX);
    bool cancel = p.CancelChoice && OnChoiceButton(x, y, l.CancelButtonX);
    if (cancel) {
        g.MenuState = MenuNone;
        if (file_request) SelectionCleared();
        return;
    }
    if (!ok) return;
    switch (g.MenuState) {
    case MenuConfirmDelete:
        // The error code is read right after the failure, before another call can replace it. The
        // choice closes in either case.
        if (!DeletePicture()) ShowErrorBox(u"Deletion Failed - %s", GetLastError());
        g.MenuState = MenuNone;
        break;
    case MenuTheme:
        ChooseTheme();
        break;
    case MenuRunProgram:
        ChooseUnlockProgram();
        break;
    case MenuExceptionProgram:
        ChooseException();
        break;
    default:
        break;
    }
}

void ReleaseFiles(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    if (g.IsExceptionList && g.press.Done && IsNearPress(x, y, 10)) {
        RequestClose();
        return;
    }
    // PenDown shows that the press began in the list, as presses on the bars or in the margins do
    // not arm a drag.
    if (!g.PenDown || !IsNearPress(x, y, 10) || !IsFirmPress() || y < g.ScrollOffset + s(50))
        return;
    LONG row = FileRowAt(y);
    // The row is tested against the list's real size as well as the count, because it indexes
    // DisplayList just below.
    if (row < 0 || row >= g.FoundFileCount || row >= (LONG)g.lists.DisplayList.size()) return;
    if (IsRowAdded(row)) return;
    g.lists.SelectedRow = row;
    // The path is copied because the user answers later, and the Choose functions take it from
    // here.
    StringCchCopyW(g.lists.SelectedPath, MAX_PATH, g.lists.DisplayList[row].text.c_str());
    LPCWSTR title = nullptr;
    if (g.IsThemeList) {
        g.MenuState = MenuTheme;
        title = g.texts.LoadThisTheme;
    } else if (g.IsProgramList) {
        g.MenuState = MenuRunProgram;
        title = g.texts.UnlockRunExe;
    } else if (g.IsExceptionList) {
        g.MenuState = MenuExceptionProgram;
        title = g.texts.AddThisExe;
    } else {
        // Sounds are what remains when no other kind of list is set. Their captions are rendered
        // now, since HandleSoundMenuChoice later renders only the title when it asks for lock or
        // unlock.
        RenderLabels(g.texts.Lock, g.texts.Unlock);
        g.MenuTop = g.MenuRestTop;
        g.MenuState = MenuSound;
        // Only sounds open a menu first. The other kinds set a MenuState with the menu closed,
        // which leads straight to Ok and Cancel.
        g.MenuOpen = 1;
        BuildMenuRows();
        title = g.texts.Sound;
    }
    RenderChoiceTitle(title);
    RenderPathImage(g.lists.SelectedPath);
    g.press.FileRow = 1; // kept highlighted while the choice is open
}

} // namespace

void HandlePress(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    // An open menu or choice takes every press, so nothing behind it can be marked or dragged.
    if (g.MenuOpen || g.MenuState != MenuNone) {
        PressMenuOrChoice(x, y);
        return;
    }
    bool viewer = g.ViewMode == ViewPicture || g.ViewMode == ViewZoom;
    // The viewer comes before the bottom bar test because PressViewer divides its bars differently
    // and must respect BarsShown.
    if (viewer) {
        PressViewer(x, y);
        return;
    }
    if (y >= g.layout.BottomBarTop) {
        SetPressPoint(0, 0);
        PressBottomBar(x);
        return;
    }
    if (g.ViewMode == ViewFolders)
        PressFolders(x, y);
    else if (g.ViewMode == ViewGrid)
        PressGrid(x, y);
}

void HandleFileListPress(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    if (g.MenuOpen || g.MenuState != MenuNone) {
        PressMenuOrChoice(x, y);
        return;
    }
    if (y >= g.layout.BottomBarTop) {
        SetPressPoint(0, 0);
        int button = BottomBarButton(x);
        if (button == 0) g.press.Back = 1;
        if (button == 2) g.press.Close = 1;
        return;
    }
    if (g.ViewMode == ViewFolders) {
        PressFolders(x, y);
        return;
    }
    if (g.ViewMode != ViewFiles) return;
    SIZE done = GetImageSize(g.images.DoneButtonImage);
    // Tested before the list area, so a press on the button neither arms a drag nor marks a row.
    if (g.IsExceptionList &&
        Inside(x, y, g.layout.DoneButtonX, g.layout.DoneButtonY, done.cx, done.cy)) {
        SetPressPoint(x, y);
        g.press.Done = 1;
        return;
    }
    if (y < s(56) || y >= g.ScreenHeight - s(50)) {
        SetPressPoint(0, 0);
        return;
    }
    SetPressPoint(x, y);
    ArmDrag();
    if (y - g.ScrollOffset < s(50)) return;
    LONG row = FileRowAt(y);
    // Rows already added get no mark, and ReleaseFiles ignores them as well, so they cannot be
    // chosen twice.
    if (row >= 0 && row < g.FoundFileCount && !IsRowAdded(row)) {
        g.press.FileRow = 1;
        // Reverses FileRowAt: row 2 with rows of 30, s(48) = 48 and offset -20 starts at 88.
        LONG top = s(48) + g.ListRowHeight * row + g.ScrollOffset;
        g.press.PressedRect = {0, top, g.ScreenWidth, top + g.ListRowHeight};
    }
}

void HandleRelease(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    // The corner is tested first, so the browser can be minimised even while a menu or choice is
    // open.
    if (IsCorner(x, y)) {
        MinimiseFromCorner();
        return;
    }
    // MenuOpen must be tested before MenuState, because an open menu has a state too and would be
    // taken for a choice.
    if (g.MenuOpen) {
        ReleaseMenu(x, y, false);
        return;
    }
    if (g.MenuState != MenuNone) {
        ReleaseChoice(x, y, false);
        return;
    }
    bool viewer = g.ViewMode == ViewPicture || g.ViewMode == ViewZoom;
    if (viewer) {
        ReleaseViewer(x, y);
        return;
    }
    if (y >= g.layout.BottomBarTop) {
        if (g.BarsShown) ReleaseBottomBar(x);
        return;
    }
    if (g.ViewMode == ViewFolders)
        ReleaseFolders(x, y, false);
    else if (g.ViewMode == ViewGrid)
        ReleaseGrid(x, y);
}

void HandleFileListRelease(LONG x, LONG y) {
    BrowserGlobals& g = g_browser;
    PressMarks& p = g.press;
    if (IsCorner(x, y)) {
        // A chain of branches in place of early returns, since the marks below must be cleared
        // whichever one ran.
        MinimiseFromCorner();
    } else if (g.MenuOpen) {
        ReleaseMenu(x, y, true);
    } else if (g.MenuState != MenuNone) {
        ReleaseChoice(x, y, true);
    } else if (y >= g.layout.BottomBarTop) {
        if (g.BarsShown) ReleaseBottomBar(x);
    } else if (g.ViewMode == ViewFolders) {
        ReleaseFolders(x, y, true);
    } else if (g.ViewMode == ViewFiles) {
        ReleaseFiles(x, y);
    }
    // The chosen row stays highlighted while its choice is open.
    bool keep_row = g.MenuState != MenuNone && g.lists.SelectedRow >= 0;
    BYTE row = p.FileRow;
    p.Back = p.MenuButton = p.Close = p.HeaderRow = p.FolderRow = 0;
    for (BYTE& r : p.MenuRows)
        r = 0;
    p.MenuCancel = p.ChoiceLeft = p.ChoiceMiddle = p.ChoiceRight = p.Ok = p.CancelChoice = 0;
    p.FileRow = keep_row ? row : 0;
}

// The caller sets MenuState first. Closing the menu here sends the next press to the choice
// buttons, as PressMenuOrChoice looks at MenuOpen before anything else.
void BuildOrientationChoice(LPCWSTR title) {
    BrowserGlobals& g = g_browser;
    g.MenuTop = g.MenuRestTop;
    g.MenuOpen = 0;
    RenderChoiceTitle(title);
    RenderLabels(g.texts.Portrait, g.texts.Landscape);
}

void HandleMenuChoice(LONG row) {
    BrowserGlobals& g = g_browser;
    if (g.MenuState == MenuFolder) {
        if (row == 0) {
            g.MenuState = MenuFolderOrientation;
            BuildOrientationChoice(g.texts.WallpaperFolder);
        } else if (row == 1 || row == 2) {
            if (g.PictureCount) {
                // The worker must stop before the pictures are reordered. A new pass is asked for
                // once the sorting is done.
                AbortThumbnails();
                BYTE by_time = row == 2;
                // Choosing the current order again turns its direction round, while a new order
                // starts ascending. From ascending by time, row 2 gives descending by time and row
                // 1 then gives the other order, ascending. SortByTime must hold exactly 0 or 1 for
                // this comparison.
                if (g.SortByTime == by_time) {
                    g.SortAscending = !g.SortAscending;
                } else {
                    g.SortAscending = 1;
                    g.SortByTime = by_time;
                }
                LoadTN(1);
                RequestThumbnailPass();
            }
            BuildSortMenuTexts();
            g.MenuOpen = 0;
        } else if (row == 3) {
            RefreshThumbnails();
            g.MenuOpen = 0;
        }
    } else if (g.MenuState == MenuPicture) {
        if (row == 0) {
            g.MenuState = MenuPictureOrientation;
            BuildOrientationChoice(g.texts.Wallpaper);
        } else if (row == 1) {
            g.MenuState = MenuConfirmDelete;
            g.MenuTop = g.MenuRestTop;
            g.MenuOpen = 0;
            RenderChoiceTitle(g.texts.Delete);
        }
    }
}

// Row 0 moves on to the lock or unlock choice. Rows 1 and 2 play and stop the file and leave the
// menu open, so a sound can be heard before it is chosen.
void HandleSoundMenuChoice(LONG row) {
    BrowserGlobals& g = g_browser;
    if (row == 0) {
        g.MenuOpen = 0;
        g.MenuTop = g.MenuRestTop;
        g.MenuState = MenuSoundTarget;
        RenderChoiceTitle(g.texts.Sound);
    } else if (row == 1) {
        DebugLog(u"Play %s", g.lists.SelectedPath);
        sndPlaySoundW(g.lists.SelectedPath, SND_ASYNC_NODEFAULT);
    } else if (row == 2) {
        // A null name stops the sound that is playing.
        sndPlaySoundW(nullptr, SND_ASYNC_NODEFAULT);
    }
}

void ChooseFolderWallpaper(LPCWSTR value_name) {
    BrowserGlobals& g = g_browser;
    StoreWallpaperFolder(value_name, g.BrowsedFolder);
    g.MenuState = MenuNone;
    RequestClose();
}

void ChooseSound(LPCWSTR value_name) {
    BrowserGlobals& g = g_browser;
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, value_name, g.lists.SelectedPath);
    g.MenuState = MenuNone;
    RequestClose();
}

void ChooseTheme() {
    BrowserGlobals& g = g_browser;
    // Written before the message is posted, so the settings program finds the path when it handles
    // it.
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", g.lists.SelectedPath);
    RequestClose();
    PostToSettings(WM_BrowseMode);
    SelectionCleared();
    g.MenuState = MenuNone;
}

void ChooseUnlockProgram() {
    BrowserGlobals& g = g_browser;
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"UnlockRunEXE", g.lists.SelectedPath);
    RequestClose();
    SelectionCleared();
    g.MenuState = MenuNone;
}

// Unlike the other choices this one does not close the browser, so several programs can be added
// in turn until Done is pressed.
void ChooseException() {
    BrowserGlobals& g = g_browser;
    WCHAR name[MAX_PATH];
    // Only the file name is passed on, not the folder it was found in.
    GetPathTail(g.lists.SelectedPath, name, MAX_PATH);
    LONG row = g.lists.SelectedRow;
    // The row is marked while SelectedRow still names it, since SelectionCleared sets that to -1.
    // The size test covers a flag list shorter than the rows.
    if (row >= 0 && row < (LONG)g.lists.AddedFlags.size()) g.lists.AddedFlags[row] = 1;
    // One value carries each name in turn, so the next choice overwrites it. It must be written
    // before the message that announces it.
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", name);
    PostToSettings(WM_ExceptionChosen);
    SelectionCleared();
    g.MenuState = MenuNone;
}
