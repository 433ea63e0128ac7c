// BrowserGlobals: the one global record of the browser. The user-interface thread owns
// every field; the thumbnail worker shares the grid, the abort and busy flags and the
// pending pass, each a single value written whole.
#pragma once

#include "base/types.h"
#include "common/display.h"
#include "common/draw.h"
#include "common/image.h"
#include "common/status_strip.h"
#include "kernel/critical_section.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// What the browser shows.
enum ViewMode : BYTE {
    ViewFolders = 0,
    ViewGrid = 1,
    ViewPicture = 2,
    ViewZoom = 3,
    ViewFiles = 4,
};

// The pop-up menu or choice in force.
enum MenuState : BYTE {
    MenuNone = 0,
    MenuConfirmDelete = 1,
    MenuPictureOrientation = 2,
    MenuFolderOrientation = 4,
    MenuPicture = 5,
    MenuFolder = 6,
    MenuSound = 7,
    MenuSoundTarget = 8,
    MenuTheme = 9,
    MenuRunProgram = 10,
    MenuExceptionProgram = 11,
};

// Timers of the browser's window.
enum : UINT_PTR {
    BrowserTimerTick = 1029,  // 60 ms: a frame, held buttons, a kinetic step
    BrowserTimerClose = 1030, // one-shot: hide after a choice
    BrowserTimerClock = 1031, // 1000 ms: the status-bar clock
    BrowserTimerStart = 1032, // one-shot: show what the request asked for
};

constexpr UINT BROWSER_TICK_MS = 60;
constexpr UINT BROWSER_CLOCK_MS = 1000;
constexpr UINT BROWSER_REFOCUS_START_MS = 80;

constexpr int STATUS_ICON_SLOTS = 5; // ringer, Bluetooth, Wi-Fi, headset, data connection
constexpr int MENU_ROWS = 4;
constexpr int VIEWER_SLOTS = 3;

// Where an icon lies in the status strip (low-resolution pixels).

typedef HRESULT (*SndStopFunction)(int scope, void* reserved);

// The texts of "lang.ini" (capacities in characters, the terminator included).
struct BrowserTexts {
    WCHAR Ok[10], NoService[30], FlightMode[30], WallpaperFolder[30], Wallpaper[30];
    WCHAR Portrait[20], Landscape[20], Cancel[30], Delete[30], SortByTime[30], SortByName[30];
    WCHAR Refresh[30], Sound[30], Play[10], Stop[10], Lock[10], Unlock[10], LoadThisTheme[30];
    WCHAR UnlockRunExe[30], AddThisExe[30], NoPicture[30], FileCorrupt[30], AscendSymbol[30];
    WCHAR DescendSymbol[30], BrowseHints[80], Done[20];
};

// The skin pictures and the images made from them and from the texts.
struct BrowserImages {
    Image TopBarImage, ButtonImage, SubFolderArrowImage, MenuRowImage, StatusIconStrip,
        FolderIconImage, DataIconStrip, ChargeImage, ZoomButtonsImage, ArrowButtonsImage,
        PressedImage, BackButtonImage, MenuButtonImage, AddMarkImage;
    Image QuestionMarkImage, OkCaptionImage, CancelCaptionImage, CloseCaptionImage, NoPictureImage,
        FileCorruptImage, BrowseHintImage, DoneButtonImage, BarBandImage, MenuBackgroundImage;
    Image OperatorImage, ClockImage;
    Image MenuRowTexts[MENU_ROWS];
    Image MenuTitleImage, ChoiceLeftCaptionImage, ChoiceMiddleCaptionImage;
    Image TitleTextImage, ListTitleImage;
    Image SlideImage, ScratchImage, ThumbnailScratch, ThumbnailGrid, ZoomBuffer;
    Image ViewerSlots[VIEWER_SLOTS];
    Image ZoomSource;  // the zoomed picture at full zoom size; also a turn's frame
    Image SlotScratch; // a slot kept aside while the ring moves (deletion)
};

typedef BOOL (*NavOpenFunction)(HWND window, DWORD mode);
typedef BOOL (*NavSetModeFunction)(HWND window, DWORD mode);
typedef BOOL (*NavCloseFunction)(DWORD mode);

