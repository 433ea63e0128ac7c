// Showing, enabling, moving and activating windows. The phone keeps the state and says
// which messages the calling thread's own procedures receive inside the call.
#include "window/internal.h"

#include "base/errors.h"

namespace {

// error, then [fields], then the local calls; read_fields reads what lies between.
template <typename F> bool Call(uint32_t op, const WireWriter& w, F read_fields) {
    std::vector<uint8_t> reply;
    if (!WinCall(op, w, reply)) return false;
    WireReader r = WireReaderOf(reply);
    uint32_t error = WireGetU32(r);
    read_fields(r);
    if (error) {
        SetLastError(error);
        return false;
    }
    WinRunLocalCalls(r);
    return true;
}

} // namespace

BOOL ShowWindow(HWND hwnd, int cmd) {
    WireWriter w;
    WirePutU32(w, hwnd);
    WirePutI32(w, cmd);
    uint32_t was = 0;
    Call(OP_WIN_SHOW, w, [&](WireReader& r) { was = WireGetU32(r); });
    return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WireWriter w;
    WirePutU32(w, hwnd);
    WirePutU32(w, enable ? 1 : 0);
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_ENABLE, w, reply)) return FALSE;
    WireReader r = WireReaderOf(reply);
    uint32_t error = WireGetU32(r);
    uint32_t was_disabled = WireGetU32(r);
    if (error) SetLastError(error);
    return was_disabled ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    WireWriter w;
    WirePutU32(w, hwnd);
    WirePutU32(w, insert_after);
    WirePutI32(w, x);
    WirePutI32(w, y);
    WirePutI32(w, cx);
    WirePutI32(w, cy);
    WirePutU32(w, flags);
    return Call(OP_WIN_SET_POS, w, [](WireReader&) {}) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    BOOL ok = SetWindowPos(hwnd, HWND_TOP, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (ok && repaint) InvalidateRect(hwnd, nullptr, TRUE);
    return ok;
}

BOOL SetForegroundWindow(HWND hwnd) {
    WireWriter w;
    WirePutU32(w, hwnd);
    return Call(OP_WIN_SET_FOREGROUND, w, [](WireReader&) {}) ? TRUE : FALSE;
}

static void Active(HWND& foreground, HWND& focus) {
    foreground = focus = 0;
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_ACTIVE, WireWriter{}, reply)) return;
    WireReader r = WireReaderOf(reply);
    foreground = WireGetU32(r);
    focus = WireGetU32(r);
}

HWND GetForegroundWindow() {
    HWND fg, focus;
    Active(fg, focus);
    return fg;
}

HWND GetFocus() {
    HWND fg, focus;
    Active(fg, focus);
    return focus;
}

HWND SetFocus(HWND hwnd) {
    WireWriter w;
    WirePutU32(w, hwnd);
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_SET_FOCUS, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    HWND former = WireGetU32(r);
    WinRunLocalCalls(r);
    return former;
}
