// The invalid flag of windows and the WM_PAINT/WM_ERASEBKGND steps around it.
#include "window/internal.h"

#include "base/errors.h"

#include <cstring>

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
    WireWriter w;
    WinPut(w, WinWireInvalidate{hwnd, erase ? 1u : 0u});
    return WinCallForError(OP_WIN_INVALIDATE, w);
}

// Clears the invalid flag; tells whether it was set and whether erasing was asked.
static bool Validate(HWND hwnd, bool& was_invalid, bool& erase) {
    was_invalid = erase = false;
    WireWriter w;
    WinPut(w, WinWireHandle{hwnd});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_VALIDATE, w, reply)) return false;
    WireReader r = WireReaderOf(reply);
    WinWireValidated v = WinGet<WinWireValidated>(r);
    uint32_t error = r.ok ? v.error : ERROR_DEVICE_NOT_CONNECTED;
    was_invalid = v.invalid;
    erase = v.erase;
    if (error) SetLastError(error);
    return error == 0;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
    bool was, erase;
    return Validate(hwnd, was, erase);
}

BOOL UpdateWindow(HWND hwnd) {
    WinWireInfo i;
    if (!WinInfo(hwnd, i)) return FALSE;
    if (i.invalid && (i.style & WS_VISIBLE)) SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    if (!ps) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    memset(ps, 0, sizeof *ps);
    bool was, erase;
    if (!Validate(hwnd, was, erase)) return 0;
    GetClientRect(hwnd, &ps->rcPaint);
    // fErase stays set when the procedure left the background alone.
    if (erase) ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)ps->hdc, 0) == 0;
    return ps->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) {
    return TRUE;
}
