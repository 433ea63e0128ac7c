// Whether a window's queue still holds a posted message.
#include "windows/win_state.h"
#include "windows/windows.h"

#include <algorithm>

// Looks only at posted messages, not input or sent ones. It finds the queue without creating it,
// so a thread that has none gives false.
bool WinHasPosted(uint32_t hwnd, uint32_t msg) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return false;
    auto it = Win().queues.find(w->tid);
    if (it == Win().queues.end()) return false;
    const auto& posted = it->second.posted;
    return std::any_of(posted.begin(), posted.end(),
                       [&](const WinWireMsg& m) { return m.hwnd == hwnd && m.msg == msg; });
}
