// Power management as the suite uses it: the battery and external-power status, the
// notification LEDs (the vibrator is one of them), the system idle timer and requests
// for a system power state. Without a phone every call fails (FALSE and
// ERROR_DEVICE_NOT_CONNECTED) or does nothing.
#pragma once

#include "base/errors.h"
#include "base/types.h"

#include <cstddef>

// ACLineStatus.
#define AC_LINE_OFFLINE 0
#define AC_LINE_ONLINE 1
#define AC_LINE_BACKUP_POWER 2
#define AC_LINE_UNKNOWN 255

// BatteryFlag.
#define BATTERY_FLAG_HIGH 0x01
#define BATTERY_FLAG_LOW 0x02
#define BATTERY_FLAG_CRITICAL 0x04
#define BATTERY_FLAG_CHARGING 0x08
#define BATTERY_FLAG_NO_BATTERY 0x80
#define BATTERY_FLAG_UNKNOWN 0xFF

#define BATTERY_PERCENTAGE_UNKNOWN 0xFF
#define BATTERY_LIFE_UNKNOWN 0xFFFFFFFFu

struct SYSTEM_POWER_STATUS_EX {
    BYTE ACLineStatus;
    BYTE BatteryFlag;
    BYTE BatteryLifePercent;
    BYTE Reserved1;
    DWORD BatteryLifeTime;     // seconds, BATTERY_LIFE_UNKNOWN here
    DWORD BatteryFullLifeTime; // seconds, BATTERY_LIFE_UNKNOWN here
    BYTE Reserved2;
    BYTE BackupBatteryFlag;
    BYTE BackupBatteryLifePercent;
    BYTE Reserved3;
    DWORD BackupBatteryLifeTime;
    DWORD BackupBatteryFullLifeTime;
};
typedef SYSTEM_POWER_STATUS_EX* PSYSTEM_POWER_STATUS_EX;

// The phone's battery and external-power status. fUpdate is accepted: the phone's values
// are always current.
BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX pstatus, BOOL fUpdate);

// ---- The notification LEDs ----
#define NLED_COUNT_INFO_ID 0
#define NLED_SUPPORTS_INFO_ID 1
#define NLED_SETTINGS_INFO_ID 2

struct NLED_COUNT_INFO {
    UINT cLeds;
};

struct NLED_SETTINGS_INFO {
    UINT LedNum;
    INT OffOnBlink; // 0 off, 1 on, 2 blink
    LONG TotalCycleTime;
    LONG OnTime;
    LONG OffTime;
    INT MetaCycleOn;
    INT MetaCycleOff;
};

// NLED_COUNT_INFO_ID fills a NLED_COUNT_INFO with the phone's LED count; other ids fail
// with ERROR_NOT_SUPPORTED.
BOOL NLedGetDeviceInfo(UINT nInfoId, void* pOutput);
// NLED_SETTINGS_INFO_ID with a NLED_SETTINGS_INFO: switches that LED; the phone logs
// every change with its tick. An LED the phone does not have: ERROR_INVALID_PARAMETER.
BOOL NLedSetDevice(UINT nDeviceId, void* pInput);

// Keeps the phone from idling; the phone counts the calls.
void SystemIdleTimerReset();

// ---- Power states ----
#define POWER_STATE_ON 0x00010000u
#define POWER_STATE_OFF 0x00020000u
#define POWER_STATE_CRITICAL 0x00040000u
#define POWER_STATE_BOOT 0x00080000u
#define POWER_STATE_IDLE 0x00100000u
#define POWER_STATE_SUSPEND 0x00200000u
#define POWER_STATE_UNATTENDED 0x00400000u
#define POWER_STATE_RESET 0x00800000u
#define POWER_STATE_USERIDLE 0x01000000u
#define POWER_STATE_PASSWORD 0x10000000u
#define POWER_FORCE 0x00001000u

