// The message loop: taking messages from this thread's queue on the phone and
// dispatching them to the procedure the phone named with each.
#include "window/internal.h"

#include "base/errors.h"
#include "process/modules.h"
#include "time/time.h"

namespace {

enum GetResult { GOT_MESSAGE, GOT_QUIT, GOT_NOTHING };

// No phone (any more), or a reply that cannot be read: a loop waiting for messages ends
// as on WM_QUIT.
GetResult Gone(LPMSG msg, uint32_t flags) {
    if (!(flags & WIN_GET_WAIT)) return GOT_NOTHING;
    *msg = MSG{};
    msg->message = WM_QUIT;
    return GOT_QUIT;
}

GetResult Take(LPMSG msg, HWND hwnd, UINT min, UINT max, uint32_t flags) {
    for (;;) {
        WireWriter w;
        WinPut(w, WinWireGet{hwnd, min, max, flags});
        std::vector<uint8_t> reply;
        if (!WinCall(OP_WIN_GET, w, reply)) return Gone(msg, flags);
        WireReader r = WireReaderOf(reply);
        WinWireAnswer a = WinGetAnswer(r, false);
        if (!r.ok) return Gone(msg, flags);
        switch (a.kind) {
        case WINR_MSG:
            *msg = MSG{};
            msg->hwnd = a.msg.hwnd;
            msg->message = a.msg.msg;
            msg->wParam = (WPARAM)a.msg.wparam;
            msg->lParam = (LPARAM)a.msg.lparam;
            msg->time = a.time;
            msg->layer_proc = (ULONG_PTR)a.msg.proc;
            WinTrustProc(a.msg.proc);
            // A posted WM_QUIT ends a loop as PostQuitMessage does.
            return a.msg.msg == WM_QUIT ? GOT_QUIT : GOT_MESSAGE;
        case WINR_QUIT:
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = (WPARAM)(intptr_t)a.quit_code;
            msg->time = GetTickCount();
            return GOT_QUIT;
        case WINR_SENT:
            WinHandleSent(a.sent);
            continue;
        case WINR_NONE:
            return GOT_NOTHING;
        default: // WINR_RETRY
            continue;
        }
    }
}

// Programs that bind the hook functions at run time find them in "coredll.dll"; every
// windowed program links this file.
const bool s_coredll_registered =
    (PlatformRegisterModule(u"coredll.dll", {{"SetWindowsHookExW", (void*)&SetWindowsHookExW},
                                             {"UnhookWindowsHookEx", (void*)&UnhookWindowsHookEx},
                                             {"CallNextHookEx", (void*)&CallNextHookEx}}),
     true);

} // namespace

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return Take(msg, hwnd, filter_min, filter_max, WIN_GET_REMOVE | WIN_GET_WAIT) == GOT_MESSAGE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint32_t flags = (remove & PM_REMOVE) ? (uint32_t)WIN_GET_REMOVE : 0u;
    return Take(msg, hwnd, filter_min, filter_max, flags) != GOT_NOTHING;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

int TranslateAcceleratorW(HWND, HACCEL, LPMSG) {
    return 0;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    // Only a callback this program gave SetTimer for this timer is called: a WM_TIMER
    // anyone can post must not make it jump to an address of their choice.
    if (msg->message == WM_TIMER && msg->lParam &&
        WinTimerHasCallback(msg->hwnd, (UINT_PTR)msg->wParam, (uint64_t)msg->lParam)) {
        ((TIMERPROC)msg->lParam)(msg->hwnd, WM_TIMER, (UINT_PTR)msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    // A record this thread took from its queue names the procedure; any other goes
    // the long way.
    if (msg->layer_proc && WinKnownProc(msg->layer_proc))
        return WinCallLocal(msg->layer_proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (!WinIsProcToken(msg->layer_proc))
        return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // The window's procedure is now another program's (a subclass): the phone asks it,
    // for as long as a subclass may take.
    WinWireSend rq;
    rq.hwnd = msg->hwnd;
    rq.msg = msg->message;
    rq.wparam = (uint64_t)msg->wParam;
    rq.lparam = (int64_t)msg->lParam;
    rq.flags = WIN_SEND_DISPATCH;
    return WinSendWith(rq, nullptr);
}

void PostQuitMessage(int exit_code) {
    WireWriter w;
    WinPut(w, WinWireQuit{exit_code});
    std::vector<uint8_t> reply;
    WinCall(OP_WIN_QUIT, w, reply);
}
