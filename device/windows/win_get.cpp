// Taking the next message of a thread: sent messages first (handled inside the call),
// then posted, input, the quit request, WM_TIMER and WM_PAINT. Every message of a
// window waits in its own thread's queue; the window's procedure chain as it stands
// when the message is taken says who runs it: the taking thread's own procedure, or
// another program's, which the taking thread then reaches as a send (DispatchMessageW).
#include "windows/win_state.h"

#include "window/window.h"

#include <algorithm>
#include <memory>

namespace {

struct Filter {
    uint32_t hwnd = 0, min = 0, max = 0;
};

bool Matches(const Filter& f, uint32_t hwnd, uint32_t msg) {
    if (f.hwnd && f.hwnd != hwnd) return false;
    if (f.min == 0 && f.max == 0) return true;
    return msg >= f.min && msg <= f.max;
}

// The procedure tid must call for a message of hwnd now: its own, or a token that
// sends it on.
uint64_t ProcFor(uint32_t tid, uint32_t hwnd) {
    DevWindow* w = WinWindow(hwnd);
    WinProcEntry top;
    if (!w || !WinRoute(*w, top)) return 0;
    return top.tid == tid ? top.proc : WinProcToken(top);
}

void PutKind(WireWriter& out, uint32_t kind) {
    WinWireAnswer a;
    a.kind = kind;
    WinPutAnswer(out, a, false);
}

void PutMsg(uint32_t tid, WireWriter& out, WinWireMsg m, bool route) {
    if (route) m.proc = ProcFor(tid, m.hwnd);
    WinWireAnswer a;
    a.kind = WINR_MSG;
    a.msg = m;
    a.time = (uint32_t)DeviceTick();
    WinPutAnswer(out, a, false);
}

bool TakeQueued(uint32_t tid, std::deque<WinWireMsg>& q, const Filter& f, bool remove,
                WireWriter& out) {
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!Matches(f, it->hwnd, it->msg)) continue;
        PutMsg(tid, out, *it, it->hwnd != 0);
        if (remove) q.erase(it);
        return true;
    }
    return false;
}

WinTimer* DueTimer(WinQueue& q, const Filter& f) {
    uint64_t now = DeviceTick();
    WinTimer* best = nullptr;
    for (WinTimer& t : q.timers) {
        if (t.due > now || !Matches(f, t.hwnd, WM_TIMER)) continue;
        if (!best || t.due < best->due) best = &t;
    }
    return best;
}

bool TakeTimer(uint32_t tid, WinQueue& q, const Filter& f, bool remove, WireWriter& out) {
    WinTimer* t = DueTimer(q, f);
    if (!t) return false;
    WinWireMsg m;
    m.hwnd = t->hwnd;
    m.msg = WM_TIMER;
    m.wparam = t->id;
    m.lparam = (int64_t)t->proc;
    // A timer callback is the setter's code and runs here; a plain WM_TIMER goes to
    // whoever holds the window's procedure now, like every other message.
    PutMsg(tid, out, m, t->hwnd != 0 && !t->proc);
    // However late, one WM_TIMER; the next comes a period after this one is taken.
    if (remove) t->due = DeviceTick() + t->period;
    return true;
}

DevWindow* PaintWindow(WinQueue& q, const Filter* f, bool drop_stale) {
    for (size_t i = 0; i < q.paint.size();) {
        DevWindow* w = WinWindow(q.paint[i]);
        if (!w || !w->invalid) {
            if (!drop_stale) {
                i++;
                continue;
            }
            if (w) w->in_paint = false;
            q.paint.erase(q.paint.begin() + i);
            continue;
        }
        if (WinVisible(*w) && (!f || Matches(*f, w->hwnd, WM_PAINT))) return w;
        i++;
    }
    return nullptr;
}

