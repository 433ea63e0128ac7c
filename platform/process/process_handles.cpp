// Process handles: exit codes, termination and opening programs by id.
#include "process/process.h"

#include "ipc/link.h"
#include "process/process_ops.h"

#include <cstdio>
#include <unistd.h>

namespace {

// The phone's own value for "the calling program".
constexpr HANDLE kCurrentProcess = 0x42;

// Sends a handle or pid (and an exit code when with_arg); the reply, with the error
// ERROR_DEVICE_NOT_CONNECTED without a phone.
ProcValue Call(uint32_t op, ProcHandleArg args, bool with_arg) {
    WireWriter w;
    ProcPutHandleArg(w, args, with_arg);
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) return ProcValue{ERROR_DEVICE_NOT_CONNECTED, 0};
    WireReader r = WireReaderOf(reply);
    ProcValue v = ProcGetValue(r);
    if (!r.ok) v.error = ERROR_INVALID_FUNCTION;
    return v;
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
    ProcValue v = Call(OP_PROC_EXIT_CODE, ProcHandleArg{hProcess, 0}, false);
    if (v.error != ERROR_SUCCESS) {
        SetLastError(v.error);
        return FALSE;
    }
    *lpExitCode = v.value;
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    if (hProcess == kCurrentProcess) {
        fflush(nullptr);
        _exit((int)(uExitCode & 0xFF));
    }
    ProcValue v = Call(OP_PROC_TERMINATE, ProcHandleArg{hProcess, uExitCode}, true);
    if (v.error != ERROR_SUCCESS) {
        SetLastError(v.error);
        return FALSE;
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
    ProcValue v = Call(OP_PROC_OPEN, ProcHandleArg{dwProcessId, 0}, false);
    if (v.error != ERROR_SUCCESS) {
        SetLastError(v.error);
        return 0;
    }
    return v.value;
}
