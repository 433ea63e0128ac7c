// Showing, enabling, moving, z-order, the foreground window and the focus, with the
// messages each change sends.
#include "windows/win_state.h"

#include "base/errors.h"
#include "window/window.h"

namespace {

// The window a focus message names: focus is kept per thread on the phone, so a window of
// another thread is named as none (a program gaining the focus from another sees 0).
uint32_t FocusPeer(uint32_t peer, uint32_t hwnd) {
    // A handle that no longer names a window gives 0 as well, so a message never names a window
    // that is gone. Two windows of one process but with threads 7 and 8 are still strangers to
    // each other.
    const DevWindow* a = WinWindow(peer);
    const DevWindow* b = WinWindow(hwnd);
    return a && b && a->pid == b->pid && a->tid == b->tid ? peer : 0;
}

} // namespace

// Puts a top-level window in front, or none when hwnd is 0, and moves the focus with it. The old
// window is told it is inactive, the new one that it is active, then the focus messages follow.
// Callers pass a top-level handle. from_pid, caller_tid and calls go straight on to WinNotify;
// they are 0, 0 and null when the phone itself acts.
void WinChangeForeground(uint32_t hwnd, uint32_t from_pid, uint32_t caller_tid,
                         WinLocalCalls* calls) {
    WinState& s = Win();
    uint32_t old = s.foreground;
    // A window already in front gets no messages, and is not raised in the z-order again either.
    if (old == hwnd) return;
    // Stored before any message goes out, so that a system window's procedure that runs meanwhile
    // sees the new foreground.
    s.foreground = hwnd;
    if (hwnd) WinZFront(hwnd);
    DeviceRunHook(HOOK_FOREGROUND, hwnd);
    uint32_t old_focus = s.focus;
    // The old window may already be gone, in which case there is nobody to tell.
    if (old && WinWindow(old)) {
        WinNotify(from_pid, caller_tid, old, WM_NCACTIVATE, 0, 0, calls);
        WinNotify(from_pid, caller_tid, old, WM_ACTIVATE, WA_INACTIVE, hwnd, calls);
    }
    if (hwnd) {
        WinNotify(from_pid, caller_tid, hwnd, WM_NCACTIVATE, 1, 0, calls);
        WinNotify(from_pid, caller_tid, hwnd, WM_ACTIVATE, WA_ACTIVE, old, calls);
    }
    // The focus goes to the top-level window itself, not to the child that had it when the window
    // was last in front.
    s.focus = hwnd;
    if (old_focus == hwnd) return;
    if (old_focus && WinWindow(old_focus))
        WinNotify(from_pid, caller_tid, old_focus, WM_KILLFOCUS, FocusPeer(hwnd, old_focus), 0,
                  calls);
    if (hwnd)
        WinNotify(from_pid, caller_tid, hwnd, WM_SETFOCUS, FocusPeer(old_focus, hwnd), 0, calls);
}

// Finds a new place for the foreground or the focus when the tree under root is hidden. If the
// foreground window is in that tree, its owner takes over; if only the focus is, it goes back to
// the foreground window. If neither is, nothing happens.
void WinLoseForeground(uint32_t root, uint32_t from_pid, uint32_t caller_tid,
                       WinLocalCalls* calls) {
    WinState& s = Win();
    if (s.foreground && WinIsInTree(root, s.foreground)) {
        DevWindow* w = WinWindow(WinTopLevel(root));
        uint32_t next = 0;
        if (w && w->owner) {
            DevWindow* o = WinWindow(w->owner);
            // The owner qualifies only while it is visible and not being destroyed; otherwise no
            // window is in front. Hiding a dialog owned by a visible main window thus brings the
            // main window forward.
            if (o && !o->destroying && WinVisible(*o)) next = w->owner;
        }
        WinChangeForeground(next, from_pid, caller_tid, calls);
    } else if (s.focus && WinIsInTree(root, s.focus)) {
        // This covers a hidden child that had the focus while its top-level window stays in front.
        // With no foreground window the focus becomes 0 and only the loss is reported.
        uint32_t old = s.focus;
        s.focus = s.foreground;
        WinNotify(from_pid, caller_tid, old, WM_KILLFOCUS, FocusPeer(s.focus, old), 0, calls);
        if (s.focus)
            WinNotify(from_pid, caller_tid, s.focus, WM_SETFOCUS, FocusPeer(old, s.focus), 0,
                      calls);
    }
}

