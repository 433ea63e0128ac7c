// The service's one global record. Every thread of the service shares it without locks:
// flags are single bytes and counts 32-bit values, each written whole.
#pragma once

struct IPOutlookApp2;

#include "base/types.h"
#include "process/modules.h"
#include "settings_schema.h"
#include "telephony/telephony.h"
#include "window/window.h"

#include <atomic>

// A member the power thread or the sleep-timer listener touches while the main thread
// does: each read and write whole and relaxed, no locks. Pass it to a format through
// its value (+x or (int)x).
template <class T> struct Relaxed {
    std::atomic<T> value;
    Relaxed& operator=(T v) {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return value.load(std::memory_order_relaxed); }
    T get() const { return value.load(std::memory_order_relaxed); }
    // Replaces expected by desired when it still holds; false (expected updated) otherwise.
    bool exchange_if(T& expected, T desired) {
        return value.compare_exchange_strong(expected, desired, std::memory_order_relaxed);
    }
};

// The service's timers on its own window.
enum ServiceTimer : UINT {
    TIMER_FIND_LOCK_SCREEN = 1025, // look the lock screen's window up after starting it
    TIMER_TAPI_RESTART = 1026,
    TIMER_RESTART_LOCK_SCREEN = 1027,
    TIMER_UNKNOWN_CALLER = 1029,
    TIMER_CALLER_TOPMOST_OFF = 1030,
    TIMER_TAPI_REINITIALIZE = 1031,
    TIMER_WALLPAPER = 1032,
    TIMER_CLOSING_BOX = 1033,
    TIMER_WAKE_UP_DELAY = 1034,
    TIMER_RELOCK_AFTER_CALL = 1035,
    TIMER_APPOINTMENTS = 1036,
    TIMER_DELAYED_UNLOCK = 1037,
    TIMER_HOOK_ON_LATER = 1038,
    TIMER_BOOT_SERVICES = 1039,
    TIMER_PLAYER_CHECK = 1040,
    TIMER_MANILA_BACK = 1041,
    TIMER_REMINDER_RECOUNT = 1042,
    TIMER_LOCK_PASSWORD = 1043,
    TIMER_EMAIL_SETTLE = 1044,
    TIMER_BG_AUTOSTART = 1045,
    TIMER_BOOT_LOCK = 1046,
    TIMER_SLEEP_FIRED = 1047,
    TIMER_STOP_UNATTENDED = 1049,
    TIMER_POWER_OFF_LATER = 1050,
    TIMER_START_MENU = 1051,
    TIMER_BLANK_ON_TALK = 1053,
};

// What the service learned of one line device.
struct LineInfo {
    HLINE Line; // only in the dialing copy, while a line is open for dialing
    DWORD IsVoice;
    DWORD ApiVersion;
    DWORD AddressCount;
    DWORD DeviceId;
};

constexpr int CLIENT_SLOTS = 10;
constexpr int STATE_WATCH_SLOTS = 50;
constexpr BYTE NO_VIBRATION_LED = 255;
constexpr size_t START_TEXT_CHARS = 21;     // 20 characters and the terminator
constexpr size_t INCOMING_TEXT_CHARS = 260; // with the terminator

struct ServiceGlobals {
    // ---- Settings copies (Part of the settings key; loaded and limited at each load) ----
    BYTE AutoStart, IdleStart, ACIdleStart, BlankStart, ACBlankStart, ActionOnAC;
    DWORD WakeUpDelayMS, DelayBootUpMS, BlankOnTalkDelayMS, DelayUnknownCallerMS;
    DWORD CallerIDKeyDelay;
    BYTE PasswordLock, CallerID, DialedID, PowerButtonEndCall, BlankOnTalk, ACBlankOnTalk;
    BYTE VibrateOnConnect, InCallLock, ACInCallLock, NoPowerSuspend, LockNotification;
    BYTE ShowSMSPreview, ShowMMSPreview, ShowEmailPreview, ShowAppointment, AppointmentDays;
    BYTE ShowAllDay, ShowTodayPast, ShowTask;
    BYTE StylusOutUnlock, StylusInLock, KeyboardOpenUnlock, KeyboardCloseLock, UnlockOnRotate;
    BYTE HPstartPavo, HPclosePavo, NoManilaLock, NoSystemLock, Replace65Lock, ExceptionEXEisFG;
    BYTE ShowWeather, WallpaperChangeTime, VibrationLED, KoreanSMSpatch, DebugOn, ResetTAPI;
    BYTE Slide2Answer, S2AAnsKey, VolumeControl, InCallVolumeControl, NoKeyBoardHook;
    BYTE NoVolumeKeyLock;
    WCHAR StartText[START_TEXT_CHARS];
    WCHAR IncomingText[INCOMING_TEXT_CHARS];
    WCHAR ExceptionSlots[EXCEPTION_SLOTS][EXCEPTION_NAME_MAX + 1];

    // ---- Facts found while loading ----
    DWORD OsMajorVersion;
    BYTE DisplayEscapeSupported;
    WCHAR VeyraPath[MAX_PATH];
    WCHAR PlayerPath[MAX_PATH];

    // ---- Windows ----
    HINSTANCE Instance;
    HWND ServiceWindow;
    Relaxed<HWND> LockScreenWindow;
    HWND ClientWindows[CLIENT_SLOTS];
    HWND TaskBarWindow;
    Relaxed<HWND> IncomingWindow, CallDialog, SoftKeyBar;

