// Questions other areas ask about a window's queue and owner.
#include "windows/win_state.h"
#include "windows/windows.h"

#include <algorithm>

bool WinHasPosted(uint32_t hwnd, uint32_t msg) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return false;
    auto it = Win().queues.find(w->tid);
    if (it == Win().queues.end()) return false;
    const auto& posted = it->second.posted;
    return std::any_of(posted.begin(), posted.end(),
                       [&](const WinWireMsg& m) { return m.hwnd == hwnd && m.msg == msg; });
}

uint32_t WinWindowProcess(uint32_t hwnd) {
    DevWindow* w = WinWindow(hwnd);
    return w ? w->pid : 0;
}
