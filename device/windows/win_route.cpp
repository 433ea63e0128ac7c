// Where a window's messages go. Posts and input wait in the queue of the window's own
// thread (the device's, for the phone's own windows); sent messages go to the thread of
// the procedure on top of the window's chain (the owner, or a program that subclassed it).
#include "windows/win_state.h"

#include "base/errors.h"
#include "window/window.h"

#include <cstdio>

// Makes the queue on first use. Its last_take starts at the present tick because WinThreadHung
// measures from it; starting from 0 could make a brand-new queue look hung.
WinQueue& WinQueueOf(uint32_t tid) {
    auto [it, made] = Win().queues.try_emplace(tid);
    if (made) it->second.last_take = DeviceTick();
    return it->second;
}

// Call after changing what a thread may receive. A thread without a queue is not given one, but
// the device is kicked either way.
void WinTouch(uint32_t tid) {
    auto it = Win().queues.find(tid);
    if (it != Win().queues.end()) it->second.gen++;
    DeviceKick();
}

// On success top is a copy, so it stays usable if the chain changes afterwards; on an empty chain
// it is left untouched.
bool WinRoute(const DevWindow& w, WinProcEntry& top) {
    if (w.procs.empty()) return false;
    top = w.procs.back();
    return true;
}

// An address is of use only in the program it belongs to, so others get a token. Device
// procedures, with tid 0, are given as tokens even when the pid matches.
uint64_t WinProcView(const WinProcEntry& e, uint32_t pid) {
    if (e.tid != 0 && e.pid == pid) return e.proc;
    return WinProcToken(e);
}

// An entry already known gets its old token back, so one procedure keeps one value and callers can
// compare or restore it.
uint64_t WinProcToken(const WinProcEntry& e) {
    for (auto& [token, entry] : Win().tokens)
        if (WinSameEntry(entry, e)) return token;
    uint64_t token = WIN_PROC_TOKEN_TAG | Win().next_token++;
    Win().tokens[token] = e;
    return token;
}

namespace {
constexpr size_t kOwnMessagesKept = 1000;
constexpr size_t kOwnMessageWindowsKept = 512;

void RecordOwnMessage(uint32_t hwnd, uint32_t msg, uint64_t w, int64_t l) {
    auto& all = Win().own_messages;
    // The oldest handles go first: handles only grow.
    if (!all.count(hwnd) && all.size() >= kOwnMessageWindowsKept) all.erase(all.begin());
    std::deque<WinReceived>& q = all[hwnd];
    // Dropping before adding holds each window to 1000 messages: the 1001st pushes out the first.
    if (q.size() >= kOwnMessagesKept) q.pop_front();
    q.push_back(WinReceived{DeviceTick(), msg, w, l});
}
} // namespace

int64_t WinCallSystem(const WinProcEntry& e, uint32_t hwnd, uint32_t msg, uint64_t w, int64_t l) {
    SysWndProc proc = (SysWndProc)e.proc;
    // Recorded before the call, so messages the procedure causes in turn are listed after this
    // one. A null procedure is recorded too and yields 0.
    RecordOwnMessage(hwnd, msg, w, l);
    return proc ? proc(hwnd, msg, w, l) : 0;
}

void WinJournalMessage(const char* kind, uint32_t from_pid, const DevWindow& w,
                       const WinProcEntry& to, uint32_t msg, uint64_t wp, int64_t lp) {
    if (from_pid == w.pid && from_pid == to.pid) return; // stays inside one program
    char nums[128];
    // A negative value is written as a minus sign and its magnitude, so -1 becomes -0x1. Negating
    // it as unsigned also works for the smallest int64_t, where signed negation would overflow.
    if (lp < 0)
        snprintf(nums, sizeof nums, "0x%x 0x%llx -0x%llx", msg, (unsigned long long)wp,
                 (unsigned long long)(-(uint64_t)lp));
    else
        snprintf(nums, sizeof nums, "0x%x 0x%llx 0x%llx", msg, (unsigned long long)wp,
                 (unsigned long long)lp);
    char head[64];
    snprintf(head, sizeof head, " 0x%x ", from_pid);
    char target[32];
    snprintf(target, sizeof target, " -> 0x%x ", w.hwnd);
    JournalWrite(std::string(kind) + head + JournalModule(from_pid) + target + WinUtf8(w.cls) +
                 " " + nums);
}

