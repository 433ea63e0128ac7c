// Timers on the phone's clock and the invalid flag behind WM_PAINT.
#include "windows/win_state.h"

#include "base/errors.h"
#include "window/window.h"

#include <algorithm>

namespace {

// Serves programs' requests to set and kill timers and to invalidate and validate windows, and
// tells when a thread's next timer is due. Timers live in the queue of the thread that receives
// them, found through TimerQueue, and timers_of counts them per program against the cap. Each
// place that adds or drops an entry must adjust that count. Changes to timers end in WinTouch, so
// that a parked thread looks at its queue again. This value is the shortest period a timer is
// stored with.
constexpr uint64_t MIN_PERIOD_MS = 10;

// The queue that holds a timer: the window's thread's, or the setter's for a thread
// timer. Null (with the error) when the caller may not touch the window's timers.
WinQueue* TimerQueue(DevConn& c, uint32_t hwnd, uint32_t& tid, uint32_t& error) {
    tid = c.tid;
    error = 0;
    if (hwnd) {
        DevWindow* w = WinWindow(hwnd);
        if (!w || w->pid != c.pid) {
            error = w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE;
            return nullptr;
        }
        // A window's timer belongs to the window's thread, even when another thread of the same
        // program sets it.
        tid = w->tid;
    }
    return &WinQueueOf(tid);
}

uint32_t OpTimerSet(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireTimer rq = WinGet<WinWireTimer>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t hwnd = rq.hwnd, ms = rq.ms;
    uint64_t id = rq.id, proc = rq.proc;
    WinState& s = Win();
    uint32_t tid, error;
    WinQueue* q = TimerQueue(c, hwnd, tid, error);
    WinTimer* t = nullptr;
    if (q)
        for (WinTimer& o : q->timers)
            if (o.hwnd == hwnd && o.id == id) t = &o;
    // The cap applies to new timers only; a program at its limit can still set an existing one
    // again.
    if (q && !t && s.timers_of[c.pid] >= WIN_TIMERS_PER_PROGRAM) {
        q = nullptr;
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!q) {
        WinPut(out, WinWireTimerSet{0, error});
        return LINK_OK;
    }
    if (!t) {
        // A thread timer with an unknown id gets the next counter value, starting at 0x1000, and
        // the caller learns it from the reply.
        WinTimer n;
        n.hwnd = hwnd;
        // A thread timer's id is the phone's choice unless it names one of the thread's.
        n.id = hwnd ? id : s.next_thread_timer++;
        n.tid = tid;
        n.pid = c.pid;
        q->timers.push_back(n);
        s.timers_of[c.pid]++;
        t = &q->timers.back();
    }
    uint64_t now = DeviceTick();
    // Setting it again moves its one entry.
    t->due = now + ms;
    t->period = std::max<uint64_t>(ms, MIN_PERIOD_MS);
    t->proc = proc;
    // A reply of 0 means failure, so a window timer whose id is 0 is reported as 1.
    uint64_t result = hwnd && t->id == 0 ? 1 : t->id;
    if (q->parked) DeviceWakeBy(tid, t->due);
    WinTouch(tid);
    WinPut(out, WinWireTimerSet{result, 0});
    return LINK_OK;
}

uint32_t OpTimerKill(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireTimer rq = WinGet<WinWireTimer>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t hwnd = rq.hwnd;
    uint64_t id = rq.id;
    uint32_t tid, error;
    WinQueue* q = TimerQueue(c, hwnd, tid, error);
    if (!q) {
        // A refused window and an unknown id get the same error; the one TimerQueue chose is not
        // passed on.
        WinPut(out, WinWireError{ERROR_INVALID_PARAMETER});
        return LINK_OK;
    }
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const WinTimer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q->timers.end()) {
        WinPut(out, WinWireError{ERROR_INVALID_PARAMETER});
        return LINK_OK;
    }
    // The count is lowered before the erase, which ends the entry that names the program.
    Win().timers_of[it->pid]--;
    q->timers.erase(it);
    WinTouch(tid);
    WinPut(out, WinWireError{0});
    return LINK_OK;
}

uint32_t OpInvalidate(DevConn&, WireReader& in, WireWriter& out) {
    WinWireInvalidate rq = WinGet<WinWireInvalidate>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t hwnd = rq.hwnd;
    bool erase = rq.erase != 0;
    if (hwnd == 0) {
        // Handle 0 marks every window in the table, whichever program it belongs to. A single
        // handle marks that window alone, not its children.
        for (auto& [h, w] : Win().windows)
            WinInvalidate(w, erase);
    } else if (DevWindow* w = WinWindow(hwnd)) {
        WinInvalidate(*w, erase);
    } else {
        WinPut(out, WinWireError{ERROR_INVALID_WINDOW_HANDLE});
        return LINK_OK;
    }
    WinPut(out, WinWireError{0});
    return LINK_OK;
}

uint32_t OpValidate(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WinGet<WinWireHandle>(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevWindow* w = WinWindow(hwnd);
    if (!w) {
        WinPut(out, WinWireValidated{ERROR_INVALID_WINDOW_HANDLE, 0, 0});
        return LINK_OK;
    }
    // The reply carries the flags as they were, so it must be written before they are cleared. The
    // thread's paint list and in_paint are left as they are.
    WinPut(out, WinWireValidated{0, w->invalid, w->erase});
    w->invalid = false;
    w->erase = false;
    return LINK_OK;
}

DEVICE_OP(OP_WIN_TIMER_SET, "win.timer_set", OpTimerSet);
DEVICE_OP(OP_WIN_TIMER_KILL, "win.timer_kill", OpTimerKill);
DEVICE_OP(OP_WIN_INVALIDATE, "win.invalidate", OpInvalidate);
DEVICE_OP(OP_WIN_VALIDATE, "win.validate", OpValidate);

} // namespace

// UINT64_MAX means no timer at all. A timer already overdue gives a time in the past.
uint64_t WinNextTimerDue(uint32_t tid) {
    auto it = Win().queues.find(tid);
    if (it == Win().queues.end()) return UINT64_MAX;
    uint64_t next = UINT64_MAX;
    for (const WinTimer& t : it->second.timers)
        next = std::min(next, t.due);
    return next;
}

void WinTimersThreadEnded(uint32_t tid) {
    auto it = Win().queues.find(tid);
    if (it == Win().queues.end()) return;
    // Counts off each entry for its own program before the list is emptied; otherwise the ended
    // thread's timers would go on using up the cap.
    for (const WinTimer& t : it->second.timers)
        Win().timers_of[t.pid]--;
    it->second.timers.clear();
}
