// Timers on the phone's clock and the invalid flag behind WM_PAINT.
#include "windows/win_state.h"

#include "base/errors.h"
#include "window/window.h"

#include <algorithm>

namespace {

constexpr uint64_t MIN_PERIOD_MS = 10;

uint32_t OpTimerSet(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    uint64_t id = WireGetU64(in);
    uint32_t ms = WireGetU32(in);
    uint64_t proc = WireGetU64(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    WinState& s = Win();
    if (hwnd) {
        DevWindow* w = WinWindow(hwnd);
        if (!w || w->pid != c.pid) {
            WirePutU64(out, 0);
            WirePutU32(out, w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return LINK_OK;
        }
    }
    WinTimer* t = nullptr;
    for (WinTimer& o : s.timers)
        if (o.hwnd == hwnd && o.id == id && (hwnd || o.tid == c.tid)) t = &o;
    if (!t) {
        WinTimer n;
        n.hwnd = hwnd;
        // A thread timer's id is the phone's choice unless it names one of the thread's.
        n.id = hwnd ? id : s.next_thread_timer++;
        n.tid = c.tid;
        s.timers.push_back(n);
        t = &s.timers.back();
    }
    uint64_t now = DeviceTick();
    t->due = now + ms;
    t->period = std::max<uint64_t>(ms, MIN_PERIOD_MS);
    t->proc = proc;
    // Wakes the waiting thread when the timer comes due.
    DeviceSchedule(t->due, [] {});
    DeviceKick();
    WirePutU64(out, hwnd && t->id == 0 ? 1 : t->id);
    WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpTimerKill(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    uint64_t id = WireGetU64(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto& timers = Win().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const WinTimer& t) {
        if (t.hwnd != hwnd || t.id != id) return false;
        if (!hwnd) return t.tid == c.tid;
        DevWindow* w = WinWindow(hwnd);
        return w && w->pid == c.pid;
    });
    if (it == timers.end()) {
        WirePutU32(out, ERROR_INVALID_PARAMETER);
        return LINK_OK;
    }
    timers.erase(it);
    WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpInvalidate(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    uint32_t erase = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (hwnd == 0) {
        for (auto& [h, w] : Win().windows) {
            w.invalid = true;
            w.erase = w.erase || erase;
        }
    } else if (DevWindow* w = WinWindow(hwnd)) {
        w->invalid = true;
        w->erase = w->erase || erase;
    } else {
        WirePutU32(out, ERROR_INVALID_WINDOW_HANDLE);
        return LINK_OK;
    }
    DeviceKick();
    WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpValidate(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    DevWindow* w = WinWindow(hwnd);
    if (!w) {
        WirePutU32(out, ERROR_INVALID_WINDOW_HANDLE);
        WirePutU32(out, 0);
        WirePutU32(out, 0);
        return LINK_OK;
    }
    WirePutU32(out, 0);
    WirePutU32(out, w->invalid);
    WirePutU32(out, w->erase);
    w->invalid = false;
    w->erase = false;
    return LINK_OK;
}

DEVICE_OP(OP_WIN_TIMER_SET, "win.timer_set", OpTimerSet);
DEVICE_OP(OP_WIN_TIMER_KILL, "win.timer_kill", OpTimerKill);
DEVICE_OP(OP_WIN_INVALIDATE, "win.invalidate", OpInvalidate);
DEVICE_OP(OP_WIN_VALIDATE, "win.validate", OpValidate);

} // namespace

uint32_t WinTimerThread(const WinTimer& t, uint64_t& proc) {
    proc = 0;
    if (!t.hwnd) return t.tid;
    DevWindow* w = WinWindow(t.hwnd);
    if (!w) return 0;
    // A timer procedure is the owner's code: it runs in the owner's thread. A WM_TIMER
    // goes to whoever holds the window's procedure now, like every other message.
    if (t.proc) return w->tid;
    WinProcEntry top;
    if (!WinRoute(*w, top) || top.tid == 0) return 0;
    proc = top.proc;
    return top.tid;
}

uint64_t WinNextTimerDue(uint32_t tid) {
    uint64_t next = UINT64_MAX;
    for (const WinTimer& t : Win().timers) {
        uint64_t proc;
        if (WinTimerThread(t, proc) == tid) next = std::min(next, t.due);
    }
    return next;
}
