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
    KernCreated created = KernGetCreated(r);
    // Set on success too, as the caller tells a new object from an opened one by it:
    // ERROR_ALREADY_EXISTS comes with a usable handle.
    SetLastError(created.error);
    return created.handle;
}

// Sends a request whose reply is only an error.
BOOL CallOnPhone(uint32_t op, const WireWriter& w) {
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) {
        SetLastError(ERROR_INVALID_HANDLE); // without a phone no phone handle is valid
        return FALSE;
    }
    WireReader r = WireReaderOf(reply);
    DWORD error = LinkGetError(r).error;
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}

// A null name becomes the empty one, which the request takes as unnamed.
std::u16string_view NameOf(LPCWSTR name) {
    return name ? std::u16string_view(name) : std::u16string_view();
}

} // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR name) {
    // The place is chosen once, at creation. Later calls go by the handle, so a local object keeps
    // working here even if a phone becomes reachable.
    if (!LinkAvailable()) return LocalCreateEvent(bManualReset, bInitialState, name);
    WireWriter w;
    // BOOL is an int that may hold other nonzero values; the request carries just 0 or 1.
    KernPutEventCreate(w, KernEventCreate{bManualReset ? 1u : 0u, bInitialState ? 1u : 0u,
                                          std::u16string(NameOf(name))});
    return CreateOnPhone(OP_EVENT_CREATE, w);
}

BOOL EventModify(HANDLE event, DWORD func) {
    // This asks the table and not the value range, so a local handle that was closed takes the
    // phone path below and has no local object to act on.
    if (LocalIsObject(event)) return LocalEventModify(event, func);
    WireWriter w;
    KernPutHandleArg(w, KernHandleArg{event, func});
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
    KernPutMutexCreate(w, KernMutexCreate{bInitialOwner ? 1u : 0u, std::u16string(NameOf(name))});
    return CreateOnPhone(OP_MUTEX_CREATE, w);
}

BOOL ReleaseMutex(HANDLE mutex) {
    if (LocalIsObject(mutex)) return LocalReleaseMutex(mutex);
    WireWriter w;
    KernPutHandle(w, KernHandle{mutex});
    return CallOnPhone(OP_MUTEX_RELEASE, w);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    // With one handle, waiting for any and for all are the same, and the index in the result is 0.
    return WaitForMultipleObjects(1, &handle, FALSE, ms);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL bWaitAll, DWORD ms) {
    // Must come before handles[0] is read below. 64 handles pass, 65 do not.
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Objects of this process and of the phone cannot be waited on together.
    bool local = LocalIsObject(handles[0]);
    // Each handle must be of the same side as the first. A closed local handle counts as not
    // local, so mixing it with a live one fails here.
    for (DWORD i = 1; i < count; i++) {
        if (LocalIsObject(handles[i]) != local) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    if (local) return LocalWait(count, handles, bWaitAll, ms);
    WireWriter w;
    KernPutWait(w,
                KernWait{bWaitAll ? 1u : 0u, ms, std::vector<uint32_t>(handles, handles + count)});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_WAIT, w, reply)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    WireReader r = WireReaderOf(reply);
    KernWaitResult k = KernGetWaitResult(r);
    // A timeout or an abandoned mutex is a result and not a failure, so no error is set for it
    // here.
    if (k.result == WAIT_FAILED) SetLastError(k.error);
    return k.result;
}
