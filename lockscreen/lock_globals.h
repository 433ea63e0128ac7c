// veyra's one global record. It exists before the entry point runs and lives until the
// process ends; only the interface thread touches it (the weather worker keeps to its own
// fields and reports by posting).
#pragma once

#include "base/types.h"

#include <atomic>

#include "common/display.h"
#include "common/image.h"
#include "common/instance.h"
#include "common/log.h"
#include "common/scale.h"
#include "call_state.h"
#include "content_state.h"
#include "password.h"
#include "lock_graphics.h"
#include "lock_layout.h"
#include "weather_state.h"
#include "settings_schema.h"

// What is shown. DrawFrame picks its painter by it; the window procedure and the input
// routines route keys and touches by it. 5, 6, 15, 16 and 17 are never set.
enum ScreenState : BYTE {
    ScreenLock = 0,
    ScreenIncomingCall = 1,
    ScreenOutgoingCall = 2,
    ScreenRingerVolume = 3,
    ScreenInCallVolume = 4,
    ScreenPasswordPad = 7,
    ScreenEmergencyDialer = 8,
    ScreenBusySmsOnLock = 9,
    ScreenBusySmsOverApp = 10,
    ScreenReminderPreview = 11,
    ScreenMessagePreview = 12,
    ScreenPowerOff = 13,
    ScreenMissedCallPreview = 14,
    ScreenTaskPreview = 18,
};

// What a completed slide opens (equal to the preview state where one exists).
enum UnlockTarget : BYTE {
    TargetNone = 0,
    TargetReminder = 11,
    TargetMessage = 12,
    TargetMissedCalls = 14,
    TargetVoicemail = 15,
    TargetFlexMail = 16,
    TargetWindowsLive = 17,
    TargetTasks = 18,
};

enum CallType : BYTE {
    CallNone = 0,
    CallIncomingLocked = 1,
    CallIncomingUnlocked = 2,
    CallWaiting = 3,
    CallDialing = 4,
};

enum EmergencyCallState : BYTE {
    EmergencyDialing = 2,
    EmergencyConnected = 6,
    EmergencyReady = 8,
};

// The nine notification kinds in the order every program of the suite indexes them by.
enum NotifyKind : BYTE {
    NotifyMissedCalls = 0,
    NotifyVoicemail = 1,
    NotifySms = 2,
    NotifyMms = 3,
    NotifyEmail = 4,
    NotifyFlexMail = 5,
    NotifyWindowsLive = 6,
    NotifyReminder = 7,
    NotifyTask = 8,
    NotifyKindCount = 9,
};
static_assert(NotifyKindCount == LUMOEXE_KINDS, "the unlock programs are indexed by NotifyKind");

// Unread or active counts by NotifyKind; each count message replaces its entry.
using NotifyCounts = DWORD[NotifyKindCount];

// Text buffer sizes in characters, the terminator included.
constexpr size_t TIME_FORMAT_CHARS = 20;
constexpr size_t DATE_FORMAT_CHARS = 50;
constexpr size_t WALLPAPER_PATH_CHARS = 260;
constexpr size_t CLOCK_PATH_CHARS = 30;
constexpr size_t PASSWORD_DIGITS = 4;

