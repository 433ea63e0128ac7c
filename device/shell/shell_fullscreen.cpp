// Full-screen windows: the SHFS_* flags each window asked for, and the task bar that
// the shell hides while the window in front holds SHFS_HIDETASKBAR.
#include "base/errors.h"
#include "core/device.h"
#include "shell/shell.h"
#include "shell/shell_ops.h"
#include "text/utf.h"
#include "window/window.h"
#include "windows/windows.h"

#include <cstdio>
#include <map>

namespace {

struct FullScreen {
    std::map<uint32_t, uint32_t> flags; // per window: the HIDE bits it holds
    bool taskbar_hidden = false;        // the shell hid it (and so shows it again)
};

FullScreen g_full;

constexpr uint32_t kHideBits = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;

// A HIDE flag sets its bit, the SHOW flag of the same item (one bit lower) clears it.
uint32_t Apply(uint32_t held, uint32_t state) {
    held |= state & kHideBits;
    held &= ~((state & (SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON)) << 1);
    return held;
}

// Only a task bar the shell hid itself is shown again: a program that hid it with
// ShowWindow keeps it hidden.
void UpdateTaskBar(uint32_t foreground) {
    for (auto it = g_full.flags.begin(); it != g_full.flags.end();) {
        std::u16string cls;
        it = WinWindowClass(it->first, cls) ? std::next(it) : g_full.flags.erase(it);
    }
    uint32_t taskbar = WinFindWindow(u"HHTaskBar", nullptr);
    if (!taskbar) return;
    auto it = g_full.flags.find(foreground);
    bool hide = it != g_full.flags.end() && (it->second & SHFS_HIDETASKBAR);
    if (hide && !g_full.taskbar_hidden && WinWindowVisible(taskbar)) {
        g_full.taskbar_hidden = true;
        WinDeviceShowWindow(taskbar, SW_HIDE);
    } else if (!hide && g_full.taskbar_hidden) {
        g_full.taskbar_hidden = false;
        WinDeviceShowWindow(taskbar, SW_SHOWNA);
    }
}

uint32_t OpFullScreen(DevConn& c, WireReader& in, WireWriter& out) {
    ShellWireFullScreen f = ShellGetFullScreen(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    std::u16string cls;
    if (!WinWindowClass(f.hwnd, cls)) {
        WirePutU32(out, ERROR_INVALID_WINDOW_HANDLE);
        return LINK_OK;
    }
    char line[160];
    snprintf(line, sizeof line, "fullscreen 0x%x %s -> 0x%x ", c.pid, JournalModule(c.pid).c_str(),
             f.hwnd);
    std::string text = line + Utf16ToUtf8(cls);
    snprintf(line, sizeof line, " 0x%x 0x0 0x0", f.state);
    JournalWrite(text + line);
    g_full.flags[f.hwnd] = Apply(g_full.flags[f.hwnd], f.state);
    UpdateTaskBar(WinForegroundWindow());
    WirePutU32(out, 0);
    return LINK_OK;
}

void Start(uint32_t) {
    g_full = FullScreen{};
}

DEVICE_HOOK(HOOK_START, 50, Start);
DEVICE_HOOK(HOOK_FOREGROUND, 50, UpdateTaskBar);
DEVICE_OP(OP_SHELL_FULLSCREEN, "shell.fullscreen", OpFullScreen);

} // namespace
