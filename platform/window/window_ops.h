// The link requests of windows and messages (OP_RANGE_WINDOWS, 300..499) and the
// records they carry. Shared by the layer and the device so both read the same layout.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"
#include "window/msgbox.h"
#include "window/window_wire.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    // Windows. hwnd is always the first field.
    OP_WIN_CREATE = OP_RANGE_WINDOWS + 0, // WinWireCreate -> u32 hwnd, u32 error
    OP_WIN_DESTROY_BEGIN = 301,  // hwnd -> u32 error, u32 n, n x u32 hwnd (parent first), calls
    OP_WIN_DESTROY_END = 302,    // hwnd -> nothing; the window and its children are gone
    OP_WIN_INFO = 303,           // hwnd -> u32 exists, WinWireInfo when it does
    OP_WIN_SET_LONG = 304,       // hwnd, i32 index, u64 value -> u32 error, u64 former value
    OP_WIN_SET_TEXT = 305,       // hwnd, str16 -> u32 error
    OP_WIN_FIND = 306,           // u32 has class, str16, u32 has title, str16 -> u32 hwnd
    OP_WIN_LIST = 307,           // u32 parent (0: top-level) -> u32 n, n x u32 hwnd, front first
    OP_WIN_RELATIVE = 308,       // hwnd, u32 GW_* -> u32 hwnd
    OP_WIN_SHOW = 309,           // hwnd, i32 SW_* -> u32 error, u32 was visible, calls
    OP_WIN_ENABLE = 310,         // hwnd, u32 enable -> u32 error, u32 was disabled
    OP_WIN_SET_POS = 311,        // hwnd, u32 after, i32 x, y, cx, cy, u32 SWP_* -> u32 error, calls
    OP_WIN_SET_FOREGROUND = 312, // hwnd -> u32 error, calls
    OP_WIN_ACTIVE = 313,         // -> u32 foreground, u32 focus
    OP_WIN_SET_FOCUS = 314,      // hwnd -> u32 former focus, calls
    OP_WIN_TABLE = 315,          // -> str8 one line per window (devicectl windows)

    // Messages.
    OP_WIN_POST = 320,             // WinWireSend -> u32 error
    OP_WIN_SEND = 321,             // WinWireSend -> send reply (WinReplyKind)
    OP_WIN_SEND_WAIT = 322,        // u64 send id -> send reply
    OP_WIN_REPLY = 323,            // WinWireReply -> nothing
    OP_WIN_CALL_PROC = 324,        // WinWireCallProc -> send reply
    OP_WIN_GET = 325,              // u32 hwnd filter, u32 min, u32 max, u32 WIN_GET_* -> get reply
    OP_WIN_QUIT = 326,             // i32 exit code -> nothing
    OP_WIN_POST_THREAD = 327,      // WinWirePostThread -> u32 error
    OP_WIN_SEND_NOTIFY = 328,      // WinWireSend -> u32 error, calls
    OP_WIN_REGISTER_MESSAGE = 329, // str16 name -> u32 message (0: none left)
    OP_WIN_MSG_WAIT = 330,         // WinWireMsgWait -> msg-wait reply (WinMsgWaitKind)

    // Timers and painting.
    OP_WIN_TIMER_SET = 340, // hwnd, u64 id, u32 ms, u64 timer proc -> u64 id (0: failed), u32 error
    OP_WIN_TIMER_KILL = 341, // hwnd, u64 id -> u32 error
    OP_WIN_INVALIDATE = 342, // hwnd (0: every window), u32 erase -> u32 error
    OP_WIN_VALIDATE = 343,   // hwnd -> u32 error, u32 was invalid, u32 erase

    // The low-level keyboard hook chain.
    OP_WIN_HOOK_SET = 380,    // i32 type, u64 proc -> u32 hook, u32 error
    OP_WIN_HOOK_REMOVE = 381, // u32 hook -> u32 error
    OP_WIN_HOOK_SERVE = 382,  // WinWireHookDone (the previous call's answer) -> WinWireHookCall
    OP_WIN_HOOK_NEXT = 383,   // WinWireHookNext -> WinWireNext
    OP_WIN_HOOK_REPORT = 384, // -> LinkText: the hooks, newest first, with their counts
    OP_WIN_HOOK_FAIL = 385,   // u32 on -> u32 0: while on, SetWindowsHookExW fails

    // Message boxes.
    OP_WIN_MSGBOX_OPEN = 360,   // hwnd of the box, u32 type, str16 caption, str16 text -> u32 id
    OP_WIN_MSGBOX_END = 361,    // u32 id, i32 result -> nothing
    OP_WIN_MSGBOX_LIST = 362,   // -> u32 n, n x (u32 id, hwnd, pid, type, str16 caption, text)
    OP_WIN_MSGBOX_ANSWER = 363, // u32 id, i32 button -> u32 error (0 done)
};