// The settings copied from the settings key once at start-up, at their built-in defaults
// until then.
struct LockSettings {
    BYTE DebugOn = 0;
    BYTE OffLCD = 17;
    BYTE BlankScreen = 0;
    BYTE ACOffLCD = 0;
    BYTE ACBlankScreen = 0;
    BYTE DpadOn = 0;
    BYTE LastShownKind = NotifyTask; // from ShowTask: 8 with the task icon, else 7
    BYTE ShowAppointment = 0;
    BYTE AppointmentLine = 0;
    BYTE AlignAppointment = 1;
    BYTE ShowAlarm = 1;
    BYTE ShowWeather = 0; // the weather source
    BYTE CurrentWeather = 0;
    BYTE CallerID = 0;
    BYTE Slide2Answer = 0;
    BYTE Slide2End = 0;
    BYTE S2AEndKey = 1;
    BYTE S2AAnsKey = 0;
    BYTE Slide2Dismiss = 0;
    BYTE SendBusySMS = 0;
    BYTE DisplayMode = 2; // 0 raw frame buffer, 1 DirectDraw, 2 GDI
    BYTE NoSoftKey = 0;
    BYTE GifSpeed = 0;
    BYTE GifEndless = 0;
    BYTE WallpaperRandom = 0;
    BYTE TopmostCurtain = 1;
    BYTE TopCurtain = 1;
    BYTE BottomCurtain = 1;
    BYTE VolumeControl = 0;
    BYTE TransparentVC = 0;
    BYTE NoPavo = 0;
    BYTE PavoControl = 1;
    BYTE PavoAlbum = 1;
    BYTE ShowMMS = 0;
    BYTE ShowBattery = 1;
    BYTE Unlock2Home = 0;
    BYTE IgnoreScreenRotation = 0;
    BYTE DigitalBattery = 0;
    BYTE SliderInertia = 0;
    BYTE SliderPosition = 0;
    BYTE SlideTextMirror = 0;
    BYTE HapticFeedback = 0;
    BYTE LockNotification = 0;
    BYTE AutoDismissNotification = 0;
    BYTE AutoMarkReadSMS = 0;
    BYTE AutoMarkReadEmail = 0;
    LONGLONG PasswordTime = 0; // seconds, at most one day
    BYTE ShowOwnerInfo = 0;
    BYTE CanonicalFormat = 0;
    DWORD CanonicalPrefix = 1;
    BYTE TextShadow = 0;
    BYTE ShadowFlag = 0;   // shadows on the small texts (only on a high-resolution screen)
    BYTE ShadowOffset = 0; // their offset in pixels
    LONG TextFontSize = ScaleForDpi(14); // ScaleForDpi(TextSize + 12)
    BYTE CurtainAlpha = 15;
    BYTE BatteryOnTop = 1;
    BYTE NoSystemLock = 0;
    WCHAR TimeFormat[TIME_FORMAT_CHARS] = u"H':'mm";
    WCHAR SmallClockFormat[TIME_FORMAT_CHARS] = u"H':'mm"; // copies of TimeFormat
    WCHAR InputTimeFormat[TIME_FORMAT_CHARS] = u"H':'mm";
    WCHAR Time2Format[TIME_FORMAT_CHARS] = u"H':'mm";
    WCHAR DateFormat[DATE_FORMAT_CHARS] = u"dddd', 'd MMMM";
    WCHAR AppointmentTimeFormat[TIME_FORMAT_CHARS] = u"h':'mmt";
    WCHAR AppointmentDateFormat[DATE_FORMAT_CHARS] = u"";
    WCHAR Wallpaper[WALLPAPER_PATH_CHARS] = u"";
    WCHAR WallpaperL[WALLPAPER_PATH_CHARS] = u"";
    WCHAR ClockPath[CLOCK_PATH_CHARS] = u"clock\\";
    WCHAR InputClockPath[CLOCK_PATH_CHARS] = u"clock\\"; // copy of ClockPath
    WCHAR Clock2Path[CLOCK_PATH_CHARS] = u"";
    double GifSpeedFactor = 0.0; // 0.0: the picture's own frame delays
    COLORREF TextColour = 0xFFFFFF;
    COLORREF TextBackground = 0;
    DWORD FullScreenHideFlags = 42; // task bar, input button and start icon hidden
    DWORD FullScreenShowFlags = 17; // task bar and start icon shown

    // Re-read at every unlock decision: the password record (or the four digits older
    // versions stored). The user's secret: never logged.
    BYTE PasswordLock = 0;
    BYTE SavedPassword[PASSWORD_VALUE_MAX] = {};
    DWORD SavedPasswordSize = 0;
};

// The password pad: the entry, the grid's codes and the wait after wrong entries.
struct PadState {
    WCHAR PadEntry[PASSWORD_DIGITS + 1] = {}; // 0 an empty position
    BYTE PadPromptShowsWrong = 0;
    BYTE WrongFlashAlpha = 0;
    BYTE PadFade = 0;
    LONG PadDigitFont = 0, PadPromptFont = 0, PadGap = 0;
    BYTE PadBuilt = 0;       // the pad's images are loaded
    BYTE PadLabelsBuilt = 0; // the clock's images hold the pad's labels
    BYTE PromptShowsWait = 0;
    // Wrong entries in a row (memory only), and the wait they started.
    DWORD WrongCount = 0;
    DWORD WaitStartTick = 0, WaitMs = 0;
};

