// The keys as the shell sees them: the journal line of each key a program made, and
// the last key-down each window received (what ImmGetVirtualKey answers).
#include "core/device.h"
#include "shell/shell_device.h"
#include "window/keyboard_ops.h"
#include "windows/windows.h"

#include <cstdio>
#include <map>

namespace {

std::map<uint32_t, uint32_t> g_last_down; // hwnd -> vk

uint32_t OpLastDown(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    std::u16string cls;
    auto it = g_last_down.find(hwnd);
    uint32_t vk = 0;
    if (it != g_last_down.end()) {
        if (WinWindowClass(hwnd, cls))
            vk = it->second;
        else
            g_last_down.erase(it);
    }
    WirePutU32(out, vk);
    return LINK_OK;
}

void Start(uint32_t) {
    g_last_down.clear();
}

DEVICE_HOOK(HOOK_START, 50, Start);
DEVICE_OP(OP_KEY_LAST_DOWN, "key.last_down", OpLastDown);

} // namespace

void ShellKeyInjected(uint32_t pid, uint32_t vk, bool down) {
    char line[96];
    snprintf(line, sizeof line, "key 0x%x %s 0x%x %s", pid, JournalModule(pid).c_str(), vk,
             down ? "down" : "up");
    JournalWrite(line);
}

void ShellKeyRouted(uint32_t hwnd, uint32_t vk) {
    g_last_down[hwnd] = vk;
}
