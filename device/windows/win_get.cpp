// Taking the next message of a thread: sent messages first (handled inside the call),
// then posted, input, the quit request, WM_TIMER and WM_PAINT.
#include "windows/win_state.h"

#include "window/window.h"

#include <algorithm>

namespace {

struct Filter {
    uint32_t hwnd = 0, min = 0, max = 0;
};

bool Matches(const Filter& f, uint32_t hwnd, uint32_t msg) {
    if (f.hwnd && f.hwnd != hwnd) return false;
    if (f.min == 0 && f.max == 0) return true;
    return msg >= f.min && msg <= f.max;
}

void PutMsg(WireWriter& out, const WinWireMsg& m) {
    WirePutU32(out, WINR_MSG);
    WinPutMsg(out, m);
    WirePutU32(out, (uint32_t)DeviceTick());
}

bool TakeQueued(std::deque<WinWireMsg>& q, const Filter& f, bool remove, WireWriter& out) {
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!Matches(f, it->hwnd, it->msg)) continue;
        PutMsg(out, *it);
        if (remove) q.erase(it);
        return true;
    }
    return false;
}

bool TakeTimer(uint32_t tid, const Filter& f, bool remove, WireWriter& out) {
    uint64_t now = DeviceTick();
    WinTimer* best = nullptr;
    uint64_t best_proc = 0;
    for (WinTimer& t : Win().timers) {
        uint64_t proc = 0;
        if (t.due > now || WinTimerThread(t, proc) != tid) continue;
        if (!Matches(f, t.hwnd, WM_TIMER)) continue;
        if (!best || t.due < best->due) {
            best = &t;
            best_proc = proc;
        }
    }
    if (!best) return false;
    WinWireMsg m;
    m.hwnd = best->hwnd;
    m.msg = WM_TIMER;
    m.wparam = best->id;
    m.lparam = (int64_t)best->proc;
    m.proc = best_proc;
    PutMsg(out, m);
    // However late, one WM_TIMER; the next comes a period after this one is taken.
    if (remove) best->due = now + best->period;
    return true;
}

bool TakePaint(uint32_t tid, const Filter& f, bool remove, WireWriter& out) {
    for (uint32_t h : Win().z) {
        DevWindow* w = WinWindow(h);
        WinProcEntry top;
        if (!w || !w->invalid || !WinVisible(*w) || !WinRoute(*w, top) || top.tid != tid) continue;
        if (!Matches(f, h, WM_PAINT)) continue;
        WinWireMsg m;
        m.hwnd = h;
        m.msg = WM_PAINT;
        m.proc = top.proc;
        PutMsg(out, m);
        if (remove) w->invalid = false;
        return true;
    }
    return false;
}

bool NextMessage(uint32_t tid, const Filter& f, uint32_t flags, WireWriter& out) {
    if (WinThreadGone(tid)) return false;
    bool remove = flags & WIN_GET_REMOVE;
    if (WinTakeSent(tid, out, 0)) return true;
    WinQueue& q = WinQueueOf(tid);
    if (TakeQueued(q.posted, f, remove, out)) return true;
    if (TakeQueued(q.input, f, remove, out)) return true;
    if (q.quit) {
        WirePutU32(out, WINR_QUIT);
        WirePutI32(out, q.quit_code);
        if (remove) q.quit = false;
        return true;
    }
    if (TakeTimer(tid, f, remove, out)) return true;
    return TakePaint(tid, f, remove, out);
}

uint32_t OpGet(DevConn& c, WireReader& in, WireWriter& out) {
    Filter f;
    f.hwnd = WireGetU32(in);
    f.min = WireGetU32(in);
    f.max = WireGetU32(in);
    uint32_t flags = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (NextMessage(c.tid, f, flags, out)) return LINK_OK;
    if (!(flags & WIN_GET_WAIT)) {
        WirePutU32(out, WINR_NONE);
        return LINK_OK;
    }
    DevPending p;
    uint32_t tid = c.tid;
    p.deadline = WinNextTimerDue(tid);
    p.ready = [tid, f, flags](WireWriter& o) { return NextMessage(tid, f, flags, o); };
    p.expired = [](WireWriter& o) { WirePutU32(o, WINR_RETRY); };
    return DeviceDefer(c, std::move(p));
}

uint32_t OpQuit(DevConn& c, WireReader& in, WireWriter&) {
    int32_t code = WireGetI32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    WinQueue& q = WinQueueOf(c.tid);
    q.quit = true;
    q.quit_code = code;
    DeviceKick();
    return LINK_OK;
}

DEVICE_OP(OP_WIN_GET, "win.get", OpGet);
DEVICE_OP(OP_WIN_QUIT, "win.quit", OpQuit);

} // namespace