// Returns 0 or an error code. was_visible is filled in only when the window exists, so callers set
// it beforehand.
uint32_t WinShow(uint32_t hwnd, int cmd, uint32_t from_pid, uint32_t caller_tid,
                 WinLocalCalls* calls, bool& was_visible) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return ERROR_INVALID_WINDOW_HANDLE;
    was_visible = WinVisible(*w);
    bool visible = true, activate = false, back = false;
    switch (cmd) {
    case SW_HIDE:
        visible = false;
        break;
    // Minimizing is treated as hiding, plus a move to the back of the z-order.
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        visible = false;
        back = true;
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        break;
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_RESTORE:
        activate = true;
        break;
    // Leaves before anything has changed, so an unknown command has no effect.
    default:
        return ERROR_INVALID_PARAMETER;
    }
    if (visible)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    if (back) WinZBack(hwnd);
    // Only a window that was hidden needs painting from scratch; showing a visible one again
    // leaves its contents alone.
    if (visible && !was_visible) WinInvalidate(*w, true);
    if (visible != was_visible)
        WinNotify(from_pid, caller_tid, hwnd, WM_SHOWWINDOW, visible ? 1 : 0, 0, calls);
    w = WinWindow(hwnd); // a system window's procedure may have acted meanwhile
    // SW_SHOW on a window that is already visible sends no WM_SHOWWINDOW but still brings it to
    // the front. Child windows are never activated here.
    if (activate && w && !w->parent) {
        WinChangeForeground(hwnd, from_pid, caller_tid, calls);
    } else if (!visible) {
        WinLoseForeground(hwnd, from_pid, caller_tid, calls);
    }
    return 0;
}

// Applies position, size and z-order first and only then sends messages, so a receiver sees the
// finished state. Showing or hiding comes next, and activation last, because it depends on whether
// the window ended up visible.
uint32_t WinSetPos(uint32_t hwnd, uint32_t after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                   uint32_t flags, uint32_t from_pid, uint32_t caller_tid, WinLocalCalls* calls) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return ERROR_INVALID_WINDOW_HANDLE;
    if (!(flags & SWP_NOMOVE)) {
        w->x = x;
        w->y = y;
    }
    bool resized = false;
    if (!(flags & SWP_NOSIZE)) {
        // Clamped before the comparison, so asking for -5 on a window of width 0 does not count as
        // a resize.
        if (cx < 0) cx = 0;
        if (cy < 0) cy = 0;
        resized = cx != w->cx || cy != w->cy;
        w->cx = cx;
        w->cy = cy;
    }
    if (!(flags & SWP_NOZORDER)) {
        if (after == (uint32_t)HWND_TOPMOST) {
            // A child window is raised but not marked topmost.
            if (!w->parent) w->exstyle |= WS_EX_TOPMOST;
            WinZFront(hwnd);
        } else if (after == (uint32_t)HWND_NOTOPMOST) {
            w->exstyle &= ~WS_EX_TOPMOST;
            WinZFront(hwnd);
        } else if (after == (uint32_t)HWND_TOP) {
            WinZFront(hwnd);
        } else if (after == (uint32_t)HWND_BOTTOM) {
            WinZBack(hwnd);
        } else {
            WinZAfter(hwnd, after);
        }
    }
    // Width goes in the low 16 bits and height in the high 16: 800 by 480 becomes 0x01E00320.
    if (resized)
        WinNotify(from_pid, caller_tid, hwnd, WM_SIZE, SIZE_RESTORED,
                  (int64_t)(((uint32_t)w->cx & 0xFFFF) | (((uint32_t)w->cy & 0xFFFF) << 16)),
                  calls);
    bool was_visible = false;
    // SW_SHOWNA shows without activating, which leaves that decision to the SWP_NOACTIVATE test
    // below.
    if (flags & SWP_SHOWWINDOW) WinShow(hwnd, SW_SHOWNA, from_pid, caller_tid, calls, was_visible);
    if (flags & SWP_HIDEWINDOW) WinShow(hwnd, SW_HIDE, from_pid, caller_tid, calls, was_visible);
    // Looked up again, because the messages sent above may have led to the window being destroyed.
    w = WinWindow(hwnd);
    if (w && !(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW) && WinVisible(*w) && !w->parent)
        WinChangeForeground(hwnd, from_pid, caller_tid, calls);
    return 0;
}

