// Posting and sending. A send always asks the phone where the window's procedure is:
// this thread's own is called directly; any other runs in its thread while this one
// waits, still handling what is sent to it.
#include "window/internal.h"

#include "base/errors.h"
#include "ipc/link.h"

#include <unordered_set>

namespace {
// Procedure values the phone handed to this thread (all of them this program's own).
thread_local std::unordered_set<uint64_t> t_known_procs;
} // namespace

// The set is per thread, so a value recorded in one thread stays unknown in another. Entries come
// from WinTrustProc and WinCallLocal, and nothing here takes one out again.
bool WinKnownProc(uint64_t proc) {
    return t_known_procs.count(proc) != 0;
}

// Zero and tokens are left out because neither is an address this program could call.
void WinTrustProc(uint64_t proc) {
    if (proc && !WinIsProcToken(proc)) t_known_procs.insert(proc);
}

// A value of zero or a token cannot be called as an address here, so the message falls back to
// DefWindowProcW. A real address is recorded before the call, so WinKnownProc already answers true
// while the procedure runs.
LRESULT WinCallLocal(uint64_t proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (!proc || WinIsProcToken(proc)) return DefWindowProcW(hwnd, msg, w, l);
    t_known_procs.insert(proc);
    return ((WNDPROC)(uintptr_t)proc)(hwnd, msg, w, l);
}

void WinRunCalls(const std::vector<WinWireMsg>& calls) {
    for (auto& m : calls)
        WinCallLocal(m.proc, m.hwnd, m.msg, (WPARAM)m.wparam, (LPARAM)m.lparam);
}

void WinHandleSent(const WinWireSent& s) {
    LRESULT result =
        WinCallLocal(s.m.proc, s.m.hwnd, s.m.msg, (WPARAM)s.m.wparam, (LPARAM)s.m.lparam);
    // A send that wants no reply is finished once its procedure has run. Otherwise the reply
    // carries the id of the send, which ties the result to it.
    if (!s.wants_reply) return;
    WireWriter w;
    WinPutReply(w, WinWireReply{s.id, (int64_t)result});
    std::vector<uint8_t> reply;
    WinCall(OP_WIN_REPLY, w, reply);
}

// Loops over the phone's answers: a result or a local call ends the send, while a message sent to
// this thread is handled and the wait taken up again. The reply buffer is both input and scratch
// space, as each new wait puts its answer there for the next round.
LRESULT WinFinishSend(std::vector<uint8_t>& reply, HWND hwnd, UINT msg, WPARAM w, LPARAM l,
                      uint32_t* error_out) {
    for (;;) {
        WireReader r = WireReaderOf(reply);
        WinWireAnswer a = WinGetAnswer(r, true);
        // An unreadable or unknown answer ends the send as a lost connection, since it gives no
        // result and no wait to go back to.
        if (!r.ok || (a.kind != WINR_RESULT && a.kind != WINR_CALL_LOCAL && a.kind != WINR_SENT)) {
            if (error_out) *error_out = ERROR_DEVICE_NOT_CONNECTED;
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return 0;
        }
        if (a.kind == WINR_RESULT) {
            if (error_out) *error_out = a.error;
            if (a.error) SetLastError(a.error);
            return (LRESULT)a.result;
        }
        // The procedure gets the caller's own arguments, not values from the wire. error_out is
        // not written on this path, so a caller that reads it must set it to 0 first.
        if (a.kind == WINR_CALL_LOCAL) return WinCallLocal(a.proc, hwnd, msg, w, l);
        // Two threads sending to each other would both wait forever if this message were not
        // handled before the next wait.
        WinHandleSent(a.sent);
        WireWriter again;
        WinPut(again, WinWireId{a.wait_id});
        if (!WinCall(OP_WIN_SEND_WAIT, again, reply)) {
            if (error_out) *error_out = ERROR_DEVICE_NOT_CONNECTED;
            return 0;
        }
    }
}

namespace {

// Flags and timeout keep the defaults of WinWireSend; only SendMessageTimeoutW fills them in.
WinWireSend SendOf(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    WinWireSend s;
    s.hwnd = hwnd;
    s.msg = msg;
    s.wparam = (uint64_t)wparam;
    s.lparam = (int64_t)lparam;
    return s;
}

} // namespace

LRESULT WinSendWith(const WinWireSend& rq, uint32_t* error) {
    WireWriter w;
    WinPutSend(w, rq);
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_SEND, w, reply)) {
        if (error) *error = ERROR_DEVICE_NOT_CONNECTED;
        return 0;
    }
    return WinFinishSend(reply, rq.hwnd, rq.msg, (WPARAM)rq.wparam, (LPARAM)rq.lparam, error);
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    WireWriter w;
    WinPutSend(w, SendOf(hwnd, msg, wparam, lparam));
    return WinCallForError(OP_WIN_POST, w);
}

BOOL PostThreadMessageW(DWORD tid, UINT msg, WPARAM wparam, LPARAM lparam) {
    WireWriter w;
    WinPutPostThread(w, WinWirePostThread{tid, msg, (uint64_t)wparam, (int64_t)lparam});
    return WinCallForError(OP_WIN_POST_THREAD, w);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return WinSendWith(SendOf(hwnd, msg, wparam, lparam), nullptr);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout_ms, DWORD_PTR* result) {
    WinWireSend rq = SendOf(hwnd, msg, wparam, lparam);
    rq.flags = flags & (SMTO_BLOCK | SMTO_ABORTIFHUNG | SMTO_NOTIMEOUTIFNOTHUNG);
    rq.timeout_ms = timeout_ms;
    uint32_t error = 0;
    LRESULT answer = WinSendWith(rq, &error);
    // Success is judged by the error and not by the answer, because a procedure may rightly return
    // 0. On failure *result stays untouched.
    if (error) return 0;
    if (result) *result = (DWORD_PTR)answer;
    return 1;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    WireWriter w;
    WinPutSend(w, SendOf(hwnd, msg, wparam, lparam));
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_SEND_NOTIFY, w, reply)) return FALSE;
    WireReader r = WireReaderOf(reply);
    WinWireChanged c = WinGet<WinWireChanged>(r);
    if (!r.ok || c.error) {
        SetLastError(r.ok ? c.error : ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    // These calls run in this thread before the function returns, so for them a notify is as
    // synchronous as a send.
    WinRunCalls(c.calls);
    return TRUE;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WireWriter w;
    WinPut(w, WinWireName{name});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_REGISTER_MESSAGE, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    UINT msg = WinGet<WinWireHandle>(r).handle;
    if (!r.ok || !msg) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return r.ok ? msg : 0;
}

LRESULT CallWindowProcW(WNDPROC prev, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    uint64_t value = (uint64_t)(uintptr_t)prev;
    // A null procedure gives 0 here, unlike in WinCallLocal, where it means DefWindowProcW.
    if (!value) return 0;
    // A plain address needs no round trip. A token goes to the phone, and its answer is then
    // followed like that of a send.
    if (!WinIsProcToken(value)) return prev(hwnd, msg, wparam, lparam);
    WireWriter w;
    WinPutCallProc(w, WinWireCallProc{value, SendOf(hwnd, msg, wparam, lparam)});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_CALL_PROC, w, reply)) return 0;
    return WinFinishSend(reply, hwnd, msg, wparam, lparam);
}
