#include "window/cursor.h"

#include "base/errors.h"

namespace {

thread_local HCURSOR t_cursor = 0;

// Handles out of the way of every other kind the layer hands out.
constexpr uintptr_t CURSOR_HANDLE_BASE = 0x7FFF0000u;

} // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    uintptr_t id = (uintptr_t)name;
    if (instance || (id != (uintptr_t)IDC_ARROW && id != (uintptr_t)IDC_WAIT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return (HCURSOR)(CURSOR_HANDLE_BASE + id);
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR before = t_cursor;
    t_cursor = cursor;
    return before;
}
