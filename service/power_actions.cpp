// The power operations around the power thread: the display switch, unattended mode,
// the delayed unlock, and the locks started by events. Each broadcast rule's decision is
// in power_rules; ActOnPowerBroadcast gathers its facts and carries it out.
#include "broadcast.h"
#include "lock_screen.h"
#include "power_rules.h"
#include "protocol/protocol.h"
#include "running_programs.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"

namespace {

constexpr int SETPOWERMANAGEMENT = 6147;
constexpr DWORD kVideoPowerOff = 4;
constexpr DWORD kVideoPowerOn = 1;

// Passed to the display driver as raw bytes, so the order and width of the fields must stay as
// they are.
struct VideoPowerManagement {
    DWORD Length;
    DWORD DPMSVersion;
    DWORD PowerState;
};

} // namespace

// Above major version 4 the system power manager does the switching. Older systems use a driver
// escape, and nothing happens if the display does not support it.
void SetLcdPower(bool off) {
    ServiceGlobals& g = g_service;
    if (g.OsMajorVersion > 4) {
        SetSystemPowerState(nullptr, off ? POWER_STATE_IDLE : POWER_STATE_ON, 0);
        DebugLog(off ? u"PW OFF LCD" : u"PW ON LCD");
        return;
    }
    if (!g.DisplayEscapeSupported) return;
    VideoPowerManagement vpm{sizeof(VideoPowerManagement), 1, off ? kVideoPowerOff : kVideoPowerOn};
    HDC dc = GetDC(0);
    ExtEscape(dc, SETPOWERMANAGEMENT, sizeof vpm, (LPCSTR)&vpm, 0, nullptr);
    ReleaseDC(0, dc);
    DebugLog(off ? u"OFF LCD" : u"ON LCD");
}

void PowerSuspend(int how) {
    ServiceGlobals& g = g_service;
    DebugLog(u"Powering Suspend %d o=%d", how, g.DisplayOff.get());
    // Cleared for every value of how, although only 1 goes on to switch the display off. A tick
    // left set would make WakeUpDelayDone skip its next wake-up.
    g.SystemNotificationTick = 0;
    if (!g.DisplayOff && how == 1) SetLcdPower(true);
}

// The count is claimed by compare-and-exchange before PowerPolicyNotify and handed back
// when the phone refuses, so two threads never both call it for one change.
bool StartUnattendedMode() {
    ServiceGlobals& g = g_service;
    bool started = false;
    DWORD expected = 0;
    // Only a change from 0 to 1 reaches the phone. When the mode is already held, the result is
    // false, so true means that this very call started it.
    if (g.OsMajorVersion > 4 && g.UnattendedCount.exchange_if(expected, 1)) {
        started = PowerPolicyNotify(PPN_UNATTENDEDMODE, TRUE) == 1;
        if (!started) g.UnattendedCount = 0;
    }
    DebugLog(u"Start Unattended Mode %d", g.UnattendedCount.get());
    return started;
}

void StopUnattendedMode(bool force) {
    ServiceGlobals& g = g_service;
    // A running sync keeps the mode on unless the caller forces the stop.
    if (!force && IsSyncing()) return;
    DWORD count = g.UnattendedCount;
    if (g.OsMajorVersion <= 4 || count == 0) return;
    DebugLog(u"Stop Unattended Mode %d", count);
    if (!g.UnattendedCount.exchange_if(count, count - 1)) return; // another thread got there
    if (PowerPolicyNotify(PPN_UNATTENDEDMODE, FALSE) == 1) {
        DebugLog(u"Stopped Unattended Mode");
        return;
    }
    // Refused: the hold is still there, so the count stays.
    DWORD now = g.UnattendedCount;
    // Adds one to the current count instead of restoring the old value, because another thread may
    // have changed it since.
    while (!g.UnattendedCount.exchange_if(now, now + 1)) {
    }
}

