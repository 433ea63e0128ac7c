// SettingsGlobals: the one global record of the settings program. The values and the
// store's flags (SettingsValues, StoreContext) and the theme job's shared state live in
// the store beside it; the groups here are the pages' own.
#pragma once

#include "base/types.h"
#include "common/display.h"
#include "common/image.h"
#include "registry/state.h"
#include "settings_table.h"
#include "special_pages.h"
#include "store_values.h"
#include "text_list.h"
#include "theme_job.h"

enum PageState : BYTE {
    State_Menu = 0,
    State_Settings = 1,
    State_Password = 2,
    State_SleepTimer = 3,
    State_Theme = 4,
    State_Language = 5,
    State_Exception = 6,
};

enum PendingConfirm : BYTE {
    ConfirmNone = 0,
    ConfirmSave = 1,
    ConfirmDefault = 2,
    ConfirmExit = 3,
    ConfirmLanguage = 4,
    ConfirmDelete = 5,
};

constexpr BYTE NO_ROW = 255;
constexpr int STATUS_ICON_SLOTS = 5;
constexpr int WATCH_COUNT = 5;
constexpr int STATE_TEXT_COUNT = 16;
constexpr int OPTION_LABEL_COUNT = 8;

// The option names and presets a setting's value indexes (capacities in characters,
// the terminator included).
struct OptionTexts {
    WCHAR PasswordTimeNames[7][50];
    WCHAR DateFormatPresets[3][50];
    WCHAR TimeFormatPresets[3][20];
    WCHAR ClockPathPresets[6][50];
    WCHAR AptDateFormatPresets[3][50];
    WCHAR AptTimeFormatPresets[3][20];
    WCHAR WeatherSourceNames[8][50];
    WCHAR DisplayModeNames[3][20];
    WCHAR AlignNames[3][10];
    WCHAR TextSizeNames[5][10];
    // Each picker's own text for its last option, when its stored text matched no
    // preset: the shared tables never change.
    WCHAR CustomPreset[7][50];
    BYTE HasCustomPreset[7];
};

// The fixed texts of the pages that other steps show.
struct UiTexts {
    WCHAR ExceptionsTitle[50], ExceptionHintText[50];
    WCHAR SaveText[10], CancelText[10];
    WCHAR EnterNewPwText[50], ReenterPwText[50], EnterOldPwText[50], WrongPwText[50];
    WCHAR PwWaitText[50]; // one %d: the seconds left
    WCHAR SleepTimerTitle[50];
    WCHAR SleepStartText[10], InText[10], HourText[10], HoursText[10], MinText[10], MinsText[10];
    WCHAR ChangeToText[20], DeleteText[10], SettingsText[50];
    WCHAR NoServiceText[20], FlightModeText[20];
    WCHAR SaveThemeText[20], LoadThemeText[20];
    WCHAR SavingThemeText[50], LoadingThemeText[50], InvalidThemeText[50], CheckingThemeText[50];
};

