// The settings program's own copy of every setting it handles (SettingsValues), the few
// flags of the program that the store sets (StoreContext), and the lookup of a value's
// field by its registry name.
#pragma once

#include "base/types.h"
#include "settings_schema.h"

#include <cstddef>

// Byte values, in the schema's spelling where the settings program spells them (the
// service writes "AutoStart"; names compare without regard to case).
#define VEYRA_BYTE_VALUES(X)                                                                       \
    X(Autostart)                                                                                   \
    X(PasswordLock)                                                                                \
    X(LockNotification)                                                                            \
    X(AutoDismissNotification)                                                                     \
    X(ShowSMSPreview) X(ShowMMSPreview) X(ShowEmailPreview) X(AutoMarkReadSMS) X(                  \
        AutoMarkReadEmail) X(Slide2Dismiss) X(BlankStart) X(IdleStart) X(OffLCD) X(BlankScreen)    \
        X(BlankOnTalk) X(InCallLock) X(ACBlankStart) X(ACIdleStart) X(ACOffLCD) X(ACBlankScreen)   \
            X(ACBlankOnTalk) X(ACInCallLock) X(ShowAlarm) X(ShowTask) X(ShowMMS) X(ShowWeather) X( \
                ShowOwnerInfo) X(DigitalBattery) X(ShowAppointment) X(AppointmentDays)             \
                X(ShowAllDay) X(ShowTodayPast) X(AppointmentLine) X(AlignAppointment) X(CallerID)  \
                    X(Slide2Answer) X(Slide2End) X(S2AAnsKey) X(S2AEndKey) X(PowerButtonEndCall)   \
                        X(SendBusySMS) X(CanonicalFormat) X(VolumeControl) X(TransparentVC) X(     \
                            NoVolumeKeyLock) X(InCallVolumeControl) X(ShowBattery) X(BatteryOnTop) \
                            X(GifSpeed) X(GifEndless) X(WallpaperChangeTime) X(WallpaperRandom) X( \
                                NoSoftKey) X(SliderPosition) X(SlideTextMirror) X(TopmostCurtain)  \
                                X(TopCurtain) X(BottomCurtain) X(CurtainAlpha) X(TextShadow)       \
                                    X(TextSize) X(PavoControl) X(HPstartPavo) X(HPclosePavo)       \
                                        X(NoPavo) X(PavoAlbum) X(SliderInertia) X(VibrationLED)    \
                                            X(HapticFeedback) X(VibrateOnConnect) X(DpadOn)        \
                                                X(UnlockOnRotate) X(ActionOnAC) X(StylusOutUnlock) \
                                                    X(StylusInLock) X(KeyboardOpenUnlock) X(       \
                                                        KeyboardCloseLock) X(Unlock2Home)          \
                                                        X(IgnoreScreenRotation) X(NoPowerSuspend)  \
                                                            X(DisplayMode) X(KoreanSMSpatch)       \
                                                                X(NoKeyBoardHook) X(NoManilaLock)  \
                                                                    X(NoSystemLock)                \
                                                                        X(Replace65Lock)           \
                                                                            X(ExceptionEXEisFG)    \
                                                                                X(DebugOn)

#define VEYRA_DWORD_VALUES(X)                                                                      \
    X(PasswordTime) X(CanonicalPrefix) X(WakeupDelayMS) X(BlankOnTalkDelayMS) X(DelayBootUpMS)

// Texts with their buffers in characters, the terminator included.
#define VEYRA_TEXT_VALUES(X)                                                                       \
    X(TimeFormat, 20)                                                                              \
    X(Time2Format, 20)                                                                             \
    X(DateFormat, 50)                                                                              \
    X(AppointmentTimeFormat, 20)                                                                   \
    X(AppointmentDateFormat, 50) X(ClockPath, 50) X(Clock2Path, 50) X(Wallpaper, MAX_PATH)         \
        X(WallpaperL, MAX_PATH) X(LockSound, MAX_PATH) X(UnlockSound, MAX_PATH)                    \
            X(UnlockRunEXE, MAX_PATH)

constexpr size_t SLEEP_TIMER_BYTES = 8;
// The most of SavedPassword the program keeps (a record is 49 bytes).
constexpr size_t SAVED_PASSWORD_MAX = 64;

struct SettingsValues {
#define VEYRA_BYTE_FIELD(name) BYTE name;
#define VEYRA_DWORD_FIELD(name) DWORD name;
#define VEYRA_TEXT_FIELD(name, chars) WCHAR name[chars];
    VEYRA_BYTE_VALUES(VEYRA_BYTE_FIELD)
    VEYRA_DWORD_VALUES(VEYRA_DWORD_FIELD)
    VEYRA_TEXT_VALUES(VEYRA_TEXT_FIELD)
#undef VEYRA_BYTE_FIELD
#undef VEYRA_DWORD_FIELD
#undef VEYRA_TEXT_FIELD
    // The stored password record as read or as the keypad made it; never a PIN.
    BYTE SavedPassword[SAVED_PASSWORD_MAX];
    DWORD SavedPasswordSize;            // 0: no record
    BYTE SleepTimer[SLEEP_TIMER_BYTES]; // local FILETIME of the end; all zero: no timer
    BYTE VibrationLedMax;               // the highest index the Vibration LED item offers
};

constexpr BYTE CALLER_ID_NOT_SAVED = 99;
constexpr BYTE BROWSE_REQUEST_NONE = 0xFF;

struct StoreContext {
    WCHAR ProgramFolder[MAX_PATH]; // without the trailing backslash
    HWND SettingsWindow;
    BYTE BrowserLaunched;
    // The request last handed to the browser (0xFF: none outstanding); the window
    // accepts a theme or exception answer only while it asked for one.
    BYTE BrowseRequestOut;
    BYTE TextShadowOn;
    BYTE ShadowOffset;
    BYTE CallerIdAtLoad;
    BYTE CallerIdAtSave; // CALLER_ID_NOT_SAVED until a Save in this run
    // Set when the keypad made a new record in this run: only then does Save write it.
    bool PasswordChanged;
    // The three paths Default emptied, kept until a Save or DiscardReset.
    bool ResetPending;
    WCHAR ResetLockSound[MAX_PATH];
    WCHAR ResetUnlockSound[MAX_PATH];
    WCHAR ResetUnlockRunExe[MAX_PATH];
};

extern SettingsValues g_values;
extern StoreContext g_store;

// The first-run values (before any load), an empty context with CallerIdAtSave 99, and
// the stand-in interface.
void ResetStoreGlobals();

// ProgramFolder from the module path, cut at its last backslash.
void GetExeDirectory();

// The field of a value of g_values by its registry name (without regard to case).
struct StoreField {
    const WCHAR* name; // the settings program's spelling
    SettingKind kind;  // SETTING_BYTE, SETTING_DWORD or SETTING_TEXT
    BYTE* byte;
    DWORD* dword;
    WCHAR* text;
    size_t chars; // text buffer, the terminator included
};
bool FindStoreField(LPCWSTR name, StoreField* field);
// Every field in declaration order (bytes, dwords, texts).
const StoreField* StoreFields(size_t* count);

// Whether the debug log is on (DebugOn as loaded).
inline bool StoreDebugOn() {
    return g_values.DebugOn != 0;
}