// The emergency dialer opened from the pad.
constexpr size_t DIAL_NUMBER_CHARS = 50; // 49 characters and the terminator
struct DialerState {
    WCHAR DialNumberText[DIAL_NUMBER_CHARS] = {};
    BYTE EmergencyHangUpSent = 0;
    DWORD EmergencyCallSeconds = 0;
    BYTE StatusClearPending = 0, StatusTicks = 0;
    LONG DialNumberFont = 0;
    BYTE NumberFade = 0, DialerFade = 0;
    LONG DialerBackKeyX = 0, DialerBackKeyY = 0;
    LONG WideButtonWidth = 0;
    HWND PhoneWindow = 0; // "MSCprog", looked up again when gone
};

// The mode fields and flags several routines share.
struct LockModes {
    BYTE ScreenState = ScreenLock;
    BYTE SavedScreenState = ScreenLock; // restored when the power-off screen closes
    BYTE SlideTarget = TargetNone;      // an UnlockTarget
    BYTE CallType = CallNone;
    BYTE EmergencyCallState = EmergencyReady;
    BYTE EmergencyCallPlaced = 0; // a dial request got no report yet
    BYTE MessageKind = 0;         // 0 SMS, 1 MMS, 2 e-mail
    BYTE PanelFade = 0;
    BYTE PenOnKnob = 0;
    BYTE SeekButtonHeld = 0; // the pen holds the music bar's forward or backward button
    BYTE PlayPressed = 0, ForwardPressed = 0, BackwardPressed = 0; // the music bar's buttons
    BYTE DialerBackPressed = 0; // the dialer's backspace key, apart from the music bar's
    BYTE MusicVolumeDrag = 0;
    BYTE PadKeyPressed[12] = {}; // the pad's and the dialer's grid cells
    BYTE ClockChoice = 0;        // 0 the first clock, 1 the second
    BYTE KnobLocked = 0;
    BYTE KeyAutoSlide = 0;
    BYTE ScreenTimerRunning = 0;
    BYTE DualLabels = 0;
    BYTE ButtonPressed[3] = {};
    BYTE NoticePressed[NotifyKindCount] = {};
    BYTE LockedFlag = 0;
    BYTE FrameHold = 0;
    BYTE BusySmsPending = 0;
    BYTE PasswordAccepted = 0;
    BYTE StartupPending = 1; // until start-up has finished
    BYTE StartHidden = 0;
    BYTE ServiceLocked = 0;
    BYTE CallerNameShown = 0; // a caller name was rendered for this call
    BYTE UnknownCaller = 0;   // the number came as unknown or out of area
    BYTE IsTalking = 0;       // the caller screen's talking and dialing flags
    BYTE IsDialing = 0;
    BYTE Closed = 0;          // the close teardown has run
    BYTE LockScreenShown = 0; // shown since the last unlock: zero counts fade out on their own

    // Timer bookkeeping.
    DWORD OffLcdSetTick = 0;
    BYTE PreviewTryCount = 0;
    BYTE RepeatLockCount = 0;
};

// Per-frame animation and content state that the painters read and the core resets.
struct LockContent {
    // The slider.
    LONG KnobX = 0;
    LONG PenX = 0, PenY = 0; // the last pen position
    LONG PrevX = 0;          // pen x at the previous knob move
    DWORD LastMoveTick = 0, LastMoveDt = 0;
    double Speed = 0.0, PrevSpeed = 0.0; // pixels per second of the last two moves
    double AccDx = 0.0;                  // the drag's moves, positive toward the start end
    DWORD AccDt = 0;                     // and their intervals in ms
    DWORD TouchDownTick = 0;
    LONG PressPointX = 0, PressPointY = 0;
    BYTE SeekRepeatCount = 0;

