// How the service comes and goes: the command line and the second start, the start-up,
// the first lock decision, and the small helpers the rest of the service uses.
#pragma once

#include "base/types.h"
#include "protocol/protocol.h"
#include "protocol/suite_texts.h"

// What a start of Corvel2 does, by its switch and whether a service already runs.
enum StartAction {
    START_SLIDE,          // show or start the lock screen and end
    START_RESET,          // set the unread counters back and end
    START_UNLOCK,         // WM_Unlocked to the lock screen and end
    START_PASS_PASSWORD,  // WM_LOCK_PASSWORD to the lock screen and end
    START_CLOSE_QUIET,    // close the lock screen and the running service, no box
    START_CLOSE_WITH_BOX, // close both; the running service shows its closing box
    START_RUN_SERVICE,    // become the service
};
StartAction DecideStart(ServiceSwitch sw, bool service_running);

// The first lock decision of a new service.
enum FirstLock {
    FIRST_LOCK_NOW,        // "-show": show the lock screen and lock at once
    FIRST_LOCK_AFTER_BOOT, // just booted with a password: lock after DelayBootUpMS
    FIRST_START_HIDDEN,    // start the lock screen hidden
};
constexpr DWORD BOOT_WINDOW_MS = 60000; // a tick below this counts as just booted
FirstLock DecideFirstLock(ServiceSwitch sw, DWORD tick, BYTE password_lock);

// The whole program: WinMain calls it.
int ServiceMain(HINSTANCE instance, LPCWSTR command_line, int show);

WORD RegisterServiceWindowClass(HINSTANCE instance); // the class atom, 0 on failure
// 1 when the service may run (its window exists), 0 otherwise.
int InitService(HINSTANCE instance, int show);
// On Windows Mobile 6.5: switches the system's own device lock off; 1 when it had to.
int DisableSystemDeviceLock();
// The two notices of a first run, before the defaults are written.
void ShowFirstRunNotices();
// The battery and the external power into OnExternalPower and BatteryPercent.
void ReadPowerStatus();
// The system's major version (5 on Windows Mobile 6.x).
DWORD SystemMajorVersion();
// Whether the display driver takes the display-power escape.
bool QueryDisplayPowerEscape();

// Local time as minutes since 1601 (the low 32 bits).
DWORD CurrentMinute();
// The last notification LED is the vibrator; NO_VIBRATION_LED when there is none.
BYTE FindVibrationLed();
// Vibrates ms milliseconds on the calling thread (nothing without a vibration LED).
void Vibrate(DWORD ms);
// False for an empty path; else whether the file exists.
bool ServiceFileExists(LPCWSTR path);

// The texts the user sees.
inline constexpr const WCHAR SERVICE_VERSION_TEXT[] = u"Corvel2 v2.30";
inline constexpr const WCHAR CLOSING_CAPTION[] = u"Corvel2 Message";
inline constexpr const WCHAR CLOSING_FORMAT[] = u"Corvel2 & %s are closing...";
inline constexpr const WCHAR DEVICE_LOCK_TEXT[] =
    u"Just turned off the system device lock. Please soft reset the device, otherwise it'll "
    u"be double locked.";
