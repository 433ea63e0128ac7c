// The notification bubble: hidden until something pops it; the dismiss command of its
// soft key (WM_COMMAND 0x200B) dismisses what it shows.
#include "shell/notify_bubble.h"

#include "windows/windows.h"
#include "window/message.h"
#include "window/window.h"

#include <string>

namespace {

constexpr uint64_t kDismissCommand = 0x200B;

struct Shown {
    std::string kind;
    uint32_t item = 0;
    void (*dismissed)(uint32_t) = nullptr;
} g_shown;

uint32_t Bubble() {
    return WinFindWindow(u"WinCENotify", u"WinCENotify");
}

int64_t BubbleProc(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg == WM_COMMAND && (wparam & 0xFFFF) == kDismissCommand && g_shown.item) {
        Shown was = g_shown;
        g_shown = Shown{};
        WinDeviceShowWindow(hwnd, SW_HIDE);
        JournalWrite("bubble dismiss " + was.kind + " " + std::to_string(was.item));
        if (was.dismissed) was.dismissed(was.item);
        return 0;
    }
    return SysWindowDefProc(hwnd, msg, wparam, lparam);
}

const SysWindowDef kBubble = [] {
    SysWindowDef d;
    d.cls = u"WinCENotify";
    d.title = u"WinCENotify";
    d.proc = BubbleProc;
    d.visible = false;
    d.topmost = true;
    return d;
}();
DEVICE_SYSTEM_WINDOW(kBubble);

} // namespace

void ShellBubblePop(const char* kind, uint32_t item, void (*dismissed)(uint32_t)) {
    g_shown = Shown{kind, item, dismissed};
    JournalWrite(std::string("bubble pop ") + kind + " " + std::to_string(item));
    if (uint32_t hwnd = Bubble()) WinDeviceShowWindow(hwnd, SW_SHOWNA);
}

void ShellBubbleClose(uint32_t item) {
    if (g_shown.item != item) return;
    g_shown = Shown{};
    if (uint32_t hwnd = Bubble()) WinDeviceShowWindow(hwnd, SW_HIDE);
}