bool TakePaint(uint32_t tid, WinQueue& q, const Filter& f, bool remove, WireWriter& out) {
    DevWindow* w = PaintWindow(q, &f, true);
    if (!w) return false;
    WinWireMsg m;
    m.hwnd = w->hwnd;
    m.msg = WM_PAINT;
    PutMsg(tid, out, m, true);
    if (remove) {
        w->invalid = false;
        w->in_paint = false;
        q.paint.erase(std::find(q.paint.begin(), q.paint.end(), w->hwnd));
    }
    return true;
}

bool NextMessage(uint32_t tid, const Filter& f, uint32_t flags, WireWriter& out) {
    if (WinThreadGone(tid)) return false;
    bool remove = flags & WIN_GET_REMOVE;
    if (WinTakeSent(tid, out, 0)) return true;
    WinQueue& q = WinQueueOf(tid);
    if (TakeQueued(tid, q.posted, f, remove, out)) return true;
    if (TakeQueued(tid, q.input, f, remove, out)) return true;
    if (q.quit) {
        WinWireAnswer a;
        a.kind = WINR_QUIT;
        a.quit_code = q.quit_code;
        WinPutAnswer(out, a, false);
        if (remove) q.quit = false;
        return true;
    }
    if (TakeTimer(tid, q, f, remove, out)) return true;
    return TakePaint(tid, q, f, remove, out);
}

// What a parked GetMessage saw last: asked again, it looks only when its queue changed
// or a timer came due since.
struct Seen {
    uint64_t gen = 0;
    uint64_t due = UINT64_MAX;
};

uint32_t OpGet(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireGet rq = WinGet<WinWireGet>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    Filter f;
    f.hwnd = rq.hwnd;
    f.min = rq.min;
    f.max = rq.max;
    uint32_t flags = rq.flags;
    if (NextMessage(c.tid, f, flags, out)) return LINK_OK;
    if (!(flags & WIN_GET_WAIT)) {
        PutKind(out, WINR_NONE);
        return LINK_OK;
    }
    uint32_t tid = c.tid;
    WinQueue& q = WinQueueOf(tid);
    q.parked = true;
    auto seen = std::make_shared<Seen>();
    seen->gen = q.gen;
    seen->due = WinNextTimerDue(tid);
    DevPending p;
    p.deadline = seen->due;
    p.ready = [tid, f, flags, seen](WireWriter& o) {
        auto it = Win().queues.find(tid);
        if (it == Win().queues.end()) return false;
        if (it->second.gen == seen->gen && DeviceTick() < seen->due) return false;
        seen->gen = it->second.gen;
        seen->due = WinNextTimerDue(tid);
        if (!NextMessage(tid, f, flags, o)) return false;
        it->second.parked = false;
        return true;
    };
    // Also when brought forward by a new timer: the layer asks again.
    p.expired = [tid](WireWriter& o) {
        WinQueueOf(tid).parked = false;
        PutKind(o, WINR_RETRY);
    };
    return DeviceDefer(c, std::move(p));
}

uint32_t OpQuit(DevConn& c, WireReader& in, WireWriter&) {
    int32_t code = WinGet<WinWireQuit>(in).code;
    if (!in.ok) return LINK_BAD_REQUEST;
    WinQueue& q = WinQueueOf(c.tid);
    q.quit = true;
    q.quit_code = code;
    WinTouch(c.tid);
    return LINK_OK;
}

DEVICE_OP(OP_WIN_GET, "win.get", OpGet);
DEVICE_OP(OP_WIN_QUIT, "win.quit", OpQuit);

} // namespace

bool WinHasMessage(uint32_t tid, uint32_t mask) {
    auto it = Win().queues.find(tid);
    if (it == Win().queues.end()) return false;
    WinQueue& q = it->second;
    Filter any;
    if ((mask & QS_SENDMESSAGE) && !q.sent.empty()) return true;
    if ((mask & QS_POSTMESSAGE) && (!q.posted.empty() || q.quit)) return true;
    if ((mask & QS_INPUT) && !q.input.empty()) return true;
    if ((mask & QS_TIMER) && DueTimer(q, any)) return true;
    return (mask & QS_PAINT) && PaintWindow(q, nullptr, false);
}
