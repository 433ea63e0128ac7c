// The short form of window creation, and the common controls' start-up call.
#pragma once

#include "window/window.h"

// CreateWindowExW with no extended style.
inline HWND CreateWindowW(LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int cx,
                          int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowExW(0, class_name, title, style, x, y, cx, cy, parent, menu, instance,
                           param);
}

// The phone's controls need no registration here: the suite draws every control itself.
inline void InitCommonControls() {}