// OP_WIN_GET flags.
enum : uint32_t {
    WIN_GET_REMOVE = 1, // take the message out of the queue
    WIN_GET_WAIT = 2,   // park until there is one (GetMessageW)
};

// A post or send (OP_WIN_SEND: WIN_SEND_DISPATCH and SMTO_* flags; timeout_ms in phone
// milliseconds, WIN_NO_TIMEOUT for none).
constexpr uint32_t WIN_SEND_DISPATCH = 0x10000; // a posted message dispatched to its window
constexpr uint32_t WIN_NO_TIMEOUT = 0xFFFFFFFFu;
struct WinWireSend {
    uint32_t hwnd = 0, msg = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
    uint32_t flags = 0;
    uint32_t timeout_ms = WIN_NO_TIMEOUT;
    bool operator==(const WinWireSend&) const = default;
};

inline void WinPutSend(WireWriter& w, const WinWireSend& s) {
    WirePutU32(w, s.hwnd);
    WirePutU32(w, s.msg);
    WirePutU64(w, s.wparam);
    WirePutI64(w, s.lparam);
    WirePutU32(w, s.flags);
    WirePutU32(w, s.timeout_ms);
}

inline WinWireSend WinGetSend(WireReader& r) {
    WinWireSend s;
    s.hwnd = WireGetU32(r);
    s.msg = WireGetU32(r);
    s.wparam = WireGetU64(r);
    s.lparam = WireGetI64(r);
    s.flags = WireGetU32(r);
    s.timeout_ms = WireGetU32(r);
    return s;
}

struct WinWirePostThread {
    uint32_t tid = 0, msg = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
    bool operator==(const WinWirePostThread&) const = default;
};

inline void WinPutPostThread(WireWriter& w, const WinWirePostThread& p) {
    WirePutU32(w, p.tid);
    WirePutU32(w, p.msg);
    WirePutU64(w, p.wparam);
    WirePutI64(w, p.lparam);
}

inline WinWirePostThread WinGetPostThread(WireReader& r) {
    WinWirePostThread p;
    p.tid = WireGetU32(r);
    p.msg = WireGetU32(r);
    p.wparam = WireGetU64(r);
    p.lparam = WireGetI64(r);
    return p;
}

struct WinWireReply {
    uint64_t id = 0;
    int64_t result = 0;
    bool operator==(const WinWireReply&) const = default;
};

inline void WinPutReply(WireWriter& w, const WinWireReply& p) {
    WirePutU64(w, p.id);
    WirePutI64(w, p.result);
}

inline WinWireReply WinGetReply(WireReader& r) {
    WinWireReply p;
    p.id = WireGetU64(r);
    p.result = WireGetI64(r);
    return p;
}

// CallWindowProcW with a procedure of another program: the token and the message.
struct WinWireCallProc {
    uint64_t token = 0;
    WinWireSend send;
    bool operator==(const WinWireCallProc&) const = default;
};

inline void WinPutCallProc(WireWriter& w, const WinWireCallProc& p) {
    WirePutU64(w, p.token);
    WinPutSend(w, p.send);
}

inline WinWireCallProc WinGetCallProc(WireReader& r) {
    WinWireCallProc p;
    p.token = WireGetU64(r);
    p.send = WinGetSend(r);
    return p;
}

// MsgWaitForMultipleObjectsEx: the handles, the QS_* mask and the MWMO_* flags.
struct WinWireMsgWait {
    std::vector<uint32_t> handles;
    uint32_t timeout_ms = WIN_NO_TIMEOUT;
    uint32_t mask = 0, flags = 0;
    bool operator==(const WinWireMsgWait&) const = default;
};