// The window's run-time state (every field the interface thread's own).
struct PageUiState {
    HINSTANCE AppInstance;
    WCHAR ScratchPath[MAX_PATH];
    BYTE DisplayModeOverride; // 0 none, 1 DirectDraw, 2 GDI
    BYTE DeviceOrientation, ScreenOrientation, LayoutOrientation;
    LONG ScreenWidth, ScreenHeight, HalfScreenHeight;
    BYTE RowHeight;
    BYTE PageState, CurrentCategory, PendingConfirm;
    BYTE HighlightedRow;
    BYTE RedrawPending;
    BYTE UiReady;
    BYTE Dragging, Quitting, ArrowKeyScroll;
    BYTE Overscrolled; // set by the scroll of the settings pages and of the wheels
    BYTE LastTickRepeated;
    LONG PenX, PenY, LastPenY;
    LONG PenDownPoint[2];
    DWORD PenDownTick; // the latest pen-down, or a key pressed on the keypad page
    DWORD LastMoveTick, LastMoveInterval;
    double LastMoveSpeed, PrevMoveSpeed, FlingVelocity;
    DWORD FlingTime;
    LONG ScrollOffset, ScrollMin;
    // The rest of the scroll state, and the menu's copy of it for the way back.
    LONG OverscrollMargin, ScrollBarRange, ScrollBarLength;
    LONG MenuScrollMin, MenuScrollBarRange, MenuOverscrollMargin;
    // The menu's offset while a page opened from it is shown, and the settings page's own
    // range while the Exceptions page (opened from it) is shown.
    LONG SavedMenuScroll;
    LONG PageScrollMin, PageOverscrollMargin, PageScrollBarRange, PageScrollBarLength;
    BYTE ScrollBarAlpha;
    // The screen layout, from the size and the pictures' sizes.
    LONG ButtonBarTop, BottomBarTop, TickerY, ConfirmButtonY;
    LONG BackButtonX, BackButtonY, SaveButtonX, SaveButtonY, DefaultButtonX, DefaultButtonY,
        ExitButtonX, ExitButtonY;
    LONG YesButtonX, NoButtonX, YesTextX, YesTextY, NoTextX, NoTextY;
    LONG ScrollBarX, ScrollBarRight, OnOffX, ControlX;
    // The credit line.
    double TickerPosition;
    DWORD TickerLastTick;
    // Where the status bar's clock and battery stand for the current width.
    LONG HalfScreenWidth, BatteryIconX, BatteryLevelX;
    // Status bar.
    BYTE StatusIcons[STATUS_ICON_SLOTS]; // profile, Bluetooth, Wi-Fi, headset, data
    BYTE DataClass, BatteryLevel, OnExternalPower, SignalBars;
    WCHAR OperatorText[MAX_PATH];
    LONG OperatorX;
    HREGNOTIFY RegistryWatchHandles[WATCH_COUNT];
    LONG TickerStopWidth;
    // Half widths shared by the About, sleep-timer and Theme pages, each setting it as it
    // opens.
    LONG ButtonHalfWidth;
    BYTE OnOffHalfWidth, ControlHalfWidth, PressedPartWidth, DataClassIconWidth,
        ChargeMarkHalfWidth;
    LONG ButtonWidth, ButtonHeight;
    LONG AboutBannerWidth;
    // Pressed marks.
    BYTE BottomButtonPressed[4];
    BYTE ConfirmYesPressed, ConfirmNoPressed, AddButtonPressed;
    // The task bar while this program keeps it away.
    HWND HiddenTaskBar;
    WCHAR LastTimeSample[20], LastTime2Sample[20];
    // Set when a sample was emptied: the next UpdateTimeSamples renders it whatever it is.
    BYTE TimeSampleStale, Time2SampleStale;
    // Set before the entry point runs (ScaleForDpi of the design lengths).
    BYTE StatusBarHeight, HeaderRowHeight, SideMargin, ScaledPixel, ItemFontHeight;
};

// The pre-rendered pictures of the screens (Images only, so they reset as one array).
struct PagePictures {
    Image TickerImage, ArrowImage, TopBarImage, OnOffImage, ValueControlImage, PressedPartImage,
        ConfirmButtonImage, StatusIconStrip, DataClassIcons, ChargeMark;
    Image BarButtonImages[4];
    Image PressedButtonImage, BoxImage, BottomBarStrip;
    Image FirstBoxImage, LastBoxImage, ScratchImage;
    Image PageBackground, MenuBackground;
    // The Theme panel and the list titles share this one (each page renders it).
    Image PanelImage;
    // The Exceptions page's hint and add button.
    Image HintImage, AddButtonImage;
    Image SpecialPageImage;
    Image OperatorImage, ClockImage;
    Image OkQuestionImage, NoImage, YesImage;
    Image ConfirmTexts[5];
    Image OnTextImage, OffTextImage;
    Image OptionLabelImages[OPTION_LABEL_COUNT + 1]; // [1]..[8]
    Image StateTextImages[STATE_TEXT_COUNT];
    Image DonateTextImage, DonateButtonImage;
    // One value label per row.
    Image ItemLabels[CATEGORY_COUNT][ITEMS_PER_CATEGORY];
};

struct PageImages : PagePictures {
    // The Language and Exceptions pages' list.
    TextList List;
};

struct SettingsBrushes {
    Brush DisabledBrush, SelectionBrush, KeyPressBrush, ErrorBrush;
    WORD StatusLineColour;
};

struct SettingsGlobals {
    Display display;
    OptionTexts options;
    UiTexts texts;
    SettingsTable table;
    PageUiState ui;
    PageImages images;
    SettingsBrushes brushes;
    SpecialPages special;
};

extern SettingsGlobals g_settings;

// Everything as a fresh start has it (the store's values and context too); for tests.
void ResetSettingsGlobals();
// The start-up sizes from the screen's dpi.
void SetStartSizes(PageUiState& ui);
// The common library reads the program's debug flag, log, screen size and orientations.
void FillCommonHost(SettingsGlobals& g);
// Debug logging is on while DebugOn is set.
inline bool DebugLog() {
    return g_values.DebugOn != 0;
}
