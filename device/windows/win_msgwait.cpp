// MsgWaitForMultipleObjects: a wait on kernel objects that also ends when the thread's
// queue holds a message of the kinds asked for. Messages sent to the thread are handed
// to it meanwhile, so that senders never wait on a thread that waits here.
#include "windows/win_state.h"

#include "base/errors.h"
#include "core/handles.h"
#include "kernel/sync.h"
#include "objects/objects.h"
#include "window/window.h"

#include <memory>

namespace {

void PutResult(WireWriter& out, uint32_t result, uint32_t error) {
    WinWireWaitAnswer a;
    a.kind = WINW_RESULT;
    a.result = result;
    a.error = error;
    WinPutWaitAnswer(out, a);
}

bool Abandoned(uint32_t handle) {
    DevHandleKind kind;
    uint32_t obj;
    return HandleLookup(handle, &kind, &obj) && kind == HK_MUTEX && MutexAbandoned(obj);
}

// Whether the wait ends now; takes what it waited for when it does.
bool Try(uint32_t tid, const WinWireMsgWait& w, WireWriter& out) {
    if (WinThreadGone(tid)) {
        PutResult(out, WAIT_FAILED, ERROR_INVALID_FUNCTION);
        return true;
    }
    for (uint32_t h : w.handles) {
        if (!HandleLookup(h, nullptr, nullptr)) {
            PutResult(out, WAIT_FAILED, ERROR_INVALID_HANDLE);
            return true;
        }
    }
    uint32_t n = (uint32_t)w.handles.size();
    bool all = (w.flags & MWMO_WAITALL) != 0;
    if (!all) {
        for (uint32_t i = 0; i < n; i++) {
            if (!HandleSignaled(w.handles[i], tid)) continue;
            uint32_t base = Abandoned(w.handles[i]) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
            HandleAcquire(w.handles[i], tid);
            PutResult(out, base + i, 0);
            return true;
        }
    }
    WinWireWaitAnswer a;
    if (WinNextSent(tid, a.sent)) {
        a.kind = WINW_SENT;
        WinPutWaitAnswer(out, a);
        return true;
    }
    bool message = WinHasMessage(tid, w.mask);
    if (all) {
        // Every object, and then a message as well.
        for (uint32_t h : w.handles)
            if (!HandleSignaled(h, tid)) return false;
        if (!message && n > 0) return false;
        for (uint32_t h : w.handles)
            HandleAcquire(h, tid);
        PutResult(out, WAIT_OBJECT_0, 0);
        return true;
    }
    if (!message) return false;
    PutResult(out, WAIT_OBJECT_0 + n, 0);
    return true;
}

uint32_t OpMsgWait(DevConn& c, WireReader& in, WireWriter& out) {
    auto w = std::make_shared<WinWireMsgWait>(WinGetMsgWait(in, MAXIMUM_WAIT_OBJECTS));
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t tid = c.tid;
    if (Try(tid, *w, out)) return LINK_OK;
    if (w->timeout_ms == 0) {
        PutResult(out, WAIT_TIMEOUT, 0);
        return LINK_OK;
    }
    uint64_t until = w->timeout_ms == INFINITE ? UINT64_MAX : DeviceTick() + w->timeout_ms;
    WinQueue& q = WinQueueOf(tid);
    q.parked = true;
    q.last_take = DeviceTick();
    DevPending p;
    p.deadline = until;
    if (w->mask & QS_TIMER) p.deadline = std::min(until, WinNextTimerDue(tid));
    p.ready = [tid, w](WireWriter& o) {
        if (!Try(tid, *w, o)) return false;
        WinQueueOf(tid).parked = false;
        return true;
    };
    // Brought forward by a timer that is not due after all: the layer asks again.
    p.expired = [tid, until](WireWriter& o) {
        WinQueueOf(tid).parked = false;
        if (DeviceTick() >= until)
            PutResult(o, WAIT_TIMEOUT, 0);
        else
            WinPutWaitAnswer(o, WinWireWaitAnswer{});
    };
    return DeviceDefer(c, std::move(p));
}

DEVICE_OP(OP_WIN_MSG_WAIT, "win.msg_wait", OpMsgWait);

} // namespace
