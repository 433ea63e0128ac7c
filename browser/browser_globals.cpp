/*
 * Holds the browser's single state record and its log, and brings the record to its load values.
 * That happens once through a static object before the entry point, and again whenever
 * ResetBrowserGlobals is called; both ways end in the same two helpers, so the values agree. The
 * locks are not made by the static object: InitBrowserLocks has to run before anything enters
 * them. FillBrowserHost then lends the common library the addresses of fields in the record, and
 * DebugLog reads its switch from there.
 */
#include "browser/browser_globals.h"

#include "browser/browser_log.h"

#include "common/host.h"
#include "common/log.h"
#include "common/scale.h"

#include <cstdarg>

// Static storage starts out zeroed, which the fields without an initialiser rely on. It must stay
// above g_startup_values, because objects in one source file are constructed in order of
// definition.
BrowserGlobals g_browser;
LogFile g_browser_log;

namespace {

// The record's load values beyond zero.
void SetLoadValues(BrowserGlobals& g) {
    // A new field that loads as something other than zero belongs here, so that both the program
    // start and the reset set it.
    g.ViewMode = ViewGrid;
    // Set from the start, so the first StartBrowsing loads its content even if no request has set
    // it.
    g.StartPending = 1;
    g.DisplayMode = 2; // the schema's default, as the other programs open it
    g.ZoomFactor = 2;
    g.StatusBarShown = 1;
    g.BarsShown = 1;
    g.SortAscending = 1;
    g.NoThumbnailCache = 1;
}

// Runs before the entry point: the start-up values read IsHighDpi, which is safe here.
struct StartupValues {
    StartupValues() {
        ComputeBrowserStartupValues();
        SetLoadValues(g_browser);
    }
} g_startup_values;

} // namespace

// Shifting by s doubles the lengths: with s at 0 they are 16, 1, 28 and 14, with s at 1 they are
// 32, 2, 56 and 28. The results must fit a BYTE, so a base length cannot grow freely.
void ComputeBrowserStartupValues() {
    BYTE s = IsHighDpi;
    g_browser.StatusBarHeight = (BYTE)(16 << s);
    g_browser.ThumbnailMargin = (BYTE)(1 << s);
    g_browser.ListRowHeight = (BYTE)(28 << s);
    g_browser.ListFontHeight = (BYTE)(14 << s);
}

// A set host field marks a lock as already made, and initialising a live critical section again
// would ruin it. The test itself is not guarded, so the first call must be over before a second
// thread uses the locks.
void InitBrowserLocks() {
    BrowserGlobals& g = g_browser;
    if (!g.GridLock.host) InitializeCriticalSection(&g.GridLock);
    if (!g.PassLock.host) InitializeCriticalSection(&g.PassLock);
}