inline void WinPutMsgWait(WireWriter& w, const WinWireMsgWait& m) {
    WirePutU32(w, (uint32_t)m.handles.size());
    for (uint32_t h : m.handles)
        WirePutU32(w, h);
    WirePutU32(w, m.timeout_ms);
    WirePutU32(w, m.mask);
    WirePutU32(w, m.flags);
}

// At most limit handles are read; more leave the reader failed.
inline WinWireMsgWait WinGetMsgWait(WireReader& r, uint32_t limit = 64) {
    WinWireMsgWait m;
    uint32_t n = WireGetU32(r);
    if (n > limit) {
        r.ok = false;
        return m;
    }
    for (uint32_t i = 0; i < n && r.ok; i++)
        m.handles.push_back(WireGetU32(r));
    m.timeout_ms = WireGetU32(r);
    m.mask = WireGetU32(r);
    m.flags = WireGetU32(r);
    return m;
}

// The first u32 of a msg-wait reply.
enum WinMsgWaitKind : uint32_t {
    WINW_RESULT = 0, // u32 result (WAIT_*), u32 error
    WINW_SENT = 1,   // WinWireSent: handle it, then ask again with the time that is left
    WINW_RETRY = 2,  // ask again with the time that is left
};

// A call of a low-level keyboard hook, for the hooking program's hook thread.
struct WinWireHookCall {
    uint32_t call = 0; // 0: none (the thread's program has no hook any more)
    uint32_t hook = 0;
    uint64_t proc = 0;
    uint32_t wparam = 0; // WM_KEYDOWN or WM_KEYUP
    uint32_t vk = 0, scan = 0, flags = 0, time = 0;
    bool operator==(const WinWireHookCall&) const = default;
};

inline void WinPutHookCall(WireWriter& w, const WinWireHookCall& c) {
    WirePutU32(w, c.call);
    WirePutU32(w, c.hook);
    WirePutU64(w, c.proc);
    WirePutU32(w, c.wparam);
    WirePutU32(w, c.vk);
    WirePutU32(w, c.scan);
    WirePutU32(w, c.flags);
    WirePutU32(w, c.time);
}

inline WinWireHookCall WinGetHookCall(WireReader& r) {
    WinWireHookCall c;
    c.call = WireGetU32(r);
    c.hook = WireGetU32(r);
    c.proc = WireGetU64(r);
    c.wparam = WireGetU32(r);
    c.vk = WireGetU32(r);
    c.scan = WireGetU32(r);
    c.flags = WireGetU32(r);
    c.time = WireGetU32(r);
    return c;
}

// The hook thread's answer to its previous call (call 0: none yet).
struct WinWireHookDone {
    uint32_t call = 0;
    int64_t result = 0;
    bool operator==(const WinWireHookDone&) const = default;
};

inline void WinPutHookDone(WireWriter& w, const WinWireHookDone& d) {
    WirePutU32(w, d.call);
    WirePutI64(w, d.result);
}

inline WinWireHookDone WinGetHookDone(WireReader& r) {
    WinWireHookDone d;
    d.call = WireGetU32(r);
    d.result = WireGetI64(r);
    return d;
}

// The first u32 of a get or send reply.
enum WinReplyKind : uint32_t {
    WINR_NONE = 0,       // nothing there (a peek)
    WINR_RETRY = 1,      // the wait ran out with nothing: ask again
    WINR_MSG = 2,        // WinWireMsg, u32 time: a message to dispatch
    WINR_QUIT = 3,       // i32 exit code
    WINR_SENT = 4,       // [u64 own send id in send replies] WinWireSent: handle, then reply
    WINR_RESULT = 5,     // i64 result, u32 error: the send is over
    WINR_CALL_LOCAL = 6, // u64 proc: the procedure is this thread's own; call it directly
};

// A message and the procedure (a value of the receiving program) that handles it.
struct WinWireMsg {
    uint32_t hwnd = 0;
    uint32_t msg = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
    uint64_t proc = 0;
    template <class V> void Fields(V& v) {
        v(hwnd);
        v(msg);
        v(wparam);
        v(lparam);
        v(proc);
    }
    bool operator==(const WinWireMsg&) const = default;
};

inline void WinPutMsg(WireWriter& w, const WinWireMsg& m) {
    WirePutU32(w, m.hwnd);
    WirePutU32(w, m.msg);
    WirePutU64(w, m.wparam);
    WirePutI64(w, m.lparam);
    WirePutU64(w, m.proc);
}

