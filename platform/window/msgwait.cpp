// MsgWaitForMultipleObjects: the phone waits on the objects and the thread's queue at
// once; messages sent to the thread meanwhile are handled here.
#include "window/internal.h"

#include "base/errors.h"
#include "kernel/local_objects.h"
#include "kernel/sync.h"
#include "time/time.h"

// Each round asks the phone for one wait over the handles and the queue, and ends with its result
// unless a sent message came in first. Such a message is handled here, and the wait then either
// returns or starts again with the time that is left.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wake_mask,
                                  DWORD flags) {
    if ((count && !handles) || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    for (DWORD i = 0; i < count; i++) {
        if (LocalIsObject(handles[i])) {
            // Objects of this process alone have no queue to share a wait with.
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    DWORD start = GetTickCount();
    for (;;) {
        WinWireMsgWait w;
        w.handles.assign(handles, handles + count);
        w.mask = wake_mask;
        w.flags = flags;
        w.timeout_ms = ms;
        if (ms != INFINITE) {
            // Counted from the first round, so handled messages do not lengthen the wait: with ms
            // 1000 and 300 spent, 700 remain. The unsigned difference stays right when the tick
            // count wraps.
            DWORD spent = GetTickCount() - start;
            w.timeout_ms = spent >= ms ? 0 : ms - spent;
        }
        WireWriter req;
        WinPutMsgWait(req, w);
        std::vector<uint8_t> reply;
        if (!WinCall(OP_WIN_MSG_WAIT, req, reply)) return WAIT_FAILED;
        WireReader r = WireReaderOf(reply);
        WinWireWaitAnswer a = WinGetWaitAnswer(r);
        if (!r.ok) return WAIT_FAILED;
        if (a.kind == WINW_RESULT) {
            if (a.result == WAIT_FAILED) SetLastError(a.error);
            return a.result;
        }
        if (a.kind == WINW_SENT) {
            WinHandleSent(a.sent);
            // One past the last handle means the queue: with two handles this is WAIT_OBJECT_0 +
            // 2. Without QS_SENDMESSAGE in the mask the caller never learns of the message.
            if (wake_mask & QS_SENDMESSAGE) return WAIT_OBJECT_0 + count;
        }
    }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms,
                                DWORD wake_mask) {
    return MsgWaitForMultipleObjectsEx(count, handles, ms, wake_mask, wait_all ? MWMO_WAITALL : 0);
}