// ---- Power notifications ----
#define PBT_TRANSITION 0x00000001u
#define PBT_POWERINFOCHANGE 0x00000008u
#define POWER_NOTIFY_ALL 0xFFFFFFFFu

// One broadcast of a power-notification queue: for a transition the new state's name
// (UTF-16, with its terminator) follows the header, for an information change a
// POWER_BROADCAST_POWER_INFO.
struct POWER_BROADCAST {
    DWORD Message;
    DWORD Flags;
    DWORD Length; // bytes after the header
    WCHAR SystemPowerState[1];
};

struct POWER_BROADCAST_POWER_INFO {
    DWORD dwNumLevels;
    DWORD dwBatteryLifeTime;
    DWORD dwBatteryFullLifeTime;
    DWORD dwBackupBatteryLifeTime;
    DWORD dwBackupBatteryFullLifeTime;
    BYTE bACLineStatus;
    BYTE bBatteryFlag;
    BYTE bBatteryLifePercent;
    BYTE bBackupBatteryFlag;
    BYTE bBackupBatteryLifePercent;
};

constexpr size_t POWER_BROADCAST_HEADER_BYTES = 12;
static_assert(offsetof(POWER_BROADCAST, SystemPowerState) == POWER_BROADCAST_HEADER_BYTES);
static_assert(offsetof(POWER_BROADCAST_POWER_INFO, bACLineStatus) == 20,
              "line status at byte 32 of a broadcast");
static_assert(offsetof(POWER_BROADCAST_POWER_INFO, bBatteryLifePercent) == 22,
              "percent at byte 34 of a broadcast");

// ---- Message queues (power notifications) ----
#define MSGQUEUE_NOALTERNATE 0x00000001u
#define MSGQUEUE_ALLOW_BROKEN 0x00000002u
#define PBT_ALL_NOTIFICATIONS 0xFFFFFFFFu

struct MSGQUEUEOPTIONS {
    DWORD dwSize; // at least sizeof(MSGQUEUEOPTIONS)
    DWORD dwFlags;
    DWORD dwMaxMessages; // 0: no limit here beyond the phone's own bound
    DWORD cbMaxMessage;
    BOOL bReadAccess;
};

// A queue the phone writes broadcasts into: a waitable handle, signalled while the queue
// is not empty. A name is not supported here (0 with ERROR_NOT_SUPPORTED).
HANDLE CreateMsgQueue(LPCWSTR lpszName, MSGQUEUEOPTIONS* lpOptions);
// Takes the oldest message without waiting (dwTimeout must be 0): FALSE with
// ERROR_TIMEOUT when empty, ERROR_INSUFFICIENT_BUFFER (the message stays) when it does
// not fit.
BOOL ReadMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbBufferSize, LPDWORD lpNumberOfBytesRead,
                  DWORD dwTimeout, DWORD* pdwFlags);
BOOL CloseMsgQueue(HANDLE hMsgQ);
// Asks for the broadcasts of the kinds (PBT_TRANSITION, PBT_POWERINFOCHANGE) in the
// queue; the handle ends them. 0 on failure.
HANDLE RequestPowerNotifications(HANDLE hMsgQ, DWORD Flags);
DWORD StopPowerNotifications(HANDLE h);

// ---- Power policy ----
#define PPN_UNATTENDEDMODE 3

// PPN_UNATTENDEDMODE with TRUE holds the phone in unattended mode (running with the
// display off) instead of suspending, FALSE lets one hold go; the phone counts holds per
// program and drops a program's holds when it ends. 1 when done, 0 when refused (other
// kinds are refused too).
BOOL PowerPolicyNotify(DWORD dwMessage, DWORD dwData);

// Asks the phone for a power state by its flags (a name is not supported here and must
// be null). The phone records the request; ERROR_SUCCESS or an error code.
DWORD SetSystemPowerState(LPCWSTR pwsSystemState, DWORD StateFlags, DWORD Options);