inline WinWireMsg WinGetMsg(WireReader& r) {
    WinWireMsg m;
    m.hwnd = WireGetU32(r);
    m.msg = WireGetU32(r);
    m.wparam = WireGetU64(r);
    m.lparam = WireGetI64(r);
    m.proc = WireGetU64(r);
    return m;
}

// A sent message delivered to the thread that must run its procedure.
struct WinWireSent {
    uint64_t id = 0;
    WinWireMsg m;
    uint32_t wants_reply = 1;
    bool operator==(const WinWireSent&) const = default;
};

inline void WinPutSent(WireWriter& w, const WinWireSent& s) {
    WirePutU64(w, s.id);
    WinPutMsg(w, s.m);
    WirePutU32(w, s.wants_reply);
}

inline WinWireSent WinGetSent(WireReader& r) {
    WinWireSent s;
    s.id = WireGetU64(r);
    s.m = WinGetMsg(r);
    s.wants_reply = WireGetU32(r);
    return s;
}

struct WinWireCreate {
    std::u16string cls, title;
    uint32_t style = 0, exstyle = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t parent = 0; // parent (WS_CHILD) or owner
    uint32_t id = 0;     // the child id (the menu argument)
    uint64_t proc = 0;   // the class's procedure
    bool operator==(const WinWireCreate&) const = default;
};

inline void WinPutCreate(WireWriter& w, const WinWireCreate& c) {
    WirePutStr16(w, c.cls);
    WirePutStr16(w, c.title);
    WirePutU32(w, c.style);
    WirePutU32(w, c.exstyle);
    WirePutI32(w, c.x);
    WirePutI32(w, c.y);
    WirePutI32(w, c.cx);
    WirePutI32(w, c.cy);
    WirePutU32(w, c.parent);
    WirePutU32(w, c.id);
    WirePutU64(w, c.proc);
}

inline WinWireCreate WinGetCreate(WireReader& r) {
    WinWireCreate c;
    c.cls = WireGetStr16(r);
    c.title = WireGetStr16(r);
    c.style = WireGetU32(r);
    c.exstyle = WireGetU32(r);
    c.x = WireGetI32(r);
    c.y = WireGetI32(r);
    c.cx = WireGetI32(r);
    c.cy = WireGetI32(r);
    c.parent = WireGetU32(r);
    c.id = WireGetU32(r);
    c.proc = WireGetU64(r);
    return c;
}

// What a program may read about any window.
struct WinWireInfo {
    uint32_t pid = 0, tid = 0;
    std::u16string cls, title;
    uint32_t style = 0, exstyle = 0, id = 0;
    uint64_t userdata = 0;
    uint64_t proc = 0; // the current procedure as the asking program sees it (pointer or token)
    int32_t left = 0, top = 0, right = 0, bottom = 0; // on the screen
    uint32_t parent = 0, owner = 0;
    uint32_t invalid = 0;
    bool operator==(const WinWireInfo&) const = default;
};

inline void WinPutInfo(WireWriter& w, const WinWireInfo& i) {
    WirePutU32(w, i.pid);
    WirePutU32(w, i.tid);
    WirePutStr16(w, i.cls);
    WirePutStr16(w, i.title);
    WirePutU32(w, i.style);
    WirePutU32(w, i.exstyle);
    WirePutU32(w, i.id);
    WirePutU64(w, i.userdata);
    WirePutU64(w, i.proc);
    WirePutI32(w, i.left);
    WirePutI32(w, i.top);
    WirePutI32(w, i.right);
    WirePutI32(w, i.bottom);
    WirePutU32(w, i.parent);
    WirePutU32(w, i.owner);
    WirePutU32(w, i.invalid);
}

inline WinWireInfo WinGetInfo(WireReader& r) {
    WinWireInfo i;
    i.pid = WireGetU32(r);
    i.tid = WireGetU32(r);
    i.cls = WireGetStr16(r);
    i.title = WireGetStr16(r);
    i.style = WireGetU32(r);
    i.exstyle = WireGetU32(r);
    i.id = WireGetU32(r);
    i.userdata = WireGetU64(r);
    i.proc = WireGetU64(r);
    i.left = WireGetI32(r);
    i.top = WireGetI32(r);
    i.right = WireGetI32(r);
    i.bottom = WireGetI32(r);
    i.parent = WireGetU32(r);
    i.owner = WireGetU32(r);
    i.invalid = WireGetU32(r);
    return i;
}

