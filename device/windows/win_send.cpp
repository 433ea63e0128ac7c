// Posting and sending. A send to another thread parks the sender until the receiver
// replies; meanwhile the sender is handed any message sent to it, so two threads that
// send to each other never deadlock. A receiver that ends completes its sends with 0.
#include "windows/win_state.h"

#include "base/errors.h"
#include "window/window.h"

namespace {

void PutResult(WireWriter& out, int64_t result, uint32_t error) {
    WirePutU32(out, WINR_RESULT);
    WirePutI64(out, result);
    WirePutU32(out, error);
}

// The send id is done (or forgotten): write its result.
bool SendReady(uint32_t tid, uint64_t id, WireWriter& out) {
    if (WinThreadGone(tid)) return false;
    WinState& s = Win();
    auto it = s.sent.find(id);
    if (it == s.sent.end()) {
        PutResult(out, 0, 0);
        return true;
    }
    if (it->second.done) {
        PutResult(out, it->second.result, 0);
        s.sent.erase(it);
        return true;
    }
    return WinTakeSent(tid, out, id);
}

uint32_t AwaitSend(DevConn& c, uint64_t id, WireWriter& out) {
    if (SendReady(c.tid, id, out)) return LINK_OK;
    DevPending p;
    uint32_t tid = c.tid;
    p.ready = [tid, id](WireWriter& o) { return SendReady(tid, id, o); };
    return DeviceDefer(c, std::move(p));
}

// Sends to entry's procedure (the window's current one unless given).
uint32_t StartSend(DevConn& c, uint32_t hwnd, uint32_t msg, uint64_t w, int64_t l,
                   const WinProcEntry* given, const char* kind, WireWriter& out) {
    DevWindow* win = WinWindow(hwnd);
    WinProcEntry to;
    if (!win || !WinRoute(*win, to)) {
        PutResult(out, 0, ERROR_INVALID_WINDOW_HANDLE);
        return LINK_OK;
    }
    if (given) to = *given;
    if (to.tid == 0) {
        WinJournalMessage(kind, c.pid, *win, to, msg, w, l);
        PutResult(out, WinCallSystem(to, hwnd, msg, w, l), 0);
        return LINK_OK;
    }
    if (to.tid == c.tid) {
        WirePutU32(out, WINR_CALL_LOCAL);
        WirePutU64(out, to.proc);
        return LINK_OK;
    }
    if (WinThreadGone(to.tid)) {
        PutResult(out, 0, 0);
        return LINK_OK;
    }
    WinJournalMessage(kind, c.pid, *win, to, msg, w, l);
    WinState& s = Win();
    WinSent sent;
    sent.id = s.next_sent++;
    sent.from_pid = c.pid;
    sent.from_tid = c.tid;
    sent.to_tid = to.tid;
    sent.m.hwnd = hwnd;
    sent.m.msg = msg;
    sent.m.wparam = w;
    sent.m.lparam = l;
    sent.m.proc = to.proc;
    s.sent[sent.id] = sent;
    WinQueueOf(to.tid).sent.push_back(sent.id);
    DeviceKick();
    return AwaitSend(c, sent.id, out);
}

uint32_t OpPost(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    uint32_t msg = WireGetU32(in);
    uint64_t w = WireGetU64(in);
    int64_t l = WireGetI64(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t error = 0;
    if (hwnd == 0) {
        // A message for the calling thread itself.
        WinWireMsg m;
        m.msg = msg;
        m.wparam = w;
        m.lparam = l;
        WinQueue& q = WinQueueOf(c.tid);
        if (q.posted.size() >= WIN_QUEUE_LIMIT) {
            error = WIN_ERROR_QUEUE_FULL;
        } else {
            q.posted.push_back(m);
            DeviceKick();
        }
    } else if (hwnd == (uint32_t)HWND_BROADCAST) {
        WinBroadcast(c.pid, msg, w, l);
    } else {
        error = WinPost(c.pid, hwnd, msg, w, l, false);
    }
    WirePutU32(out, error);
    return LINK_OK;
}

uint32_t OpSend(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    uint32_t msg = WireGetU32(in);
    uint64_t w = WireGetU64(in);
    int64_t l = WireGetI64(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (hwnd == (uint32_t)HWND_BROADCAST) {
        WinBroadcast(c.pid, msg, w, l);
        PutResult(out, 0, 0);
        return LINK_OK;
    }
    return StartSend(c, hwnd, msg, w, l, nullptr, "send", out);
}

uint32_t OpSendWait(DevConn& c, WireReader& in, WireWriter& out) {
    uint64_t id = WireGetU64(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    return AwaitSend(c, id, out);
}

uint32_t OpReply(DevConn& c, WireReader& in, WireWriter&) {
    uint64_t id = WireGetU64(in);
    int64_t result = WireGetI64(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = Win().sent.find(id);
    if (it != Win().sent.end() && it->second.to_tid == c.tid && it->second.taken)
        WinSentComplete(id, result);
    return LINK_OK;
}

uint32_t OpCallProc(DevConn& c, WireReader& in, WireWriter& out) {
    uint64_t token = WireGetU64(in);
    uint32_t hwnd = WireGetU32(in);
    uint32_t msg = WireGetU32(in);
    uint64_t w = WireGetU64(in);
    int64_t l = WireGetI64(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = Win().tokens.find(token);
    if (it == Win().tokens.end()) {
        PutResult(out, 0, ERROR_INVALID_PARAMETER);
        return LINK_OK;
    }
    WinProcEntry entry = it->second;
    return StartSend(c, hwnd, msg, w, l, &entry, "call", out);
}

DEVICE_OP(OP_WIN_POST, "win.post", OpPost);
DEVICE_OP(OP_WIN_SEND, "win.send", OpSend);
DEVICE_OP(OP_WIN_SEND_WAIT, "win.send_wait", OpSendWait);
DEVICE_OP(OP_WIN_REPLY, "win.reply", OpReply);
DEVICE_OP(OP_WIN_CALL_PROC, "win.call_proc", OpCallProc);

} // namespace

bool WinTakeSent(uint32_t tid, WireWriter& out, uint64_t wait_id) {
    WinState& s = Win();
    auto qit = s.queues.find(tid);
    if (qit == s.queues.end()) return false;
    WinQueue& q = qit->second;
    while (!q.sent.empty()) {
        uint64_t id = q.sent.front();
        q.sent.pop_front();
        auto it = s.sent.find(id);
        if (it == s.sent.end()) continue;
        WinSent& sent = it->second;
        if (!WinWindow(sent.m.hwnd)) {
            // The window went away before its thread got to the message.
            WinSentComplete(id, 0);
            continue;
        }
        sent.taken = true;
        WirePutU32(out, WINR_SENT);
        if (wait_id) WirePutU64(out, wait_id);
        WinWireSent ws;
        ws.id = id;
        ws.m = sent.m;
        ws.wants_reply = sent.wants_reply && !sent.sender_gone;
        WinPutSent(out, ws);
        if (!ws.wants_reply) s.sent.erase(it);
        return true;
    }
    return false;
}

void WinSentComplete(uint64_t id, int64_t result) {
    WinState& s = Win();
    auto it = s.sent.find(id);
    if (it == s.sent.end()) return;
    if (!it->second.wants_reply || it->second.sender_gone) {
        s.sent.erase(it);
        return;
    }
    it->second.done = true;
    it->second.result = result;
    DeviceKick();
}

void WinSentThreadEnded(uint32_t tid) {
    WinState& s = Win();
    std::vector<uint64_t> finish;
    for (auto& [id, sent] : s.sent) {
        if (sent.from_tid == tid) sent.sender_gone = true;
        if (sent.to_tid == tid) finish.push_back(id);
    }
    for (uint64_t id : finish)
        WinSentComplete(id, 0);
    for (auto it = s.sent.begin(); it != s.sent.end();) {
        if (it->second.sender_gone && it->second.done)
            it = s.sent.erase(it);
        else
            ++it;
    }
}
