// Creating and destroying windows: the phone makes the record; WM_CREATE and
// WM_DESTROY run here, in the thread that owns the window.
#include "window/internal.h"

#include "base/errors.h"

// Creation takes two steps: the phone first makes the record and hands back a handle, then proc
// runs WM_CREATE directly in the calling thread, so the handle already works inside the handler.
// WinCall, the reply or the handler can each end it with 0.
HWND WinCreate(DWORD exstyle, const std::u16string& cls, LPCWSTR title, DWORD style, int x, int y,
               int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
               WNDPROC proc) {
    WinWireCreate cr;
    cr.cls = cls;
    cr.title = title ? title : u"";
    cr.style = style;
    cr.exstyle = exstyle;
    cr.x = x;
    cr.y = y;
    cr.cx = cx;
    cr.cy = cy;
    cr.parent = parent;
    // Without WS_CHILD the record's id stays 0, though WM_CREATE still sees the caller's menu
    // value in hMenu.
    cr.id = (style & WS_CHILD) ? menu : 0;
    cr.proc = (uint64_t)(uintptr_t)proc;
    WireWriter w;
    WinPutCreate(w, cr);
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_CREATE, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    WinWireMade made = WinGet<WinWireMade>(r);
    HWND hwnd = made.handle;
    if (!hwnd) {
        // An unreadable reply has no error code to trust, so it counts as a lost device.
        SetLastError(r.ok ? made.error : ERROR_DEVICE_NOT_CONNECTED);
        return 0;
    }
    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = cy;
    cs.cx = cx;
    cs.y = y;
    cs.x = x;
    cs.style = (LONG)style;
    // Both strings point into cr, so a procedure that wants them after WM_CREATE must copy them. A
    // null title arrives as an empty string.
    cs.lpszName = cr.title.c_str();
    cs.lpszClass = cr.cls.c_str();
    cs.dwExStyle = exstyle;
    if (proc(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(hwnd);
        // Set after DestroyWindow, whose calls and WM_DESTROY handlers may change the last error.
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Shown only once WM_CREATE has accepted the window, so a refused one skips this step.
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

HWND CreateWindowExW(DWORD exstyle, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                     int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WNDPROC proc = nullptr;
    std::u16string cls;
    if (!WinFindClass(class_name, proc, cls)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    return WinCreate(exstyle, cls, title, style, x, y, cx, cy, parent, menu, instance, param, proc);
}

BOOL DestroyWindow(HWND hwnd) {
    WireWriter w;
    WinPut(w, WinWireHandle{hwnd});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_DESTROY_BEGIN, w, reply)) return FALSE;
    WireReader r = WireReaderOf(reply);
    WinWireDestroyed d = WinGet<WinWireDestroyed>(r);
    if (!r.ok || d.error) {
        SetLastError(r.ok ? d.error : ERROR_DEVICE_NOT_CONNECTED);
        return FALSE;
    }
    // Deactivation first, then WM_DESTROY parent before children, then they are gone.
    WinRunCalls(d.calls);
    for (HWND h : d.tree)
        SendMessageW(h, WM_DESTROY, 0, 0);
    // w still holds the handle from the first request. Ending only after the loop keeps the
    // handles valid while the WM_DESTROY handlers run.
    if (!d.tree.empty()) WinCall(OP_WIN_DESTROY_END, w, reply);
    return TRUE;
}