// The record cannot simply be assigned a fresh one, since it holds atomics and a list of
// unique_ptr, and its locks must stay alive. Each field is therefore reset by hand, and a new
// field has to be added here or it keeps its value between tests.
void ResetBrowserGlobals() {
    BrowserGlobals& g = g_browser;
    InitBrowserLocks();
    // The images and the Display keep their own buffers: they are emptied, not rebuilt.
    BrowserTexts texts{};
    g.texts = texts;
    g.layout = BrowserLayout{};
    g.press = PressMarks{};
    auto reset = [](Image& image) { ResetImage(image, TRUE); };
    // Each single image in BrowserImages is listed by name, so a new one must be added here. The
    // two image arrays have their own loops below.
    Image* all[] = {&g.images.TopBarImage,
                    &g.images.ButtonImage,
                    &g.images.SubFolderArrowImage,
                    &g.images.MenuRowImage,
                    &g.images.StatusIconStrip,
                    &g.images.FolderIconImage,
                    &g.images.DataIconStrip,
                    &g.images.ChargeImage,
                    &g.images.ZoomButtonsImage,
                    &g.images.ArrowButtonsImage,
                    &g.images.PressedImage,
                    &g.images.BackButtonImage,
                    &g.images.MenuButtonImage,
                    &g.images.AddMarkImage,
                    &g.images.QuestionMarkImage,
                    &g.images.OkCaptionImage,
                    &g.images.CancelCaptionImage,
                    &g.images.CloseCaptionImage,
                    &g.images.NoPictureImage,
                    &g.images.FileCorruptImage,
                    &g.images.BrowseHintImage,
                    &g.images.DoneButtonImage,
                    &g.images.BarBandImage,
                    &g.images.MenuBackgroundImage,
                    &g.images.OperatorImage,
                    &g.images.ClockImage,
                    &g.images.MenuTitleImage,
                    &g.images.ChoiceLeftCaptionImage,
                    &g.images.ChoiceMiddleCaptionImage,
                    &g.images.TitleTextImage,
                    &g.images.ListTitleImage,
                    &g.images.SlideImage,
                    &g.images.ScratchImage,
                    &g.images.ThumbnailScratch,
                    &g.images.ThumbnailGrid,
                    &g.images.ZoomBuffer,
                    &g.images.ZoomSource,
                    &g.images.SlotScratch};
    for (Image* image : all)
        reset(*image);
    for (Image& image : g.images.MenuRowTexts)
        reset(image);
    for (Image& image : g.images.ViewerSlots)
        reset(image);

    g.FramesShown = 0;
    g.Instance = 0;
    g.BrowserWindow = 0;
    g.InstallFolder[0] = g.PathScratch[0] = 0;
    g.SelectedFile[0] = g.BrowsedFolder[0] = g.ParentFolder[0] = g.SavedFolder[0] = 0;
    g.IsThemeList = g.IsProgramList = g.IsExceptionList = 0;
    g.DebugOn = 0;
    g.TimeFormat[0] = 0;
    g.ScreenWidth = g.ScreenHeight = 0;
    g.ScreenOrientation = g.LayoutOrientation = 0;
    g.TextHeight = 0;
    g.MenuState = MenuNone;
    g.MenuOpen = g.FileListMode = g.CloseRequested = 0;
    g.PenDown = g.KeyScrolling = g.Overscroll = 0;
    g.PenX = g.PenY = g.PrevPenX = g.PrevPenY = 0;
    g.PressX = g.PressY = 0;
    g.PressTick = g.LastMoveTick = 0;
    g.LastMoveInterval = 0;
    g.ScrollOffset = g.ScrollLimit = 0;
    g.KineticDistY = g.KineticDistX = 0;
    g.KineticTimeY = g.KineticTimeX = 0;
    g.SpeedY = g.PrevSpeedY = g.SpeedX = g.PrevSpeedX = 0;
    g.LastTapTick = 0;
    g.LastTapX = g.LastTapY = 0;
    g.KeyHoldTick = 0;
    g.GSensorInUse = g.NavWheelInUse = g.WatchActive = 0;
    g.AygshellModule = 0;
    g.SndStopProc = nullptr;
    // The handles are only forgotten here, not closed, so the worker has to be ended and its
    // handles released before a reset.
    g.DrawThumbnailEvent = g.StopThumbnailEvent = g.ThumbnailThread = 0;
    g.ThumbnailAbort = 0;
    g.ThumbnailBusy = 0;
    g.PendingThumbnailPass = 0;
    g.BatteryLevel = g.BatteryState = g.SignalBars = g.DataClass = 0;
    for (BYTE& icon : g.StatusIcons)
        icon = 0;
    g.OperatorText[0] = 0;
    g.OperatorX = 0;
    g.ClockText[0] = 0;
    g.StatusBarCounter = 0;
    g.BarsAlpha = 0;
    g.MenuTop = g.MenuRestTop = g.MenuOpenTop = 0;
    g.MenuRowCount = 0;
    g.ScrollMarkAlpha = 0;
    g.ScrollMarkRange = g.ScrollMarkLength = 0;
    g.BarBrush = Brush{};
    g.AccentBrush = Brush{};
    g.ButtonWidth = g.ButtonHeight = g.MenuRowWidth = g.MenuRowHeight = 0;
    g.DataIconWidth = g.ChargeFrameWidth = g.ZoomButtonWidth = g.ArrowButtonWidth = 0;
    g.HeaderBandHeight = 0;
    g.SortByTime = 0;
    g.FoundFileCount = g.RingRows = g.RingCapacity = g.SubFolderCount = 0;
    g.PictureCount = 0;
    g.GridCellSize = g.GridThumbSize = 0;
    g.GridColumns = g.GridTop = 0;
    // The lists are emptied without taking GridLock, which again requires that no worker is
    // reading them.
    g.lists.PictureList.clear();
    g.lists.DisplayList.clear();
    g.lists.SubFolderList.clear();
    g.lists.FoundFolderList.clear();
    g.lists.FoundFileList.clear();
    g.lists.FoundFolderCount = 0;
    g.lists.AddedFlags.clear();
    g.lists.RingTop = 0;
    g.lists.RingStart = -1;
    // Clearing the ring also destroys the row images, as the vector owns them.
    g.lists.RowRing.clear();
    g.lists.RowSubFolderMarks.clear();
    g.lists.RowsRendered = 0;
    g.lists.LastDrawnOffset = 0;
    g.lists.GridScrollMarkLength = g.lists.QuarterHeight = g.lists.GridImageHeight = 0;
    // -1 stands for no row, because 0 is a valid first row; the pressed marks below follow the
    // same rule.
    g.lists.SelectedRow = -1;
    g.lists.SelectedPath[0] = 0;
    g.lists.PressPointX = g.lists.PressPointY = 0;
    g.lists.PressedThumbnail = g.lists.PressedFolderRow = -1;
    g.lists.PassCount = 0;
    g.NoThumbnailCache = 1;
    g.ViewerCurrent = 0;
    g.ViewerDragX = g.ViewerPictureX = 0;
    g.RotationQuadrant = 0;
    g.viewer = BrowserViewer{};
    // The fresh BrowserViewer has put the gap back to 2, so it is scaled again: 2 stays 2 with a
    // shift of 0 and becomes 4 with a shift of 1.
    g.viewer.SlideGap = (BYTE)(2 << (BYTE)IsHighDpi);
    g.PanX = g.PanY = g.PanMinX = g.PanMinY = g.ZoomMarkLengthX = 0;
    ComputeBrowserStartupValues();
    // Comes last so that nothing above can overwrite it. Fields such as ViewMode, StartPending and
    // ZoomFactor are restored only by this call.
    SetLoadValues(g);
}

// Hands over addresses, not values, so the common library sees later changes to the screen size,
// orientation and DebugOn without another call.
void FillBrowserHost() {
    BrowserGlobals& g = g_browser;
    g_common_host.log = &g_browser_log;
    g_common_host.write_line = WriteBrowserLogLine;
    g_common_host.debug_on = &g.DebugOn;
    g_common_host.screen_width = &g.ScreenWidth;
    g_common_host.screen_height = &g.ScreenHeight;
    // The browser always draws in the orientation the device is in.
    g_common_host.device_orientation = &g.ScreenOrientation;
    g_common_host.draw_orientation = &g.ScreenOrientation;
}

// The switch is tested before any formatting, but the caller's arguments have already been
// evaluated by then. CloseBrowser relies on this to stop the sensors.
void DebugLog(LPCWSTR format, ...) {
    if (!g_browser.DebugOn) return;
    va_list ap;
    va_start(ap, format);
    WriteLogV(format, ap);
    va_end(ap);
}
