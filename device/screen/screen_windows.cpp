// What the screen needs of the window table: where a window lies, and resizing the
// full-screen windows after a turn.
//
// The windows area does not offer these to other areas yet; this file is the one place
// that reads its table, so that a call of its own can replace it here alone.
#include "screen/screen_device.h"
#include "windows/win_state.h"

namespace {
constexpr uint32_t kWmWindowPosChanged = 0x0047;
constexpr uint32_t kWmSize = 0x0005;
} // namespace

bool ScreenWindowRect(uint32_t hwnd, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return false;
    WinScreenRect(*w, left, top, right, bottom);
    return true;
}

void ScreenResizeFullScreenWindows(int32_t old_w, int32_t old_h, int32_t new_w, int32_t new_h) {
    for (uint32_t hwnd : WinChildren(0)) {
        DevWindow* w = WinWindow(hwnd);
        if (!w || w->x != 0 || w->y != 0 || w->cx != old_w || w->cy != old_h) continue;
        // The window is told of its new place first; WM_SIZE follows when its size changed.
        WinNotify(0, 0, hwnd, kWmWindowPosChanged, 0, 0, nullptr);
        if (old_w == new_w && old_h == new_h) {
            // A half turn keeps the size, but the programs learn of every turn from WM_SIZE.
            int64_t size = ((int64_t)(new_h & 0xFFFF) << 16) | (new_w & 0xFFFF);
            WinNotify(0, 0, hwnd, kWmSize, 0, size, nullptr);
            continue;
        }
        WinSetPos(hwnd, 0, 0, 0, new_w, new_h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE, 0, 0,
                  nullptr);
    }
}

void ScreenBroadcast(uint32_t msg, uint64_t wparam, int64_t lparam) {
    WinBroadcast(0, msg, wparam, lparam);
}