// The viewer's ring of three slots, the zoom's sizes and the device extras.
struct BrowserViewer {
    BYTE Previous = 0, Next = 2; // slot indexes beside g.ViewerCurrent
    LONG Index = 0;              // the current picture in PictureList
    WCHAR Path[MAX_PATH] = {};   // the current picture's path
    BYTE NeighboursStale = 0;
    BYTE LastGSensorOrientation = 255;
    BYTE SlideGap = 2;
    LONG ZoomBaseWidth = 0, ZoomBaseHeight = 0, ZoomMaxWidth = 0, ZoomMaxHeight = 0;
    LONG ZoomWidth = 0, ZoomHeight = 0;
    HANDLE GSensorNotify = 0;
    HMODULE NavModule = 0;
    NavOpenFunction NavOpen = nullptr;
    NavSetModeFunction NavSetMode = nullptr;
    NavCloseFunction NavClose = nullptr;
    LONG SlotLoads = 0; // pictures decoded into slots (a measure for tests)
};

// Every screen position the drawing and the hit tests share (LayoutBrowserScreen).
struct BrowserLayout {
    LONG ChoiceBarTop, ChoiceButtonTop, ChoiceLeftX, ChoiceMiddleX, ChoiceRightX;
    LONG OkButtonX, CancelButtonX;
    LONG BottomBarTop, BackButtonX, MenuButtonX, CloseButtonX, BottomButtonsY, TopButtonsY;
    LONG ZoomOutX, ZoomInX, PreviousX, NextX, DoneButtonX, DoneButtonY;
    LONG ClockCenterX, BatteryX, BatteryFillX, ScrollMarkX, ZoomMarkY;
    LONG RotateRightEdge, RotateLeftEdge;
    LONG ViewerFitBoxWidth, ViewerFitBoxHeight;
};

// What a press marked, for the highlight and the release.
struct PressMarks {
    BYTE Back, MenuButton, Close, ZoomOut, ZoomIn, Previous, Next;
    BYTE ChoiceLeft, ChoiceMiddle, ChoiceRight, Ok, CancelChoice;
    BYTE MenuRows[MENU_ROWS], MenuCancel;
    BYTE Thumbnail, FolderRow, HeaderRow, FileRow, Done;
    RECT PressedRect; // the highlight of the pressed thumbnail or row
};

// One element of PictureList and DisplayList.
struct BrowseItem {
    std::u16string text; // a path or a name
    double modified = 0; // OLE date of the last write, local time (pictures only)
    BYTE flag = 0;       // pictures: thumbnail from the cache; folder rows: has a sub-folder
};

// The browser's lists and the row ring that draws the text lists.
struct BrowserLists {
    std::vector<BrowseItem> PictureList, DisplayList;
    std::vector<std::u16string> SubFolderList, FoundFolderList, FoundFileList;
    LONG FoundFolderCount = 0;
    std::vector<BYTE> AddedFlags;
    LONG RingTop = 0, RingStart = -1;
    std::vector<std::unique_ptr<Image>> RowRing;
    std::vector<BYTE> RowSubFolderMarks;
    LONG RowsRendered = 0; // rows rendered into the ring so far (a measure for tests)
    LONG LastDrawnOffset = 0;
    LONG GridScrollMarkLength = 0, QuarterHeight = 0;
    LONG GridImageHeight = 0;
    LONG SelectedRow = -1; // the chosen file row
    WCHAR SelectedPath[MAX_PATH] = {};
    LONG PressPointX = 0, PressPointY = 0;
    LONG PressedThumbnail = -1, PressedFolderRow = -1;
    std::atomic<LONG> PassCount{0}; // passes the worker has ended
};

struct BrowserGlobals {
    Display display;
    LONG FramesShown; // whole frames the slides and the tick presented (a measure for tests)
    BrowserTexts texts;
    BrowserImages images;
    BrowserLayout layout;
    PressMarks press;

    // Window and paths.
    HINSTANCE Instance;
    HWND BrowserWindow;
    WCHAR InstallFolder[MAX_PATH];
    WCHAR PathScratch[MAX_PATH];
    WCHAR SelectedFile[MAX_PATH], BrowsedFolder[MAX_PATH], ParentFolder[MAX_PATH],
        SavedFolder[MAX_PATH];
    BYTE IsThemeList, IsProgramList, IsExceptionList;