    // ---- Lock, display and power state ----
    Relaxed<BYTE> Locked, DisplayOff, BacklightOff, OnExternalPower, BatteryPercent;
    Relaxed<BYTE> PowerConnected, DelayedUnlockPending, WakeStarted;
    Relaxed<BYTE> VolumeOverlayUp, PowerOffScreenUp;
    BYTE EmergencyPadUp;
    Relaxed<DWORD> UnattendedCount; // changed by exchange_if: one PowerPolicyNotify at a time
    DWORD UnlockTick;
    Relaxed<DWORD> LastPowerStateTick, SystemNotificationTick;

    // ---- Call state (kept by the phone-line monitor) ----
    // The phone-line thread writes these while the main and power threads read them.
    Relaxed<BYTE> Incoming, Dialing, Talking, CallWaiting, CallerState, UnknownCaller;
    Relaxed<DWORD> LastCallEndTick;
    Relaxed<BYTE> CallerShown, CallerPosted, PropNameForwarded;
    BYTE StayLockedAfterCall, DialCallerClosed;
    BYTE PhoneSkinned;
    BYTE CallerStartedLockScreen; // RunCaller started the missing lock screen
    DWORD CallerLockStartTick;

    // ---- The phone line ----
    HLINEAPP LineApp;
    DWORD LineDeviceCount;
    HLINE* LineHandles; // one per device, 0 = not opened
    LineInfo* LineInfos;
    LineInfo DialLine;           // the device for the service's own calls; Line set while open
    Relaxed<HLINE> DialLineOpen; // the open dialing line, taken by exchange to close it
    Relaxed<HCALL> OwnCall;      // taken by exchange: only the taker drops it
    Relaxed<LONG> MakeCallRequest;
    Relaxed<HCALL> OfferedCall;
    Relaxed<HCALL> VoiceCalls[2], DataCalls[2];
    Relaxed<BYTE> EndAndAnswer;

    // ---- The system's incoming-call window ----
    WCHAR PhoneTitle[INCOMING_TEXT_CHARS];
    WCHAR IncomingTitlePrefix[INCOMING_TEXT_CHARS];
    HWND SkinWindow, SkinSubclassWindow, IncomingSubclassWindow;
    LONG_PTR SkinOldProc, IncomingOldProc;
    BYTE SkinSearchDone;

    // ---- The SIM phone book ----
    HSIM SimHandle;

    // ---- The volume-key hook ----
    HMODULE HookLibrary;
    HHOOK (*SetWindowsHookExProc)(int, HOOKPROC, HINSTANCE, DWORD);
    BOOL (*UnhookWindowsHookExProc)(HHOOK);
    LRESULT (*CallNextHookExProc)(HHOOK, int, WPARAM, LPARAM);
    Relaxed<HHOOK> KeyHook;
    Relaxed<DWORD> HookSkipCount;
    Relaxed<BYTE> LastHookKey;

    // ---- Long-press Send, radios ----
    Relaxed<BYTE> LongSendSwapped;
    HMODULE RadioLibrary;
    FARPROC ListRadiosProc, SetRadioProc, FreeRadiosProc, RadioProc218;

    // ---- Counters and status values forwarded to the lock screen ----
    LONG MissedCallCount, VoicemailCount, SmsCount, MmsCount, EmailCount, FlexMailCount;
    LONG WindowsLiveCount, ReminderCount, TaskCount;
    LONG ReminderCountSent;
    BYTE ActiveSyncState, BluetoothOn, CellClass, MusicStatus, MusicVolume;
    DWORD ConnectionCount;

    // ---- The system's notification options, saved while locked ----
    DWORD ReminderOption, SmsOption, MmsOption, EmailOption, MissedCallOption;
    BYTE OptionsSaved, OptionsDisabled;
    BYTE OptionsRead; // bit per class (table order): its "Options" was read at the lock

    // ---- Keeping the lock screen in front ----
    BYTE TaskBarHidden;
    HWND DesktopWindow, ManilaWindow, NotifyBubbleWindow, StartMenuWindow, StartMenuWorker;
    LONG_PTR DesktopOldProc, ManilaOldProc, NotifyBubbleOldProc, StartMenuOldProc;
    DWORD SavedMouseAction;  // 0: none
    DWORD SavedLongPressEnd; // 255: none
    BYTE SystemLockHeld;     // the service set bit 0 of the system's "Lock"

    // ---- The wallpaper slide show ----
    DWORD LastWallpaperMinute;

    // ---- Threads and events ----
    HANDLE PowerThread, PowerStopEvent;
    HANDLE AptThread, AptQuitEvent;
    HANDLE AptPulseEvent; // auto-reset: one rebuild per request, none lost
    // ---- The calendar and task store ----
    IPOutlookApp2* PoomApp; // 0 while not logged on
    BYTE AptRebuilding;     // the appointment thread writes it
    BYTE AptStopRequest;    // the window thread writes it
    HANDLE KeyToneEvent;
    HANDLE SleepTimerEvents[2]; // SLEEP_TIMER_EVENT, SLEEP_TIMER_STOP_EVENT
    HANDLE SleepTimerListener;
    HREGNOTIFY StateWatchHandles[STATE_WATCH_SLOTS];
};

extern ServiceGlobals g_service;

// Zero everything, then the settings copies take the schema's defaults (the vibration
// LED starts as none until it is looked up).
void ResetServiceGlobals(ServiceGlobals& g);
