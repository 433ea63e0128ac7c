// Showing, enabling, moving and activating windows. The phone keeps the state and says
// which messages the calling thread's own procedures receive inside the call.
#include "window/internal.h"

#include "base/errors.h"

namespace {

// A change that answers with an error, a former value and the calls this thread's own
// procedures receive inside the call. False (with the error set) when refused.
bool Change(uint32_t op, const WireWriter& w, WinWireChanged& c) {
    std::vector<uint8_t> reply;
    if (!WinCall(op, w, reply)) return false;
    WireReader r = WireReaderOf(reply);
    c = WinGet<WinWireChanged>(r);
    if (!r.ok || c.error) {
        SetLastError(r.ok ? c.error : ERROR_DEVICE_NOT_CONNECTED);
        return false;
    }
    WinRunCalls(c.calls);
    return true;
}

} // namespace

BOOL ShowWindow(HWND hwnd, int cmd) {
    WireWriter w;
    WinPut(w, WinWireCommand{hwnd, cmd});
    WinWireChanged c;
    Change(OP_WIN_SHOW, w, c);
    return c.former ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WireWriter w;
    WinPut(w, WinWireCommand{hwnd, enable ? 1 : 0});
    WinWireChanged c;
    Change(OP_WIN_ENABLE, w, c);
    return c.former ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    WireWriter w;
    WinPut(w, WinWireSetPos{hwnd, insert_after, x, y, cx, cy, flags});
    WinWireChanged c;
    return Change(OP_WIN_SET_POS, w, c) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    BOOL ok = SetWindowPos(hwnd, HWND_TOP, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (ok && repaint) InvalidateRect(hwnd, nullptr, TRUE);
    return ok;
}

BOOL SetForegroundWindow(HWND hwnd) {
    WireWriter w;
    WinPut(w, WinWireHandle{hwnd});
    WinWireChanged c;
    return Change(OP_WIN_SET_FOREGROUND, w, c) ? TRUE : FALSE;
}

static void Active(HWND& foreground, HWND& focus) {
    foreground = focus = 0;
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_ACTIVE, WireWriter{}, reply)) return;
    WireReader r = WireReaderOf(reply);
    WinWireActive a = WinGet<WinWireActive>(r);
    foreground = a.foreground;
    focus = a.focus;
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
    WinPut(w, WinWireHandle{hwnd});
    WinWireChanged c;
    Change(OP_WIN_SET_FOCUS, w, c);
    return c.former;
}