    // Settings read at start.
    BYTE DebugOn, DisplayMode;
    WCHAR TimeFormat[21]; // up to 20 characters and the terminator
    BYTE ZoomFactor;

    // Screen.
    LONG ScreenWidth, ScreenHeight;
    BYTE ScreenOrientation, LayoutOrientation;
    BYTE TextHeight;
    // Set before the entry point (the design lengths scaled for the screen).
    BYTE StatusBarHeight, ThumbnailMargin, ListRowHeight, ListFontHeight;

    // Modes.
    BYTE ViewMode, MenuState, MenuOpen, FileListMode, StartPending, CloseRequested;

    // Pen, keys and scrolling.
    BYTE PenDown, KeyScrolling, Overscroll;
    LONG PenX, PenY, PrevPenX, PrevPenY;
    LONG PressX, PressY; // where the pen went down
    DWORD PressTick, LastMoveTick;
    LONG LastMoveInterval;
    LONG ScrollOffset, ScrollLimit;
    double KineticDistY, KineticDistX;
    DWORD KineticTimeY, KineticTimeX;
    double SpeedY, PrevSpeedY, SpeedX, PrevSpeedX;
    DWORD LastTapTick;
    LONG LastTapX, LastTapY;
    DWORD KeyHoldTick;

    // Devices.
    BYTE GSensorInUse, NavWheelInUse, WatchActive;
    HMODULE AygshellModule;
    SndStopFunction SndStopProc;

    // The thumbnail worker.
    HANDLE DrawThumbnailEvent, StopThumbnailEvent, ThumbnailThread;
    std::atomic<BYTE> ThumbnailAbort, ThumbnailBusy;
    std::atomic<BYTE> PendingThumbnailPass;

    // Status bar.
    BYTE BatteryLevel, BatteryState, SignalBars, DataClass;
    BYTE StatusIcons[STATUS_ICON_SLOTS];
    WCHAR OperatorText[MAX_PATH];
    LONG OperatorX;
    WCHAR ClockText[20];
    BYTE StatusBarShown, StatusBarCounter;

    // Bars, menus and marks.
    BYTE BarsShown, BarsAlpha;
    LONG MenuTop, MenuRestTop, MenuOpenTop;
    BYTE MenuRowCount;
    BYTE ScrollMarkAlpha;
    LONG ScrollMarkRange, ScrollMarkLength;
    Brush BarBrush, AccentBrush;

    // Skin sizes derived at load.
    LONG ButtonWidth, ButtonHeight, MenuRowWidth, MenuRowHeight, DataIconWidth, ChargeFrameWidth,
        ZoomButtonWidth, ArrowButtonWidth, HeaderBandHeight;

    // Lists, grid and viewer (filled by their own steps).
    BYTE SortByTime, SortAscending;
    LONG FoundFileCount, RingRows, RingCapacity, SubFolderCount;
    LONG PictureCount; // pictures of the browsed folder
    LONG GridCellSize, GridThumbSize;
    LONG GridColumns, GridTop;
    BrowserLists lists;
    // Held by the worker while it reads an item or draws a cell and by the interface thread
    // while it reads or rebuilds the grid image. PassLock is held by the worker for a whole
    // pass, so taking it waits for the pass to end. Both live as long as the program.
    CRITICAL_SECTION GridLock, PassLock;
    BYTE NoThumbnailCache;
    BYTE ViewerCurrent;
    LONG ViewerDragX, ViewerPictureX;
    BYTE RotationQuadrant;
    BrowserViewer viewer;

    // Zoom.
    LONG PanX, PanY, PanMinX, PanMinY, ZoomMarkLengthX;
};

extern BrowserGlobals g_browser;
struct LogFile;
extern LogFile g_browser_log; // "veyrac.log"

// Every field to its load value, the start-up values computed again (tests start each
// case from here).
void ResetBrowserGlobals();
// Makes the grid and pass locks once; later calls do nothing.
void InitBrowserLocks();
// The start-up values that depend only on the screen's dpi.
void ComputeBrowserStartupValues();
// Points the common library at the browser's globals and log.
void FillBrowserHost();
// A log line written only while DebugOn is set (most of the browser's lines).
void DebugLog(LPCWSTR format, ...);
