// Sending. A send to another thread parks the sender until the receiver replies;
// meanwhile the sender is handed any message sent to it, so two threads that send to
// each other never deadlock. A send has a deadline when the caller gave one and when it
// is for a procedure another program put on the window (a subclass); the phone's own
// windows wait as long as it takes. A receiver that ends hands the messages it had not
// taken yet to the window's next procedure; what it had taken completes with 0 and
// ERROR_INVALID_WINDOW_HANDLE.
#include "windows/win_state.h"

#include "base/errors.h"
#include "window/window.h"

namespace {

// A thread that took no message for this long, and is not waiting for one, is hung.
constexpr uint64_t HUNG_AFTER_MS = 5000;

void PutResult(WireWriter& out, int64_t result, uint32_t error) {
    WinWireAnswer a;
    a.kind = WINR_RESULT;
    a.result = result;
    a.error = error;
    WinPutAnswer(out, a, true);
}

// The send id is done (or forgotten): write its result.
bool SendReady(uint32_t tid, uint64_t id, WireWriter& out) {
    if (WinThreadGone(tid)) return false;
    WinState& s = Win();
    auto it = s.sent.find(id);
    if (it == s.sent.end()) {
        PutResult(out, 0, ERROR_INVALID_WINDOW_HANDLE);
        return true;
    }
    if (it->second.done) {
        PutResult(out, it->second.result, it->second.error);
        s.sent.erase(it);
        return true;
    }
    return WinTakeSent(tid, out, id);
}

uint32_t AwaitSend(DevConn& c, uint64_t id, WireWriter& out) {
    if (SendReady(c.tid, id, out)) return LINK_OK;
    uint32_t tid = c.tid;
    auto it = Win().sent.find(id);
    DevPending p;
    p.deadline = it == Win().sent.end() ? UINT64_MAX : it->second.deadline;
    WinQueueOf(tid).in_send = true;
    p.ready = [tid, id](WireWriter& o) {
        if (!SendReady(tid, id, o)) return false;
        WinQueueOf(tid).in_send = false;
        return true;
    };
    p.expired = [tid, id](WireWriter& o) {
        WinQueueOf(tid).in_send = false;
        auto at = Win().sent.find(id);
        if (at != Win().sent.end()) {
            // The receiver may still run it; its answer then goes nowhere.
            at->second.sender_gone = true;
            if (at->second.done) Win().sent.erase(at);
        }
        PutResult(o, 0, ERROR_TIMEOUT);
    };
    return DeviceDefer(c, std::move(p));
}

// Sends to entry's procedure (the window's current one unless given).
uint32_t StartSend(DevConn& c, const WinWireSend& rq, const WinProcEntry* given, const char* kind,
                   WireWriter& out) {
    DevWindow* win = WinWindow(rq.hwnd);
    WinProcEntry to;
    if (!win || !WinRoute(*win, to)) {
        PutResult(out, 0, ERROR_INVALID_WINDOW_HANDLE);
        return LINK_OK;
    }
    if (given) to = *given;
    if (to.tid == 0) {
        WinJournalMessage(kind, c.pid, *win, to, rq.msg, rq.wparam, rq.lparam);
        PutResult(out, WinCallSystem(to, rq.hwnd, rq.msg, rq.wparam, rq.lparam), 0);
        return LINK_OK;
    }
    if (to.tid == c.tid) {
        WinWireAnswer a;
        a.kind = WINR_CALL_LOCAL;
        a.proc = to.proc;
        WinPutAnswer(out, a, true);
        return LINK_OK;
    }
    if (WinThreadGone(to.tid)) {
        PutResult(out, 0, ERROR_INVALID_WINDOW_HANDLE);
        return LINK_OK;
    }
    if ((rq.flags & SMTO_ABORTIFHUNG) && WinThreadHung(to.tid)) {
        PutResult(out, 0, ERROR_TIMEOUT);
        return LINK_OK;
    }
    WinJournalMessage(kind, c.pid, *win, to, rq.msg, rq.wparam, rq.lparam);
    uint64_t now = DeviceTick();
    uint64_t deadline = rq.timeout_ms == WIN_NO_TIMEOUT ? UINT64_MAX : now + rq.timeout_ms;
    // A detour through a subclass on another thread than the window's own is bounded.
    if (to.tid != win->tid && !win->device_run)
        deadline = std::min(deadline, now + WIN_SUBCLASS_TIMEOUT_MS);
    WinSent sent;
    sent.from_pid = c.pid;
    sent.from_tid = c.tid;
    sent.to = to;
    sent.given = given != nullptr;
    sent.m.hwnd = rq.hwnd;
    sent.m.msg = rq.msg;
    sent.m.wparam = rq.wparam;
    sent.m.lparam = rq.lparam;
    sent.deadline = deadline;
    return AwaitSend(c, WinQueueSent(std::move(sent)), out);
}

uint32_t OpPost(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireSend rq = WinGetSend(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t error = 0;
    if (rq.hwnd == 0) {
        // A message for the calling thread itself.
        WinWireMsg m;
        m.msg = rq.msg;
        m.wparam = rq.wparam;
        m.lparam = rq.lparam;
        WinQueue& q = WinQueueOf(c.tid);
        if (q.posted.size() >= WIN_QUEUE_LIMIT) {
            error = WIN_ERROR_QUEUE_FULL;
        } else {
            q.posted.push_back(m);
            WinTouch(c.tid);
        }
    } else if (rq.hwnd == (uint32_t)HWND_BROADCAST) {
        WinBroadcast(c.pid, rq.msg, rq.wparam, rq.lparam);
    } else {
        error = WinPost(c.pid, rq.hwnd, rq.msg, rq.wparam, rq.lparam, false);
    }
    WinPut(out, WinWireError{error});
    return LINK_OK;
}

uint32_t OpPostThread(DevConn& c, WireReader& in, WireWriter& out) {
    WinWirePostThread rq = WinGetPostThread(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    DevThread* t = DeviceThread(rq.tid);
    uint32_t error = 0;
    if (!t || t->ended || t->pid == 0) {
        error = ERROR_INVALID_THREAD_ID;
    } else {
        WinQueue& q = WinQueueOf(rq.tid);
        if (q.posted.size() >= WIN_QUEUE_LIMIT) {
            error = WIN_ERROR_QUEUE_FULL;
        } else {
            WinWireMsg m;
            m.msg = rq.msg;
            m.wparam = rq.wparam;
            m.lparam = rq.lparam;
            q.posted.push_back(m);
            if (t->pid != c.pid) {
                char line[128];
                snprintf(line, sizeof line, "post-thread 0x%x %s -> 0x%x 0x%x 0x%llx 0x%llx", c.pid,
                         JournalModule(c.pid).c_str(), rq.tid, rq.msg,
                         (unsigned long long)rq.wparam, (unsigned long long)rq.lparam);
                JournalWrite(line);
            }
            WinTouch(rq.tid);
        }
    }
    WinPut(out, WinWireError{error});
    return LINK_OK;
}

uint32_t OpSend(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireSend rq = WinGetSend(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (rq.hwnd == (uint32_t)HWND_BROADCAST) {
        WinBroadcast(c.pid, rq.msg, rq.wparam, rq.lparam);
        PutResult(out, 0, 0);
        return LINK_OK;
    }
    return StartSend(c, rq, nullptr, (rq.flags & WIN_SEND_DISPATCH) ? "dispatch" : "send", out);
}

uint32_t OpSendNotify(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireSend rq = WinGetSend(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    WinLocalCalls calls;
    uint32_t error = 0;
    if (rq.hwnd == (uint32_t)HWND_BROADCAST) {
        for (uint32_t h : WinChildren(0))
            WinNotify(c.pid, c.tid, h, rq.msg, rq.wparam, rq.lparam, &calls);
    } else if (WinWindow(rq.hwnd)) {
        WinNotify(c.pid, c.tid, rq.hwnd, rq.msg, rq.wparam, rq.lparam, &calls);
    } else {
        error = ERROR_INVALID_WINDOW_HANDLE;
    }
    WinWireChanged r;
    r.error = error;
    r.calls = std::move(calls);
    WinPut(out, r);
    return LINK_OK;
}

uint32_t OpSendWait(DevConn& c, WireReader& in, WireWriter& out) {
    uint64_t id = WinGet<WinWireId>(in).id;
    if (!in.ok) return LINK_BAD_REQUEST;
    return AwaitSend(c, id, out);
}

uint32_t OpReply(DevConn& c, WireReader& in, WireWriter&) {
    WinWireReply rq = WinGetReply(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = Win().sent.find(rq.id);
    if (it != Win().sent.end() && it->second.to_tid == c.tid && it->second.taken)
        WinSentComplete(rq.id, rq.result);
    return LINK_OK;
}

uint32_t OpCallProc(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireCallProc rq = WinGetCallProc(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = Win().tokens.find(rq.token);
    if (it == Win().tokens.end()) {
        PutResult(out, 0, ERROR_INVALID_PARAMETER);
        return LINK_OK;
    }
    WinProcEntry entry = it->second;
    return StartSend(c, rq.send, &entry, "call", out);
}

DEVICE_OP(OP_WIN_POST, "win.post", OpPost);
DEVICE_OP(OP_WIN_POST_THREAD, "win.post_thread", OpPostThread);
DEVICE_OP(OP_WIN_SEND, "win.send", OpSend);
DEVICE_OP(OP_WIN_SEND_NOTIFY, "win.send_notify", OpSendNotify);
DEVICE_OP(OP_WIN_SEND_WAIT, "win.send_wait", OpSendWait);
DEVICE_OP(OP_WIN_REPLY, "win.reply", OpReply);
DEVICE_OP(OP_WIN_CALL_PROC, "win.call_proc", OpCallProc);

// The procedure that takes over a message the ended thread tid had not taken: the
// next one below its own in the chain, or the window's current one.
bool Successor(const WinSent& sent, uint32_t tid, WinProcEntry& next) {
    DevWindow* w = WinWindow(sent.m.hwnd);
    if (!w) return false;
    size_t k = w->procs.size();
    if (sent.given) {
        while (k > 0 && !WinSameEntry(w->procs[k - 1], sent.to))
            k--;
        if (k == 0) k = w->procs.size(); // no longer in the chain: start from its top
    }
    while (k-- > 0) {
        if (w->procs[k].tid != tid) {
            next = w->procs[k];
            return true;
        }
    }
    return false;
}

} // namespace

uint64_t WinQueueSent(WinSent sent) {
    WinState& s = Win();
    sent.id = s.next_sent++;
    sent.to_tid = sent.to.tid;
    sent.m.proc = sent.to.proc;
    uint64_t id = sent.id;
    uint32_t to_tid = sent.to_tid;
    s.sent[id] = std::move(sent);
    WinQueueOf(to_tid).sent.push_back(id);
    WinTouch(to_tid);
    return id;
}

bool WinTakeSent(uint32_t tid, WireWriter& out, uint64_t wait_id) {
    WinWireAnswer a;
    if (!WinNextSent(tid, a.sent)) return false;
    a.kind = WINR_SENT;
    a.wait_id = wait_id;
    WinPutAnswer(out, a, wait_id != 0);
    return true;
}

bool WinNextSent(uint32_t tid, WinWireSent& ws) {
    WinState& s = Win();
    auto qit = s.queues.find(tid);
    if (qit == s.queues.end()) return false;
    WinQueue& q = qit->second;
    q.last_take = DeviceTick();
    while (!q.sent.empty()) {
        uint64_t id = q.sent.front();
        q.sent.pop_front();
        auto it = s.sent.find(id);
        if (it == s.sent.end()) continue;
        WinSent& sent = it->second;
        if (!WinWindow(sent.m.hwnd)) {
            // The window went away before its thread got to the message.
            WinSentComplete(id, 0, ERROR_INVALID_WINDOW_HANDLE);
            continue;
        }
        sent.taken = true;
        ws.id = id;
        ws.m = sent.m;
        ws.wants_reply = sent.wants_reply && !sent.sender_gone;
        if (!ws.wants_reply) s.sent.erase(it);
        return true;
    }
    return false;
}

void WinSentComplete(uint64_t id, int64_t result, uint32_t error) {
    WinState& s = Win();
    auto it = s.sent.find(id);
    if (it == s.sent.end()) return;
    if (it->second.on_done) {
        auto done = std::move(it->second.on_done);
        s.sent.erase(it);
        done(error == 0, result);
        return;
    }
    if (!it->second.wants_reply || it->second.sender_gone) {
        s.sent.erase(it);
        return;
    }
    it->second.done = true;
    it->second.result = result;
    it->second.error = error;
    DeviceKick();
}

void WinSentThreadEnded(uint32_t tid) {
    WinState& s = Win();
    std::vector<uint64_t> mine;
    for (auto& [id, sent] : s.sent) {
        if (sent.from_tid == tid) sent.sender_gone = true;
        if (sent.to_tid == tid) mine.push_back(id);
    }
    for (uint64_t id : mine) {
        auto it = s.sent.find(id);
        if (it == s.sent.end()) continue;
        WinSent& sent = it->second;
        WinProcEntry next;
        if (sent.taken || !Successor(sent, tid, next) || (next.tid && WinThreadGone(next.tid))) {
            WinSentComplete(id, 0, ERROR_INVALID_WINDOW_HANDLE);
            continue;
        }
        if (next.tid == 0) {
            int64_t result =
                WinCallSystem(next, sent.m.hwnd, sent.m.msg, sent.m.wparam, sent.m.lparam);
            WinSentComplete(id, result);
            continue;
        }
        // Still waiting for someone: the next procedure's thread gets it (the waiting
        // sender itself, when the procedure is its own).
        sent.to = next;
        sent.to_tid = next.tid;
        sent.m.proc = next.proc;
        WinQueueOf(next.tid).sent.push_back(id);
        WinTouch(next.tid);
    }
    for (auto it = s.sent.begin(); it != s.sent.end();) {
        if (it->second.sender_gone && it->second.done)
            it = s.sent.erase(it);
        else
            ++it;
    }
}

bool WinThreadHung(uint32_t tid) {
    auto it = Win().queues.find(tid);
    if (it == Win().queues.end()) return false;
    const WinQueue& q = it->second;
    return !q.parked && !q.in_send && DeviceTick() - q.last_take >= HUNG_AFTER_MS;
}
