/*
 * Turns the battery, LED, idle timer, power state and message queue calls into requests over the
 * link to the phone and decodes the replies. No state is kept here: a queue's handle is a number
 * the phone hands out in CreateMsgQueue, and later calls send it back. A caller creates a queue,
 * passes it to RequestPowerNotifications, drains it with ReadMsgQueue, then stops the
 * notifications and closes it. How a failure is reported differs by function: through
 * SetLastError, as a returned error code, or as a bare FALSE from PowerPolicyNotify.
 */
#include "power/power.h"

#include "ipc/link.h"
#include "kernel/kernel.h"
#include "power/power_ops.h"

#include <cstring>
#include <vector>

BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX pstatus, BOOL) {
    if (!pstatus) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_POWER_STATUS, WireWriter{}, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    WireReader r = WireReaderOf(reply);
    PowerStatus status = PowerGetStatus(r);
    uint32_t ac = status.ac;
    uint32_t percent = status.percent;
    // One test covers both reads above. It comes before pstatus is written, so a failed call
    // leaves the caller's struct untouched.
    if (!r.ok) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    memset(pstatus, 0, sizeof *pstatus);
    pstatus->ACLineStatus = (BYTE)ac;
    pstatus->BatteryLifePercent = (BYTE)percent;
    // 67 and up is high, 11 to 66 sets no level flag, 6 to 10 is low.
    BYTE flag = percent > 66 ? BATTERY_FLAG_HIGH : percent > 10 ? 0 : BATTERY_FLAG_LOW;
    // Critical replaces low instead of joining it, so this must run before the charging bit is
    // added: 5 percent on external power gives 0x04 | 0x08 = 0x0C.
    if (percent <= 5) flag = BATTERY_FLAG_CRITICAL;
    if (ac == AC_LINE_ONLINE && percent < 100) flag |= BATTERY_FLAG_CHARGING;
    pstatus->BatteryFlag = flag;
    // The reply carries only the line state and the percentage, so lifetimes and the backup
    // battery are reported as unknown.
    pstatus->BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    pstatus->BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    pstatus->BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
    pstatus->BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    pstatus->BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    pstatus->BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL NLedGetDeviceInfo(UINT nInfoId, void* pOutput) {
    if (!pOutput) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (nInfoId != NLED_COUNT_INFO_ID) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_LED_COUNT, WireWriter{}, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    WireReader r = WireReaderOf(reply);
    uint32_t count = PowerGetValue(r).value;
    if (!r.ok) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    static_cast<NLED_COUNT_INFO*>(pOutput)->cLeds = count;
    return TRUE;
}

BOOL NLedSetDevice(UINT nDeviceId, void* pInput) {
    if (nDeviceId != NLED_SETTINGS_INFO_ID || !pInput) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const NLED_SETTINGS_INFO* s = static_cast<const NLED_SETTINGS_INFO*>(pInput);
    // Checked while still signed: the cast below would turn -1 into 4294967295.
    if (s->OffOnBlink < 0 || s->OffOnBlink > 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WireWriter w;
    // Only the LED number and the state are sent; the cycle times in the caller's struct have no
    // effect.
    PowerPutLedSet(w, PowerLedSet{s->LedNum, (uint32_t)s->OffOnBlink});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_LED_SET, w, reply)) {
        // The phone answers a request it refuses with an error reply: no LED of that number.
        SetLastError(LinkAvailable() ? ERROR_INVALID_PARAMETER : ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    return TRUE;
}

void SystemIdleTimerReset() {
    LinkCall(OP_IDLE_RESET, WireWriter{});
}

DWORD SetSystemPowerState(LPCWSTR pwsSystemState, DWORD StateFlags, DWORD) {
    // An empty name passes like a null one. Errors are returned directly, and the last error is
    // not set here.
    if (pwsSystemState && pwsSystemState[0]) return ERROR_NOT_SUPPORTED;
    WireWriter w;
    PowerPutValue(w, PowerValue{StateFlags});
    if (!LinkCall(OP_POWER_REQUEST, w)) return ERROR_DEVICE_NOT_CONNECTED;
    return ERROR_SUCCESS;
}

BOOL PowerPolicyNotify(DWORD dwMessage, DWORD dwData) {
    if (dwMessage != PPN_UNATTENDEDMODE) return FALSE;
    WireWriter w;
    // PowerLedSet serves as a plain pair of numbers here: the mode travels in led, and any nonzero
    // dwData becomes 1 in state.
    PowerPutLedSet(w, PowerLedSet{dwMessage, dwData ? 1u : 0u});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_POWER_POLICY, w, reply)) return FALSE;
    WireReader r = WireReaderOf(reply);
    PowerValue v = PowerGetValue(r);
    return r.ok && v.value == 1 ? TRUE : FALSE;
}

