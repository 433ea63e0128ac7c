// Process handles: exit codes, termination and opening programs by id.
#include "process/process.h"

#include "ipc/link.h"
#include "process/process_ops.h"

#include <cstdio>
#include <unistd.h>

namespace {

// The phone's own value for "the calling program".
constexpr HANDLE kCurrentProcess = 0x42;

// Sends op with u32 arguments; the reply's error, ERROR_DEVICE_NOT_CONNECTED without a
// phone. The rest of the reply stays in *rest.
DWORD Call(uint32_t op, std::initializer_list<uint32_t> args, WireReader* rest,
           std::vector<uint8_t>& reply) {
    WireWriter w;
    for (uint32_t a : args)
        WirePutU32(w, a);
    if (!LinkCall(op, w, reply)) return ERROR_DEVICE_NOT_CONNECTED;
    *rest = WireReaderOf(reply);
    DWORD error = WireGetU32(*rest);
    return rest->ok ? error : (DWORD)ERROR_INVALID_FUNCTION;
}

} // namespace

HANDLE GetCurrentProcess() {
    return kCurrentProcess;
}

DWORD GetCurrentProcessId() {
    return LinkProcessId();
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hProcess == kCurrentProcess) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    std::vector<uint8_t> reply;
    WireReader r;
    DWORD error = Call(OP_PROC_EXIT_CODE, {hProcess}, &r, reply);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    *lpExitCode = WireGetU32(r);
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    if (hProcess == kCurrentProcess) {
        fflush(nullptr);
        _exit((int)(uExitCode & 0xFF));
    }
    std::vector<uint8_t> reply;
    WireReader r;
    DWORD error = Call(OP_PROC_TERMINATE, {hProcess, uExitCode}, &r, reply);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
    std::vector<uint8_t> reply;
    WireReader r;
    DWORD error = Call(OP_PROC_OPEN, {dwProcessId}, &r, reply);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    return WireGetU32(r);
}
