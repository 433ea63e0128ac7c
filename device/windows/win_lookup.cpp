// What the device's other areas may read about a window.
#include "windows/win_state.h"

// Answers questions about a window from its handle, copying values out so that callers hold no
// DevWindow pointer. An unknown handle gives false, 0 or an empty list and leaves the out
// parameter untouched. Two calls write instead: one the title, one the stacking order.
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

bool WinWindowTitle(uint32_t hwnd, std::u16string& title) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return false;
    title = w->title;
    return true;
}

// Changes the stored title directly; no message is queued here for the window's procedure.
bool WinDeviceSetText(uint32_t hwnd, const std::u16string& title) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return false;
    w->title = title;
    return true;
}

uint32_t WinWindowPid(uint32_t hwnd) {
    DevWindow* w = WinWindow(hwnd);
    return w ? w->pid : 0;
}

std::vector<uint32_t> WinTopLevelWindows() {
    return WinChildren(0);
}

// Uses find, so that asking about a window without a record adds no empty entry.
std::vector<WinReceived> WinOwnMessages(uint32_t hwnd) {
    auto it = Win().own_messages.find(hwnd);
    if (it == Win().own_messages.end()) return {};
    return std::vector<WinReceived>(it->second.begin(), it->second.end());
}

// Both handles are checked first, so a failed call leaves the order as it was.
bool WinDevicePlaceBehind(uint32_t hwnd, uint32_t after) {
    if (!WinWindow(hwnd) || !WinWindow(after)) return false;
    WinZAfter(hwnd, after);
    return true;
}
