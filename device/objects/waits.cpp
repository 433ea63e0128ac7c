// Waits on one or several handles: answered at once when they can be, else parked until
// the objects allow it, the phone's clock reaches the timeout, or a handle goes away.
#include "objects/objects.h"

#include "base/errors.h"
#include "core/device.h"
#include "kernel/kernel_ops.h"
#include "kernel/sync.h"

#include <map>
#include <vector>

namespace {

// Answers a wait at once when its handles allow it or its timeout is zero; otherwise parks it
// under a sequence number with a deferred reply that tries it again. WaitsSettle can also complete
// a parked wait when an object changes: the outcome then stays in the entry until the reply's
// ready callback sends it and removes the entry. When a thread ends its entry is dropped, and the
// callback answers with a failure instead.
struct Wait {
    uint32_t tid = 0;
    bool all = false;
    std::vector<uint32_t> handles;
    bool done = false;
    uint32_t result = 0;
    uint32_t error = 0;
};
std::map<uint64_t, Wait> g_parked; // by order of arrival
uint64_t g_next_wait = 1;

// Returns true for failures too, since a failed wait is as complete as a satisfied one and Try
// passes this value straight on.
bool Finish(Wait& w, uint32_t result, uint32_t error) {
    w.done = true;
    w.result = result;
    w.error = error;
    return true;
}

bool Abandoned(uint32_t handle) {
    DevHandleKind kind;
    uint32_t obj;
    return HandleLookup(handle, &kind, &obj) && kind == HK_MUTEX && MutexAbandoned(obj);
}

// Whether w completes now; takes what it waits for when it does.
bool Try(Wait& w) {
    // WaitsSettle may have completed this wait already; going on would acquire its objects a
    // second time.
    if (w.done) return true;
    DevThread* t = DeviceThread(w.tid);
    if (!t || t->ended) return Finish(w, WAIT_FAILED, ERROR_INVALID_FUNCTION); // terminated
    for (uint32_t h : w.handles)
        if (!HandleLookup(h, nullptr, nullptr)) return Finish(w, WAIT_FAILED, ERROR_INVALID_HANDLE);
    if (!w.all) {
        for (size_t i = 0; i < w.handles.size(); i++) {
            if (!HandleSignaled(w.handles[i], w.tid)) continue;
            // The abandoned state is read before HandleAcquire, which can change the mutex. The
            // index is added to the base, so the third handle gives WAIT_OBJECT_0 + 2, and the
            // lowest signalled index wins.
            uint32_t base = Abandoned(w.handles[i]) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
            HandleAcquire(w.handles[i], w.tid);
            return Finish(w, base + (uint32_t)i, 0);
        }
        return false;
    }
    // A wait for all takes nothing until every handle is signalled, so while parked it holds none
    // of its objects.
    for (uint32_t h : w.handles)
        if (!HandleSignaled(h, w.tid)) return false;
    uint32_t result = WAIT_OBJECT_0;
    // Runs backwards so that the lowest abandoned index is written last: with handles 1 and 3
    // abandoned the result is WAIT_ABANDONED_0 + 1.
    for (size_t i = w.handles.size(); i-- > 0;)
        if (Abandoned(w.handles[i])) result = WAIT_ABANDONED_0 + (uint32_t)i;
    for (uint32_t h : w.handles)
        HandleAcquire(h, w.tid);
    return Finish(w, result, 0);
}

void Reply(WireWriter& out, uint32_t result, uint32_t error) {
    KernPutWaitResult(out, KernWaitResult{result, error});
}

uint32_t OpWait(DevConn& c, WireReader& in, WireWriter& out) {
    Wait w;
    w.tid = c.tid;
    KernWait request = KernGetWait(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    w.all = request.all != 0;
    uint32_t timeout = request.timeout_ms;
    if (request.handles.empty() || request.handles.size() > MAXIMUM_WAIT_OBJECTS) {
        Reply(out, WAIT_FAILED, ERROR_INVALID_PARAMETER);
        return LINK_OK;
    }
    w.handles = std::move(request.handles);
    if (Try(w) || timeout == 0) {
        if (w.done)
            Reply(out, w.result, w.error);
        else
            Reply(out, WAIT_TIMEOUT, 0);
        return LINK_OK;
    }
    uint64_t seq = g_next_wait++;
    g_parked[seq] = std::move(w);
    DevPending p;
    p.deadline = timeout == INFINITE ? UINT64_MAX : DeviceTick() + timeout;
    // Holds the sequence number, not a reference, because ForgetWaitsOf may erase the entry before
    // this runs.
    p.ready = [seq](WireWriter& reply) {
        auto it = g_parked.find(seq);
        if (it == g_parked.end()) { // its thread was ended under it
            Reply(reply, WAIT_FAILED, ERROR_INVALID_FUNCTION);
            return true;
        }
        if (!Try(it->second)) return false;
        Reply(reply, it->second.result, it->second.error);
        g_parked.erase(it);
        return true;
    };
    p.expired = [seq](WireWriter& reply) {
        g_parked.erase(seq);
        Reply(reply, WAIT_TIMEOUT, 0);
    };
    return DeviceDefer(c, std::move(p));
}

// A thread that ends takes its parked wait with it (its link is gone, or it was terminated).
void ForgetWaitsOf(uint32_t tid) {
    for (auto it = g_parked.begin(); it != g_parked.end();) {
        if (it->second.tid == tid)
            it = g_parked.erase(it);
        else
            ++it;
    }
}

std::string WaitsStatus() {
    return "waits " + std::to_string(g_parked.size()) + "\n";
}

DEVICE_OP(OP_WAIT, "wait", OpWait);
DEVICE_HOOK(HOOK_THREAD_END, 20, ForgetWaitsOf);
DEVICE_STATUS(WaitsStatus);

} // namespace

// Goes through the waits in order of arrival, so the oldest one gets first try at the object.
// Completed entries stay in the map, as their result has still to be sent.
void WaitsSettle(DevHandleKind kind, uint32_t obj) {
    for (auto& [seq, w] : g_parked) {
        if (w.done) continue;
        bool on_it = false;
        for (uint32_t h : w.handles) {
            DevHandleKind k;
            uint32_t o;
            if (HandleLookup(h, &k, &o) && k == kind && o == obj) on_it = true;
        }
        if (on_it) Try(w);
    }
}
