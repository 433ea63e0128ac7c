// The phone's own windows handle their posted messages on the device loop, in order and
// one at a time. A program that subclassed one is sent each message in its turn and the
// queue waits for its answer as long as it takes: nothing is dropped or reordered.
// Also the device's own sends to a program's window, answered through a callback.
#include "windows/win_state.h"

#include <map>

namespace {

struct SysQueue {
    std::deque<WinWireMsg> msgs;
    bool busy = false;      // a message is with a subclasser
    bool scheduled = false; // a pump is due on the loop
};
std::map<uint32_t, SysQueue> g_queues;

void Pump(uint32_t hwnd);

void SchedulePump(uint32_t hwnd) {
    SysQueue& q = g_queues[hwnd];
    if (q.scheduled) return;
    q.scheduled = true;
    DeviceSchedule(DeviceTick(), [hwnd] {
        auto it = g_queues.find(hwnd);
        if (it == g_queues.end()) return;
        it->second.scheduled = false;
        Pump(hwnd);
    });
}

void Pump(uint32_t hwnd) {
    for (;;) {
        auto it = g_queues.find(hwnd);
        if (it == g_queues.end()) return;
        SysQueue& q = it->second;
        if (q.busy || q.msgs.empty()) return;
        DevWindow* w = WinWindow(hwnd);
        if (!w) {
            g_queues.erase(it);
            return;
        }
        WinWireMsg m = q.msgs.front();
        q.msgs.pop_front();
        WinProcEntry top;
        WinRoute(*w, top);
        if (top.tid == 0 || WinThreadGone(top.tid)) {
            // The procedure may post, destroy or subclass: look the queue up again.
            WinCallSystem(w->procs.front(), hwnd, m.msg, m.wparam, m.lparam);
            continue;
        }
        q.busy = true;
        WinSent sent;
        sent.to = top;
        sent.m = m;
        sent.m.proc = top.proc;
        sent.on_done = [hwnd](bool, int64_t) {
            auto at = g_queues.find(hwnd);
            if (at == g_queues.end()) return;
            at->second.busy = false;
            SchedulePump(hwnd);
        };
        WinQueueSent(std::move(sent));
        return;
    }
}

} // namespace

void WinSysPost(uint32_t hwnd, const WinWireMsg& m) {
    g_queues[hwnd].msgs.push_back(m);
    SchedulePump(hwnd);
}

void WinSysWindowGone(uint32_t hwnd) {
    g_queues.erase(hwnd);
}

void WinDeviceSend(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam,
                   uint64_t timeout_ms, std::function<void(bool answered, int64_t result)> done) {
    DevWindow* w = WinWindow(hwnd);
    WinProcEntry top;
    if (!w || !WinRoute(*w, top) || (top.tid != 0 && WinThreadGone(top.tid))) {
        DeviceSchedule(DeviceTick(), [done] { done(false, 0); });
        return;
    }
    WinJournalMessage("send", 0, *w, top, msg, wparam, lparam);
    if (top.tid == 0) {
        int64_t result = WinCallSystem(top, hwnd, msg, wparam, lparam);
        DeviceSchedule(DeviceTick(), [done, result] { done(true, result); });
        return;
    }
    WinSent sent;
    sent.to = top;
    sent.m.hwnd = hwnd;
    sent.m.msg = msg;
    sent.m.wparam = wparam;
    sent.m.lparam = lparam;
    sent.m.proc = top.proc;
    sent.on_done = std::move(done);
    if (timeout_ms) sent.deadline = DeviceTick() + timeout_ms;
    uint64_t deadline = sent.deadline;
    uint64_t id = WinQueueSent(std::move(sent));
    if (deadline == UINT64_MAX) return;
    DeviceSchedule(deadline, [id] {
        auto it = Win().sent.find(id);
        if (it == Win().sent.end() || it->second.done || !it->second.on_done) return;
        // Too late: the receiver may still run it, but its answer goes nowhere.
        auto cb = std::move(it->second.on_done);
        it->second.on_done = nullptr;
        it->second.sender_gone = true;
        if (it->second.taken) it->second.wants_reply = false;
        cb(false, 0);
    });
}