HANDLE CreateMsgQueue(LPCWSTR lpszName, MSGQUEUEOPTIONS* lpOptions) {
    if (lpszName && lpszName[0]) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    if (!lpOptions || lpOptions->dwSize < sizeof(MSGQUEUEOPTIONS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WireWriter w;
    // Of the options only the message size reaches the phone; dwFlags, dwMaxMessages and
    // bReadAccess are ignored.
    PowerPutValue(w, PowerValue{lpOptions->cbMaxMessage});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_MSGQUEUE_CREATE, w, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return 0;
    }
    WireReader r = WireReaderOf(reply);
    PowerValue v = PowerGetValue(r);
    // Zero is the phone's answer for no queue, and it is also this function's failure value.
    if (!r.ok || v.value == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return (HANDLE)v.value;
}

BOOL ReadMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbBufferSize, LPDWORD lpNumberOfBytesRead,
                  DWORD, DWORD* pdwFlags) {
    // Cleared first so that every failure below leaves a count of 0.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    if (pdwFlags) *pdwFlags = 0;
    WireWriter w;
    PowerPutLedSet(w, PowerLedSet{(uint32_t)hMsgQ, cbBufferSize});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_MSGQUEUE_READ, w, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    WireReader r = WireReaderOf(reply);
    uint32_t error = WireGetU32(r);
    std::vector<uint8_t> data = WireGetBytes(r);
    if (!r.ok) error = ERROR_INVALID_PARAMETER;
    // Guards the memcpy below: the length comes from the reply, not from the caller.
    if (error == ERROR_SUCCESS && data.size() > cbBufferSize) error = ERROR_INSUFFICIENT_BUFFER;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    if (!data.empty()) memcpy(lpBuffer, data.data(), data.size());
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = (DWORD)data.size();
    return TRUE;
}

BOOL CloseMsgQueue(HANDLE hMsgQ) {
    return CloseHandle(hMsgQ);
}

HANDLE RequestPowerNotifications(HANDLE hMsgQ, DWORD Flags) {
    WireWriter w;
    PowerPutLedSet(w, PowerLedSet{(uint32_t)hMsgQ, Flags});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_POWER_NOTIFY, w, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return 0;
    }
    WireReader r = WireReaderOf(reply);
    PowerValue v = PowerGetValue(r);
    if (!r.ok || v.value != ERROR_SUCCESS) {
        // The phone's own error code is passed on when the reply could be read.
        SetLastError(r.ok ? v.value : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The notification is the queue's: stopping it asks for no kinds.
    return hMsgQ;
}

DWORD StopPowerNotifications(HANDLE h) {
    WireWriter w;
    // h is the queue handle itself, as RequestPowerNotifications returned it; zero kinds ends the
    // notifications, and closing the queue remains a separate call.
    PowerPutLedSet(w, PowerLedSet{(uint32_t)h, 0});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_POWER_NOTIFY, w, reply)) return ERROR_DEVICE_NOT_CONNECTED;
    return ERROR_SUCCESS;
}