uint32_t WinPost(uint32_t from_pid, uint32_t hwnd, uint32_t msg, uint64_t w, int64_t l,
                 bool input) {
    DevWindow* win = WinWindow(hwnd);
    WinProcEntry top;
    if (!win || !WinRoute(*win, top)) return ERROR_INVALID_WINDOW_HANDLE;
    WinWireMsg m;
    m.hwnd = hwnd;
    m.msg = msg;
    m.wparam = w;
    m.lparam = l;
    // The device's own windows take their messages through WinSysPost, so the thread check and
    // queue limit below do not apply to them.
    if (win->device_run) {
        WinJournalMessage(input ? "input" : "post", from_pid, *win, top, msg, w, l);
        WinSysPost(hwnd, m);
        return 0;
    }
    if (WinThreadGone(win->tid)) return ERROR_INVALID_WINDOW_HANDLE;
    WinQueue& queue = WinQueueOf(win->tid);
    std::deque<WinWireMsg>& q = input ? queue.input : queue.posted;
    // As on the phone, a queue that is not read does not grow without end.
    if (q.size() >= WIN_QUEUE_LIMIT) return WIN_ERROR_QUEUE_FULL;
    // Journaled only after the limit check, so a refused post leaves no line. The touch comes
    // after the push, so whoever it wakes finds the message there.
    WinJournalMessage(input ? "input" : "post", from_pid, *win, top, msg, w, l);
    q.push_back(m);
    WinTouch(win->tid);
    return 0;
}

// Each post stands alone: an error from one window, such as a full queue, does not keep the
// message from the rest.
void WinBroadcast(uint32_t from_pid, uint32_t msg, uint64_t w, int64_t l) {
    for (uint32_t h : WinChildren(0))
        WinPost(from_pid, h, msg, w, l, false);
}

void WinNotify(uint32_t from_pid, uint32_t caller_tid, uint32_t hwnd, uint32_t msg, uint64_t w,
               int64_t l, WinLocalCalls* calls) {
    DevWindow* win = WinWindow(hwnd);
    WinProcEntry top;
    if (!win || !WinRoute(*win, top)) return;
    WinWireMsg m;
    m.hwnd = hwnd;
    m.msg = msg;
    m.wparam = w;
    m.lparam = l;
    m.proc = top.proc;
    // Device procedures run at once, inside this call, and their result is dropped.
    if (top.tid == 0) {
        WinJournalMessage("notify", from_pid, *win, top, msg, w, l);
        WinCallSystem(top, hwnd, msg, w, l);
        return;
    }
    // The caller's own procedures are handed back for it to run itself. Without a list or a caller
    // thread, the message is queued instead.
    if (calls && caller_tid && top.tid == caller_tid) {
        calls->push_back(m);
        return;
    }
    if (WinThreadGone(top.tid)) return;
    WinJournalMessage("notify", from_pid, *win, top, msg, w, l);
    WinSent sent;
    sent.from_pid = from_pid;
    sent.from_tid = caller_tid;
    sent.to = top;
    sent.m = m;
    // No one waits for an answer, so WinNextSent forgets the entry as soon as it is taken.
    sent.wants_reply = false;
    WinQueueSent(std::move(sent));
}

// A broadcast reports true even if no window took the message; a single post reports whether it
// was accepted.
bool WinDevicePost(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (hwnd == (uint32_t)HWND_BROADCAST) {
        WinBroadcast(0, msg, wparam, lparam);
        return true;
    }
    return WinPost(0, hwnd, msg, wparam, lparam, false) == 0;
}

bool WinDevicePostInput(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    return WinPost(0, hwnd, msg, wparam, lparam, true) == 0;
}