void StopUnattendedLater(DWORD ms) {
    DebugLog(u"Set Stop Unattended Mode after %d", ms);
    // Setting a timer that is already running restarts it, so the latest call decides when the
    // stop comes.
    SetTimer(g_service.ServiceWindow, TIMER_STOP_UNATTENDED, ms, nullptr);
}

void DelayUnlock(DWORD extra_ms) {
    ServiceGlobals& g = g_service;
    if (g.Locked) {
        g.DelayedUnlockPending = 1;
        // The ordinary wake-up timer is dropped so that it does not fire ahead of the delayed
        // unlock. With WakeUpDelayMS at 2000 and 500 extra, the unlock comes after 3500 ms.
        KillTimer(g.ServiceWindow, TIMER_WAKE_UP_DELAY);
        SetTimer(g.ServiceWindow, TIMER_DELAYED_UNLOCK, g.WakeUpDelayMS + 1000 + extra_ms, nullptr);
    } else {
        g.PowerConnected = 0;
    }
    DebugLog(u"Delay Unlock L=%d DU=%d PC=%d", g.Locked.get(), g.DelayedUnlockPending.get(),
             g.PowerConnected.get());
}

bool IsInCallLock() {
    const ServiceGlobals& g = g_service;
    // Any nonzero power state selects the AC setting, including values other than 1. Setting 1
    // applies unconditionally, 2 only while BluetoothOn is 1.
    BYTE setting = g.OnExternalPower != 0 ? g.ACInCallLock : g.InCallLock;
    return setting == 1 || (setting == 2 && g.BluetoothOn == 1);
}

bool IsSyncing() {
    const ServiceGlobals& g = g_service;
    DWORD account = 0;
    // Only the presence of the value counts: an account number of 0 still means syncing.
    bool account_syncing = SUCCEEDED(RegistryGetDWORD(
        HKEY_CURRENT_USER, u"System\\State\\Messages\\Syncing", u"Syncing Account", &account));
    DebugLog(u"Syncing? %d(%0X)%0X", g.ActiveSyncState, account_syncing ? 1 : 0, account);
    return g.ActiveSyncState == 1 || account_syncing;
}

void LockNow() {
    if (IsLockScreenInFront() || ExceptionIsRunning()) return;
    WakeLockScreen(true, false);
    // Blocks the calling thread for half a second between the wake and the sound.
    Sleep(500);
    PostToLockScreen(WM_PlayLockSound, 0);
}

void BGAutoStart() {
    ServiceGlobals& g = g_service;
    // A window timer repeats until killed, so this comes first to make it a single shot.
    KillTimer(g.ServiceWindow, TIMER_BG_AUTOSTART);
    DebugLog(u"BGAutoStart");
    if (IsLockScreenInFront()) {
        SendToLockScreen(WM_BacklightOffNoFade, 0);
        Sleep(1000);
        SendToLockScreen(WM_StopAllTimer, 0);
    } else if (g.AutoStart && !ExceptionIsRunning()) {
        WakeLockScreen(true, false);
        Sleep(1000);
        PostToLockScreen(WM_StopAllTimer, 0);
    }
    g.SystemNotificationTick = 0;
    // Reached on every path, even when nothing was locked, so the unattended hold is not left
    // without a scheduled stop.
    StopUnattendedLater(2000);
}

void WakeUpDelayDone() {
    ServiceGlobals& g = g_service;
    DebugLog(u"NT: (%d - %d; %d)", GetTickCount(), g.UnlockTick, g.SystemNotificationTick.get());
    // A nonzero tick cancels exactly one wake-up: it is cleared here, so the next one runs
    // normally.
    if (g.SystemNotificationTick != 0) {
        g.SystemNotificationTick = 0;
        return;
    }
    if (IsPhoneBusy()) return;
    if (IsLockScreenInFront())
        PostToLockScreen(WM_SETFOCUS, 2);
    else if (!ExceptionIsRunning())
        WakeLockScreen(true, false);
    DebugLog(u"Delay Wakeup");
    CheckWallpaperChange();
}