// A get or send reply: its kind (WinReplyKind), then what that kind carries. In a send
// reply a WINR_SENT also names the sender's own send, to ask after with OP_WIN_SEND_WAIT.
struct WinWireAnswer {
    uint32_t kind = WINR_NONE;
    WinWireMsg msg;        // WINR_MSG
    uint32_t time = 0;     // WINR_MSG
    int32_t quit_code = 0; // WINR_QUIT
    uint64_t wait_id = 0;  // WINR_SENT in a send reply
    WinWireSent sent;      // WINR_SENT
    int64_t result = 0;    // WINR_RESULT
    uint32_t error = 0;    // WINR_RESULT
    uint64_t proc = 0;     // WINR_CALL_LOCAL
    bool operator==(const WinWireAnswer&) const = default;
};

inline void WinPutAnswer(WireWriter& w, const WinWireAnswer& a, bool send_reply) {
    WirePutU32(w, a.kind);
    switch (a.kind) {
    case WINR_MSG:
        WinPutMsg(w, a.msg);
        WirePutU32(w, a.time);
        break;
    case WINR_QUIT:
        WirePutI32(w, a.quit_code);
        break;
    case WINR_SENT:
        if (send_reply) WirePutU64(w, a.wait_id);
        WinPutSent(w, a.sent);
        break;
    case WINR_RESULT:
        WirePutI64(w, a.result);
        WirePutU32(w, a.error);
        break;
    case WINR_CALL_LOCAL:
        WirePutU64(w, a.proc);
        break;
    }
}

inline WinWireAnswer WinGetAnswer(WireReader& r, bool send_reply) {
    WinWireAnswer a;
    a.kind = WireGetU32(r);
    switch (a.kind) {
    case WINR_MSG:
        a.msg = WinGetMsg(r);
        a.time = WireGetU32(r);
        break;
    case WINR_QUIT:
        a.quit_code = WireGetI32(r);
        break;
    case WINR_SENT:
        if (send_reply) a.wait_id = WireGetU64(r);
        a.sent = WinGetSent(r);
        break;
    case WINR_RESULT:
        a.result = WireGetI64(r);
        a.error = WireGetU32(r);
        break;
    case WINR_CALL_LOCAL:
        a.proc = WireGetU64(r);
        break;
    case WINR_NONE:
    case WINR_RETRY:
        break;
    default:
        r.ok = false;
    }
    return a;
}

// A msg-wait reply (WinMsgWaitKind).
struct WinWireWaitAnswer {
    uint32_t kind = WINW_RETRY;
    uint32_t result = 0, error = 0; // WINW_RESULT
    WinWireSent sent;               // WINW_SENT
    bool operator==(const WinWireWaitAnswer&) const = default;
};

inline void WinPutWaitAnswer(WireWriter& w, const WinWireWaitAnswer& a) {
    WirePutU32(w, a.kind);
    if (a.kind == WINW_RESULT) {
        WirePutU32(w, a.result);
        WirePutU32(w, a.error);
    } else if (a.kind == WINW_SENT) {
        WinPutSent(w, a.sent);
    }
}

inline WinWireWaitAnswer WinGetWaitAnswer(WireReader& r) {
    WinWireWaitAnswer a;
    a.kind = WireGetU32(r);
    if (a.kind == WINW_RESULT) {
        a.result = WireGetU32(r);
        a.error = WireGetU32(r);
    } else if (a.kind == WINW_SENT) {
        a.sent = WinGetSent(r);
    } else if (a.kind != WINW_RETRY) {
        r.ok = false;
    }
    return a;
}

// OP_WIN_INFO's reply: whether the window exists, then its record when it does.
inline void WinPutFound(WireWriter& w, const WinWireInfo* info) {
    WirePutU32(w, info ? 1 : 0);
    if (info) WinPutInfo(w, *info);
}

// False when the window does not exist or the reply cannot be read.
inline bool WinGetFound(WireReader& r, WinWireInfo& info) {
    if (!WireGetU32(r)) return false;
    info = WinGetInfo(r);
    return r.ok;
}

