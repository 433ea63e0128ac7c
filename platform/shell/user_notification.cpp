// The system's notification queue: the phone keeps it and fires each entry at its local
// start time.
#include "base/errors.h"
#include "ipc/link.h"
#include "shell/shell.h"
#include "shell/shell_ops.h"

#include <cstring>
#include <vector>

namespace {

// 100 ns steps from 1601, where FILETIME starts, to 1970.
constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL;

// Milliseconds since 1970 on the local clock: no time zone is applied, so one second past midnight
// on 1 January 1970 gives 1000. Returns false, with *ms untouched, when the fields do not form a
// date.
bool LocalMsOf(const SYSTEMTIME& st, int64_t* ms) {
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft)) return false;
    int64_t t = (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
    *ms = (t - kUnixEpochIn100ns) / 10000;
    return true;
}

// The way back from LocalMsOf, also without a time zone. The structure stays all zero if the
// conversion fails.
SYSTEMTIME SystemTimeOf(int64_t local_ms) {
    uint64_t t = (uint64_t)(local_ms * 10000 + kUnixEpochIn100ns);
    FILETIME ft{(DWORD)t, (DWORD)(t >> 32)};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    return st;
}

// The reply's leading error word: false (the error set) unless it is ERROR_SUCCESS.
bool CallWithError(uint32_t op, const WireWriter& w, std::vector<uint8_t>& reply,
                   WireReader* reader) {
    // On success the reader stands just behind the error word, ready for the caller to read the
    // rest. It is made anew from the reply because the caller's own was built while the reply was
    // still empty.
    if (!LinkCall(op, w, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return false;
    }
    *reader = WireReaderOf(reply);
    uint32_t error = WireGetU32(*reader);
    // A reply too short to hold the error word counts as a failure, whatever value was read.
    if (!reader->ok) error = ERROR_INVALID_PARAMETER;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return false;
    }
    return true;
}

} // namespace

// Sets a timed start of an application, passing hNotification on as the entry to replace. The
// trigger must be of full size and pceun null; a type other than CNT_TIME has its own error,
// ERROR_NOT_SUPPORTED. The returned handle is the phone's.
HANDLE CeSetUserNotificationEx(HANDLE hNotification, CE_NOTIFICATION_TRIGGER* pcnt,
                               CE_USER_NOTIFICATION* pceun) {
    if (!pcnt || pcnt->dwSize < sizeof(CE_NOTIFICATION_TRIGGER) || pceun) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (pcnt->dwType != CNT_TIME) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    ShellWireNotification n;
    n.replaces = (uint32_t)hNotification;
    if (!pcnt->lpszApplication || !LocalMsOf(pcnt->stStartTime, &n.start_local_ms)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    n.application = pcnt->lpszApplication;
    // Arguments may be missing and are then sent as an empty text; the application may not.
    if (pcnt->lpszArguments) n.arguments = pcnt->lpszArguments;
    WireWriter w;
    ShellPutNotification(w, n);
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    if (!CallWithError(OP_SHELL_NOTIFICATION_SET, w, reply, &r)) return 0;
    return (HANDLE)WireGetU32(r);
}

BOOL CeGetUserNotificationHandles(HANDLE* rghNotifications, DWORD cHandles,
                                  LPDWORD pcHandlesNeeded) {
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    if (!CallWithError(OP_SHELL_NOTIFICATION_HANDLES, WireWriter{}, reply, &r)) return FALSE;
    uint32_t count = WireGetU32(r);
    // Set before the array is looked at, so a caller can pass no array to learn the count, and one
    // whose array is too small learns it too. With 3 entries and room for 2 the call fails and
    // writes no handle.
    if (pcHandlesNeeded) *pcHandlesNeeded = count;
    if (!rghNotifications || cHandles == 0) return TRUE;
    if (cHandles < count) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    for (uint32_t i = 0; i < count; i++)
        rghNotifications[i] = (HANDLE)WireGetU32(r);
    return r.ok ? TRUE : FALSE;
}

// Packs the entry into one block: header, trigger, application text, argument text. The pointers
// inside lead into the same buffer, so they hold while it stays where it is; a copy of the block
// would still point into the old one.
BOOL CeGetUserNotification(HANDLE hNotification, UINT cBufferSize, LPDWORD pcBytesNeeded,
                           LPBYTE pBuffer) {
    WireWriter w;
    WirePutU32(w, (uint32_t)hNotification);
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    if (!CallWithError(OP_SHELL_NOTIFICATION_GET, w, reply, &r)) return FALSE;
    ShellWireNotification n = ShellGetNotification(r);
    if (!r.ok) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Sizes include the closing null: "a.exe" takes 12 bytes, and empty arguments still take 2.
    size_t app_bytes = (n.application.size() + 1) * sizeof(WCHAR);
    size_t args_bytes = (n.arguments.size() + 1) * sizeof(WCHAR);
    size_t need = sizeof(CE_NOTIFICATION_INFO_HEADER) + sizeof(CE_NOTIFICATION_TRIGGER) +
                  app_bytes + args_bytes;
    if (pcBytesNeeded) *pcBytesNeeded = (DWORD)need;
    // The needed size is already stored. Unlike the call for the handles, a null buffer is a
    // failure here.
    if (!pBuffer || cBufferSize < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Fields not filled below are left zero.
    memset(pBuffer, 0, need);
    auto* header = (CE_NOTIFICATION_INFO_HEADER*)pBuffer;
    auto* trigger = (CE_NOTIFICATION_TRIGGER*)(pBuffer + sizeof *header);
    auto* app = (WCHAR*)(pBuffer + sizeof *header + sizeof *trigger);
    auto* args = (WCHAR*)((BYTE*)app + app_bytes);
    memcpy(app, n.application.c_str(), app_bytes);
    memcpy(args, n.arguments.c_str(), args_bytes);
    header->hNotification = hNotification;
    header->pcent = trigger;
    trigger->dwSize = sizeof *trigger;
    trigger->dwType = CNT_TIME;
    trigger->lpszApplication = app;
    trigger->lpszArguments = args;
    trigger->stStartTime = SystemTimeOf(n.start_local_ms);
    return TRUE;
}

BOOL CeClearUserNotification(HANDLE hNotification) {
    WireWriter w;
    WirePutU32(w, (uint32_t)hNotification);
    std::vector<uint8_t> reply;
    WireReader r = WireReaderOf(reply);
    return CallWithError(OP_SHELL_NOTIFICATION_CLEAR, w, reply, &r) ? TRUE : FALSE;
}