    // The frame composer's fades and counters.
    LONG ShimmerPhase = 0; // 0..3248 in steps of 112; 3360 hides the highlight
    BYTE ShimmerSweeps = 0;
    BYTE LabelAlpha = 0;
    BYTE KnobFade = 0;
    std::atomic<BYTE> WeatherFade{0}; // the weather worker reads it
    BYTE ClockFade = 0;
    BYTE IconFade[NotifyKindCount] = {};
    BYTE BadgeAlpha[NotifyKindCount] = {};
    BYTE ChargePulse = 3;
    BYTE SyncBlink = 29;

    // The wallpaper and the charging screen.
    double WallpaperPosition = 1.0;
    BYTE BatteryPercent = 0;
    BYTE OnAcPower = 0; // 0 on battery, 1 charging, 2 charged
    BYTE ChargingBatteryLoaded = 0;
    LONG ChargeFade = 0;

    // The status bar: strip cells, 0 none: [0] sound profile, [1] Bluetooth, [2] Wi-Fi,
    // [3] headset, [4] data connection.
    BYTE StatusIcons[5] = {};
    BYTE SignalLevel = 0;
    BYTE DataConnectionLevel = 0;
    BYTE ActiveSyncState = 0;
    Image DivertedImage; // "diverted.png" while calls are forwarded, else empty

    WCHAR ShownReminder[MAX_PATH] = u""; // the reminder the preview shows

    // The top band: appointments, last call, credit line, music player.
    BYTE AppointmentLineCount = 0;
    BYTE AppointmentFade = 0;
    BYTE LastCallShown = 0; // 0 hidden, 1 the last call, 2 a call in progress
    LONG LastCallAlpha = 0;
    BYTE LastCallFadeStep = 0;
    double CreditX = 100.0;
    DWORD LastCreditTick = 0;
    BYTE MusicShown = 0;
    BYTE MusicFade = 0;
    BYTE MusicTitleShown = 0;
    BYTE MusicStatus = 0;
    DWORD MusicVolume = 0;
};

// Design lengths scaled for the screen before the entry point, in this order.
struct LockSizes {
    LONG StripLockSourceX = ScaleForDpi(132);
    LONG StripAlarmSourceX = ScaleForDpi(140);
    LONG StatusBarHeight = ScaleForDpi(16);
    BYTE PixelScale = (BYTE)ScaleForDpi(1);
    BYTE SpringStep = (BYTE)ScaleForDpi(32);
    BYTE AutoSlideStep = (BYTE)ScaleForDpi(24);
    BYTE StripLockWidth = (BYTE)ScaleForDpi(8);
    BYTE StripAlarmWidth = (BYTE)ScaleForDpi(11);
    BYTE StatusFontSize = (BYTE)ScaleForDpi(13);
    BYTE SmallTextSize = (BYTE)ScaleForDpi(12);
    BYTE CallerFontSize = (BYTE)ScaleForDpi(18);
    BYTE LabelFontSize = (BYTE)ScaleForDpi(19);
    LONG CallerTop = ScaleForDpi(22);
};

struct LockGlobals {
    LockSettings settings;
    LockModes modes;
    NotifyCounts counts = {};
    LockContent content;
    PadState pad;
    DialerState dialer;
    LockSizes sizes;
    LockGraphics gfx;
    LockLayout layout;
    LockClockState clock;
    LockStatusState status;
    CallState call;

    // The process.
    HWND LockWindow = 0;
    HINSTANCE InstanceHandle = 0;
    WCHAR InstallDir[MAX_PATH] = u""; // veyra.exe's folder, no trailing backslash
    LONG ScreenWidth = 0, ScreenHeight = 0;
    BYTE DeviceOrientation = 0; // the display orientation last read
    BYTE DrawOrientation = 0;   // the orientation the screen is drawn in
    HWND ShellTaskBar = 0;
    HWND PrevFrontWindow = 0; // in front when an overlay opened
    Display display;
    LogFile log;
    InstanceMutex mutex;

    // The weather worker.
    HANDLE WeatherThread = 0;
    HANDLE WeatherQuitEvent = 0;
    HANDLE WeatherWakeEvent = 0;
    WeatherState weather;
};

extern LockGlobals g_lock;

// Everything back to its start values (the record as before the entry point), releasing
// what it held. For tests.
void ResetLockGlobals(LockGlobals& g);
