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

bool WinKnownProc(uint64_t proc) {
    return t_known_procs.count(proc) != 0;
}

void WinTrustProc(uint64_t proc) {
    if (proc && !WinIsProcToken(proc)) t_known_procs.insert(proc);
}

LRESULT WinCallLocal(uint64_t proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (!proc || WinIsProcToken(proc)) return DefWindowProcW(hwnd, msg, w, l);
    t_known_procs.insert(proc);
    return ((WNDPROC)(uintptr_t)proc)(hwnd, msg, w, l);
}

void WinRunLocalCalls(WireReader& r) {
    uint32_t n = WireGetU32(r);
    std::vector<WinWireMsg> calls;
    for (uint32_t k = 0; k < n && r.ok; k++)
        calls.push_back(WinGetMsg(r));
    if (!r.ok) return;
    for (auto& m : calls)
        WinCallLocal(m.proc, m.hwnd, m.msg, (WPARAM)m.wparam, (LPARAM)m.lparam);
}

void WinHandleSent(const WinWireSent& s) {
    LRESULT result =
        WinCallLocal(s.m.proc, s.m.hwnd, s.m.msg, (WPARAM)s.m.wparam, (LPARAM)s.m.lparam);
    if (!s.wants_reply) return;
    WireWriter w;
    WirePutU64(w, s.id);
    WirePutI64(w, result);
    std::vector<uint8_t> reply;
    WinCall(OP_WIN_REPLY, w, reply);
}

LRESULT WinFinishSend(std::vector<uint8_t>& reply, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    for (;;) {
        WireReader r = WireReaderOf(reply);
        uint32_t kind = WireGetU32(r);
        if (!r.ok) {
            SetLastError(ERROR_DEVICE_NOT_CONNECTED);
            return 0;
        }
        if (kind == WINR_RESULT) {
            LRESULT result = (LRESULT)WireGetI64(r);
            uint32_t error = WireGetU32(r);
            if (error) SetLastError(error);
            return result;
        }
        if (kind == WINR_CALL_LOCAL) return WinCallLocal(WireGetU64(r), hwnd, msg, w, l);
        if (kind != WINR_SENT) return 0;
        uint64_t wait_id = WireGetU64(r);
        WinWireSent incoming = WinGetSent(r);
        if (!r.ok) return 0;
        WinHandleSent(incoming);
        WireWriter again;
        WirePutU64(again, wait_id);
        if (!WinCall(OP_WIN_SEND_WAIT, again, reply)) return 0;
    }
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    WireWriter w;
    WirePutU32(w, hwnd);
    WirePutU32(w, msg);
    WirePutU64(w, (uint64_t)wparam);
    WirePutI64(w, (int64_t)lparam);
    return WinCallForError(OP_WIN_POST, w);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    WireWriter w;
    WirePutU32(w, hwnd);
    WirePutU32(w, msg);
    WirePutU64(w, (uint64_t)wparam);
    WirePutI64(w, (int64_t)lparam);
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_SEND, w, reply)) return 0;
    return WinFinishSend(reply, hwnd, msg, wparam, lparam);
}

LRESULT CallWindowProcW(WNDPROC prev, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    uint64_t value = (uint64_t)(uintptr_t)prev;
    if (!value) return 0;
    if (!WinIsProcToken(value)) return prev(hwnd, msg, wparam, lparam);
    WireWriter w;
    WirePutU64(w, value);
    WirePutU32(w, hwnd);
    WirePutU32(w, msg);
    WirePutU64(w, (uint64_t)wparam);
    WirePutI64(w, (int64_t)lparam);
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_CALL_PROC, w, reply)) return 0;
    return WinFinishSend(reply, hwnd, msg, wparam, lparam);
}
