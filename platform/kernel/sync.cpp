// Events, mutexes and waits: on the phone when it is reachable, else in this process.
#include "kernel/sync.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "kernel/kernel_ops.h"
#include "kernel/local_objects.h"

namespace {

// Sends a create request; the reply is the error to report and the handle.
HANDLE CreateOnPhone(uint32_t op, const WireWriter& w) {
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return 0;
    }
    WireReader r = WireReaderOf(reply);
    DWORD error = WireGetU32(r);
    HANDLE h = WireGetU32(r);
    SetLastError(error);
    return h;
}

// Sends a request whose reply is only an error.
BOOL CallOnPhone(uint32_t op, const WireWriter& w) {
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) {
        SetLastError(ERROR_INVALID_HANDLE); // without a phone no phone handle is valid
        return FALSE;
    }
    WireReader r = WireReaderOf(reply);
    DWORD error = WireGetU32(r);
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}

std::u16string_view NameOf(LPCWSTR name) {
    return name ? std::u16string_view(name) : std::u16string_view();
}

} // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR name) {
    if (!LinkAvailable()) return LocalCreateEvent(bManualReset, bInitialState, name);
    WireWriter w;
    WirePutU32(w, bManualReset ? 1 : 0);
    WirePutU32(w, bInitialState ? 1 : 0);
    WirePutStr16(w, NameOf(name));
    return CreateOnPhone(OP_EVENT_CREATE, w);
}

BOOL EventModify(HANDLE event, DWORD func) {
    if (LocalIsObject(event)) return LocalEventModify(event, func);
    WireWriter w;
    WirePutU32(w, event);
    WirePutU32(w, func);
    return CallOnPhone(OP_EVENT_MODIFY, w);
}

BOOL SetEvent(HANDLE event) {
    return EventModify(event, EVENT_SET);
}
BOOL ResetEvent(HANDLE event) {
    return EventModify(event, EVENT_RESET);
}
BOOL PulseEvent(HANDLE event) {
    return EventModify(event, EVENT_PULSE);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR name) {
    if (!LinkAvailable()) return LocalCreateMutex(bInitialOwner, name);
    WireWriter w;
    WirePutU32(w, bInitialOwner ? 1 : 0);
    WirePutStr16(w, NameOf(name));
    return CreateOnPhone(OP_MUTEX_CREATE, w);
}

BOOL ReleaseMutex(HANDLE mutex) {
    if (LocalIsObject(mutex)) return LocalReleaseMutex(mutex);
    WireWriter w;
    WirePutU32(w, mutex);
    return CallOnPhone(OP_MUTEX_RELEASE, w);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    return WaitForMultipleObjects(1, &handle, FALSE, ms);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL bWaitAll, DWORD ms) {
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Objects of this process and of the phone cannot be waited on together.
    bool local = LocalIsObject(handles[0]);
    for (DWORD i = 1; i < count; i++) {
        if (LocalIsObject(handles[i]) != local) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    if (local) return LocalWait(count, handles, bWaitAll, ms);
    WireWriter w;
    WirePutU32(w, bWaitAll ? 1 : 0);
    WirePutU32(w, ms);
    WirePutU32(w, count);
    for (DWORD i = 0; i < count; i++)
        WirePutU32(w, handles[i]);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_WAIT, w, reply)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    WireReader r = WireReaderOf(reply);
    DWORD result = WireGetU32(r);
    DWORD error = WireGetU32(r);
    if (result == WAIT_FAILED) SetLastError(error);
    return result;
}