namespace {

// LINK_OK says only that the request could be read; a bad handle or command is reported in the
// reply's error field. For an unknown window, was keeps its false.
uint32_t OpShow(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireCommand rq = WinGet<WinWireCommand>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    WinWireChanged r;
    bool was = false;
    r.error = WinShow(rq.hwnd, rq.cmd, c.pid, c.tid, &r.calls, was);
    r.former = was;
    WinPut(out, r);
    return LINK_OK;
}

uint32_t OpEnable(DevConn&, WireReader& in, WireWriter& out) {
    WinWireCommand rq = WinGet<WinWireCommand>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    bool enable = rq.cmd != 0;
    DevWindow* w = WinWindow(rq.hwnd);
    WinWireChanged r;
    r.error = w ? 0 : ERROR_INVALID_WINDOW_HANDLE;
    // Reports whether the window was disabled before, so it has to be read before the style
    // changes: enabling a disabled window answers 1.
    r.former = w && (w->style & WS_DISABLED) ? 1 : 0;
    WinPut(out, r);
    if (w) {
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    return LINK_OK;
}

uint32_t OpSetPos(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireSetPos rq = WinGet<WinWireSetPos>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    WinWireChanged r;
    r.error =
        WinSetPos(rq.hwnd, rq.after, rq.x, rq.y, rq.cx, rq.cy, rq.flags, c.pid, c.tid, &r.calls);
    WinPut(out, r);
    return LINK_OK;
}

uint32_t OpSetForeground(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WinGet<WinWireHandle>(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    WinWireChanged r;
    // A child's handle brings its whole top-level window forward. A handle without one is answered
    // with an error and changes nothing.
    uint32_t top = WinTopLevel(hwnd);
    if (top) WinChangeForeground(top, c.pid, c.tid, &r.calls);
    r.error = top ? 0 : ERROR_INVALID_WINDOW_HANDLE;
    WinPut(out, r);
    return LINK_OK;
}

uint32_t OpActive(DevConn&, WireReader&, WireWriter& out) {
    WinPut(out, WinWireActive{Win().foreground, Win().focus});
    return LINK_OK;
}

// Gives the focus to a window, or takes it away when hwnd is 0. The focus lives in the foreground
// tree, so the window's top-level parent is brought to the front first.
uint32_t OpSetFocus(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WinGet<WinWireHandle>(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    WinState& s = Win();
    WinWireChanged r;
    // Taken before the foreground changes, since that moves the focus too and would hide the true
    // former holder.
    r.former = s.focus;
    WinLocalCalls& calls = r.calls;
    // An unknown handle changes nothing and is answered with a former focus of 0.
    if (hwnd && !WinWindow(hwnd)) {
        r.former = 0;
        WinPut(out, r);
        return LINK_OK;
    }
    uint32_t top = hwnd ? WinTopLevel(hwnd) : 0;
    if (top && s.foreground != top) WinChangeForeground(top, c.pid, c.tid, &calls);
    // After a change of foreground the focus is on the top-level window. If hwnd is that window,
    // all is done; if it is a child, a second pair of messages moves the focus from the top-level
    // window down to it.
    if (s.focus != hwnd) {
        uint32_t old = s.focus;
        s.focus = hwnd;
        if (old && WinWindow(old))
            WinNotify(c.pid, c.tid, old, WM_KILLFOCUS, FocusPeer(hwnd, old), 0, &calls);
        if (hwnd) WinNotify(c.pid, c.tid, hwnd, WM_SETFOCUS, FocusPeer(old, hwnd), 0, &calls);
    }
    WinPut(out, r);
    return LINK_OK;
}

DEVICE_OP(OP_WIN_SHOW, "win.show", OpShow);
DEVICE_OP(OP_WIN_ENABLE, "win.enable", OpEnable);
DEVICE_OP(OP_WIN_SET_POS, "win.set_pos", OpSetPos);
DEVICE_OP(OP_WIN_SET_FOREGROUND, "win.set_foreground", OpSetForeground);
DEVICE_OP(OP_WIN_ACTIVE, "win.active", OpActive);
DEVICE_OP(OP_WIN_SET_FOCUS, "win.set_focus", OpSetFocus);

} // namespace

// The phone's own version of the show request: no program is calling, so there is no process,
// thread or call list to pass, and the former visibility is dropped.
bool WinDeviceShowWindow(uint32_t hwnd, int cmd) {
    bool was = false;
    return WinShow(hwnd, cmd, 0, 0, nullptr, was) == 0;
}

bool WinDeviceSetForeground(uint32_t hwnd) {
    uint32_t top = WinTopLevel(hwnd);
    if (!top) return false;
    WinChangeForeground(top, 0, 0, nullptr);
    return true;
}

// The 0 for after is ignored because of SWP_NOZORDER, so the window keeps its place in the z-order
// and is not activated.
bool WinDeviceMoveWindow(uint32_t hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    return WinSetPos(hwnd, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE, 0, 0, nullptr) == 0;
}

// The zero position and size are ignored because of the flags; only the topmost mark and the
// z-order change.
bool WinDeviceSetTopmost(uint32_t hwnd, bool on) {
    return WinSetPos(hwnd, on ? (uint32_t)HWND_TOPMOST : (uint32_t)HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE, 0, 0, nullptr) == 0;
}

void WinDeviceBroadcast(uint32_t msg, uint64_t wparam, int64_t lparam) {
    WinBroadcast(0, msg, wparam, lparam);
}

// True means that the window existed when the message was handed over, not that it has been
// handled.
bool WinDeviceNotify(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (!WinWindow(hwnd)) return false;
    WinNotify(0, 0, hwnd, msg, wparam, lparam, nullptr);
    return true;
}

// The four outputs are left as they were when the window does not exist, so the caller has to
// check the result first.
bool WinWindowRect(uint32_t hwnd, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return false;
    WinScreenRect(*w, left, top, right, bottom);
    return true;
}
