// What the device's other areas may read about a window.
#include "windows/win_state.h"

bool WinWindowClass(uint32_t hwnd, std::u16string& cls) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return false;
    cls = w->cls;
    return true;
}

bool WinWindowVisible(uint32_t hwnd) {
    DevWindow* w = WinWindow(hwnd);
    return w && WinVisible(*w);
}