// A procedure of another program (or of the phone itself) as a program holds it: a
// token the device hands out. User-space pointers never have these top bits set.
constexpr uint64_t WIN_PROC_TOKEN_TAG = 0xFEED000000000000ull;
constexpr uint64_t WIN_PROC_TOKEN_MASK = 0xFFFF000000000000ull;
inline bool WinIsProcToken(uint64_t v) {
    return (v & WIN_PROC_TOKEN_MASK) == WIN_PROC_TOKEN_TAG;
}

// The buttons a message box of this type shows: the only answers the box and
// `devicectl msgbox answer` take.
inline bool WinBoxHasButton(uint32_t type, int32_t button) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return button == IDOK;
    case MB_OKCANCEL:
        return button == IDOK || button == IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return button == IDABORT || button == IDRETRY || button == IDIGNORE;
    case MB_YESNOCANCEL:
        return button == IDYES || button == IDNO || button == IDCANCEL;
    case MB_YESNO:
        return button == IDYES || button == IDNO;
    case MB_RETRYCANCEL:
        return button == IDRETRY || button == IDCANCEL;
    }
    return false;
}

// ---- The other requests and replies, field by field (WinPut / WinGet). ----
struct WinWireDestroyed { // OP_WIN_DESTROY_BEGIN's reply
    uint32_t error = 0;
    std::vector<uint32_t> tree; // parent first
    std::vector<WinWireMsg> calls;
    template <class V> void Fields(V& v) {
        v(error);
        v(tree);
        v(calls);
    }
    bool operator==(const WinWireDestroyed&) const = default;
};
struct WinWireSetLong {
    uint32_t hwnd = 0;
    int32_t index = 0;
    uint64_t value = 0;
    template <class V> void Fields(V& v) {
        v(hwnd);
        v(index);
        v(value);
    }
    bool operator==(const WinWireSetLong&) const = default;
};
struct WinWireFormer { // OP_WIN_SET_LONG's reply
    uint32_t error = 0;
    uint64_t former = 0;
    template <class V> void Fields(V& v) {
        v(error);
        v(former);
    }
    bool operator==(const WinWireFormer&) const = default;
};
struct WinWireSetText {
    uint32_t hwnd = 0;
    std::u16string text;
    template <class V> void Fields(V& v) {
        v(hwnd);
        v(text);
    }
    bool operator==(const WinWireSetText&) const = default;
};
struct WinWireFind {
    uint32_t has_cls = 0;
    std::u16string cls;
    uint32_t has_title = 0;
    std::u16string title;
    template <class V> void Fields(V& v) {
        v(has_cls);
        v(cls);
        v(has_title);
        v(title);
    }
    bool operator==(const WinWireFind&) const = default;
};
struct WinWireCommand { // OP_WIN_RELATIVE (GW_*), OP_WIN_SHOW (SW_*), OP_WIN_ENABLE
    uint32_t hwnd = 0;
    int32_t cmd = 0;
    template <class V> void Fields(V& v) {
        v(hwnd);
        v(cmd);
    }
    bool operator==(const WinWireCommand&) const = default;
};
struct WinWireChanged { // the reply of a change that may call the caller's procedures
    uint32_t error = 0;
    uint32_t former = 0; // SHOW: was visible; ENABLE: was disabled; SET_FOCUS: the former focus
    std::vector<WinWireMsg> calls;
    template <class V> void Fields(V& v) {
        v(error);
        v(former);
        v(calls);
    }
    bool operator==(const WinWireChanged&) const = default;
};
struct WinWireSetPos {
    uint32_t hwnd = 0, after = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t flags = 0;
    template <class V> void Fields(V& v) {
        v(hwnd);
        v(after);
        v(x);
        v(y);
        v(cx);
        v(cy);
        v(flags);
    }
    bool operator==(const WinWireSetPos&) const = default;
};
struct WinWireActive {
    uint32_t foreground = 0, focus = 0;
    template <class V> void Fields(V& v) {
        v(foreground);
        v(focus);
    }
    bool operator==(const WinWireActive&) const = default;
};
struct WinWireGet {
    uint32_t hwnd = 0, min = 0, max = 0;
    uint32_t flags = 0; // WIN_GET_*
    template <class V> void Fields(V& v) {
        v(hwnd);
        v(min);
        v(max);
        v(flags);
    }
    bool operator==(const WinWireGet&) const = default;
};
struct WinWireTimer {
    uint32_t hwnd = 0;
    uint64_t id = 0;
    uint32_t ms = 0;   // OP_WIN_TIMER_SET only
    uint64_t proc = 0; // OP_WIN_TIMER_SET only
    template <class V> void Fields(V& v) {
        v(hwnd);
        v(id);
        v(ms);
        v(proc);
    }
    bool operator==(const WinWireTimer&) const = default;
};
struct WinWireTimerSet { // OP_WIN_TIMER_SET's reply
    uint64_t id = 0;     // 0: refused
    uint32_t error = 0;
    template <class V> void Fields(V& v) {
        v(id);
        v(error);
    }
    bool operator==(const WinWireTimerSet&) const = default;
};
struct WinWireInvalidate {
    uint32_t hwnd = 0; // 0: every window
    uint32_t erase = 0;
    template <class V> void Fields(V& v) {
        v(hwnd);
        v(erase);
    }
    bool operator==(const WinWireInvalidate&) const = default;
};
struct WinWireValidated {
    uint32_t error = 0, invalid = 0, erase = 0;
    template <class V> void Fields(V& v) {
        v(error);
        v(invalid);
        v(erase);
    }
    bool operator==(const WinWireValidated&) const = default;
};
struct WinWireBox {  // OP_WIN_MSGBOX_OPEN's request and OP_WIN_MSGBOX_LIST's entries
    uint32_t id = 0; // the list only
    uint32_t hwnd = 0;
    uint32_t pid = 0; // the list only
    uint32_t type = 0;
    std::u16string caption, text;
    template <class V> void Fields(V& v) {
        v(id);
        v(hwnd);
        v(pid);
        v(type);
        v(caption);
        v(text);
    }
    bool operator==(const WinWireBox&) const = default;
};
struct WinWireBoxes {
    std::vector<WinWireBox> boxes;
    template <class V> void Fields(V& v) { v(boxes); }
    bool operator==(const WinWireBoxes&) const = default;
};
struct WinWireBoxResult { // OP_WIN_MSGBOX_END (the result) and _ANSWER (the button)
    uint32_t id = 0;
    int32_t result = 0;
    template <class V> void Fields(V& v) {
        v(id);
        v(result);
    }
    bool operator==(const WinWireBoxResult&) const = default;
};
struct WinWireHookSet {
    int32_t type = 0;
    uint64_t proc = 0;
    template <class V> void Fields(V& v) {
        v(type);
        v(proc);
    }
    bool operator==(const WinWireHookSet&) const = default;
};
struct WinWireMade { // a handle made (OP_WIN_CREATE, OP_WIN_HOOK_SET) or 0 and the error
    uint32_t handle = 0;
    uint32_t error = 0;
    template <class V> void Fields(V& v) {
        v(handle);
        v(error);
    }
    bool operator==(const WinWireMade&) const = default;
};
struct WinWireHookNext {
    uint32_t call = 0, hook = 0;
    template <class V> void Fields(V& v) {
        v(call);
        v(hook);
    }
    bool operator==(const WinWireHookNext&) const = default;
};
struct WinWireNext {    // OP_WIN_HOOK_NEXT's reply
    uint32_t local = 0; // 1: run hook's proc in place (the next hook is the caller's own)
    uint32_t hook = 0;
    uint64_t proc = 0;
    int64_t result = 0; // otherwise: the answer of the hooks below
    template <class V> void Fields(V& v) {
        v(local);
        v(hook);
        v(proc);
        v(result);
    }
    bool operator==(const WinWireNext&) const = default;
};
struct WinWireId { // OP_WIN_SEND_WAIT
    uint64_t id = 0;
    template <class V> void Fields(V& v) { v(id); }
    bool operator==(const WinWireId&) const = default;
};
struct WinWireQuit {
    int32_t code = 0;
    template <class V> void Fields(V& v) { v(code); }
    bool operator==(const WinWireQuit&) const = default;
};
struct WinWireName { // OP_WIN_REGISTER_MESSAGE
    std::u16string name;
    template <class V> void Fields(V& v) { v(name); }
    bool operator==(const WinWireName&) const = default;
};
