// Reading and changing the phone's record of a window, and finding windows.
#include "window/internal.h"

#include "base/errors.h"
#include "ipc/link.h"

// Sends one request and fills reply. False means the link itself failed, and the last error is
// then set; an error that the phone put in the reply is left for the caller to read.
bool WinCall(uint32_t op, const WireWriter& request, std::vector<uint8_t>& reply) {
    if (LinkCall(op, request, reply)) return true;
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return false;
}

// For requests whose reply is only an error code. On success the last error keeps its earlier
// value.
BOOL WinCallForError(uint32_t op, const WireWriter& request) {
    std::vector<uint8_t> reply;
    if (!WinCall(op, request, reply)) return FALSE;
    WireReader r = WireReaderOf(reply);
    uint32_t error = WinGet<WinWireError>(r).error;
    // A reply too short to hold the code counts as a lost link, so whatever was read from it is
    // not taken for success.
    if (!r.ok) error = ERROR_DEVICE_NOT_CONNECTED;
    if (error) SetLastError(error);
    return error == 0;
}

// Fetches a fresh copy of the record at each call; nothing is cached here. The last error tells a
// failed link (device not connected) from a reply without a record (invalid handle).
bool WinInfo(HWND hwnd, WinWireInfo& info) {
    WireWriter w;
    WinPut(w, WinWireHandle{hwnd});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_INFO, w, reply)) return false;
    WireReader r = WireReaderOf(reply);
    if (!WinGetFound(r, info)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

// A zero handle is answered without a request and leaves the last error alone. FALSE also comes
// back when the link fails.
BOOL IsWindow(HWND hwnd) {
    WinWireInfo i;
    return hwnd && WinInfo(hwnd, i);
}

// A child is visible only while its parents are.
BOOL IsWindowVisible(HWND hwnd) {
    WinWireInfo i;
    // Climbs one parent per pass, with one request each. A visible child of a hidden top-level
    // window passes the first round and fails the second. The limit of 64 ends a parent chain that
    // loops, and the answer is then FALSE.
    for (int depth = 0; depth < 64; depth++) {
        if (!WinInfo(hwnd, i) || !(i.style & WS_VISIBLE)) return FALSE;
        if (!(i.style & WS_CHILD) || !i.parent) return TRUE;
        hwnd = i.parent;
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WinWireInfo i;
    return WinInfo(hwnd, i) && !(i.style & WS_DISABLED);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    WinWireInfo i;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!WinInfo(hwnd, i)) return FALSE;
    *rect = RECT{i.left, i.top, i.right, i.bottom};
    return TRUE;
}

// Derived from the window rectangle, moved to the origin: left 10 and right 110 give 0 and 100.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    WinWireInfo i;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!WinInfo(hwnd, i)) return FALSE;
    *rect = RECT{0, 0, i.right - i.left, i.bottom - i.top};
    return TRUE;
}

// Copies up to max_count - 1 characters and a terminating zero; the count copied.
static int CopyText(const std::u16string& text, LPWSTR buffer, int max_count) {
    if (!buffer || max_count <= 0) return 0;
    // One place is kept for the terminator: ten characters into a buffer of five copy four, and
    // the zero goes to buffer[4]. With max_count 1 the result is an empty string.
    int n = (int)text.size() < max_count - 1 ? (int)text.size() : max_count - 1;
    for (int k = 0; k < n; k++)
        buffer[k] = text[k];
    buffer[n] = 0;
    return n;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int max_count) {
    WinWireInfo i;
    if (!WinInfo(hwnd, i)) {
        // The buffer is emptied on failure too, so a caller that ignores the count still reads a
        // terminated string.
        if (buffer && max_count > 0) buffer[0] = 0;
        return 0;
    }
    return CopyText(i.cls, buffer, max_count);
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int max_count) {
    WinWireInfo i;
    if (!WinInfo(hwnd, i)) {
        if (buffer && max_count > 0) buffer[0] = 0;
        return 0;
    }
    return CopyText(i.title, buffer, max_count);
}

// The count excludes the terminator, so a buffer for the whole title needs one more.
int GetWindowTextLengthW(HWND hwnd) {
    WinWireInfo i;
    return WinInfo(hwnd, i) ? (int)i.title.size() : 0;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    WireWriter w;
    WinPut(w, WinWireSetText{hwnd, text ? text : u""});
    return WinCallForError(OP_WIN_SET_TEXT, w);
}

LONG_PTR GetWindowLongW(HWND hwnd, int index) {
    WinWireInfo i;
    if (!WinInfo(hwnd, i)) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return (LONG_PTR)i.proc;
    case GWL_ID:
        return (LONG_PTR)i.id;
    case GWL_STYLE:
        // The cast through LONG keeps the sign of the 32-bit style: 0x80000000 comes back negative
        // even where LONG_PTR is wider.
        return (LONG_PTR)(LONG)i.style;
    case GWL_EXSTYLE:
        return (LONG_PTR)(LONG)i.exstyle;
    case GWL_USERDATA:
        return (LONG_PTR)i.userdata;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
    WireWriter w;
    WinPut(w, WinWireSetLong{hwnd, index, (uint64_t)value});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_SET_LONG, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    WinWireFormer f = WinGet<WinWireFormer>(r);
    uint64_t former = f.former;
    // r.ok is tested first because the error field means nothing when the reply was cut short.
    if (!r.ok || f.error) {
        SetLastError(r.ok ? f.error : ERROR_DEVICE_NOT_CONNECTED);
        return 0;
    }
    // A zero former value is not a failure.
    SetLastError(ERROR_SUCCESS);
    // Narrowed and sign-extended as in GetWindowLongW, so both functions give the same number for
    // the same style.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) return (LONG_PTR)(LONG)(uint32_t)former;
    return (LONG_PTR)former;
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR title) {
    WireWriter w;
    // The two flags keep a null name apart from an empty one, since both are sent as the same
    // empty text.
    WinPut(w, WinWireFind{class_name ? 1u : 0u, class_name ? class_name : u"", title ? 1u : 0u,
                          title ? title : u""});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_FIND, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    return WinGet<WinWireHandle>(r).handle;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    WireWriter w;
    WinPut(w, WinWireCommand{hwnd, (int32_t)cmd});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_RELATIVE, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    return WinGet<WinWireHandle>(r).handle;
}

HWND GetParent(HWND hwnd) {
    WinWireInfo i;
    if (!WinInfo(hwnd, i)) return 0;
    // A child answers with its parent, any other window with its owner, which may be zero.
    return (i.style & WS_CHILD) ? i.parent : i.owner;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam) {
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WireWriter w;
    WinPut(w, WinWireHandle{0});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_LIST, w, reply)) return FALSE;
    WireReader r = WireReaderOf(reply);
    // The whole list is taken before the first callback, so a window created meanwhile is not
    // visited and one closed meanwhile may still be passed. A callback that stops early still
    // gives TRUE.
    std::vector<HWND> list = WinGet<WinWireHandles>(r).hwnds;
    for (HWND h : list)
        if (!proc(h, lparam)) break;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
    WinWireInfo i;
    if (!WinInfo(hwnd, i)) {
        if (pid) *pid = 0;
        return 0;
    }
    if (pid) *pid = i.pid;
    return i.tid;
}

HWND GetDesktopWindow() {
    return FindWindowW(u"DesktopExplorerWindow", nullptr);
}
