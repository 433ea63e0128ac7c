/*
 * Sends key events and last-key queries over the phone link; a failed key send goes unreported.
 */
#include "window/keyboard.h"

#include "ipc/link.h"
#include "screen/screen_ops.h"
#include "window/keyboard_ops.h"

void keybd_event(BYTE bVk, BYTE, DWORD dwFlags, DWORD) {
    if (bVk == 0) return;
    KeyWireEvent e;
    e.vk = bVk;
    // Only the KEYEVENTF_KEYUP bit counts: 0x0006 gives 0, 0x0004 gives 1.
    e.down = (dwFlags & KEYEVENTF_KEYUP) ? 0 : 1;
    e.flags = KEY_INJECTED;
    WireWriter w;
    KeyPutEvent(w, e);
    LinkCall(OP_SCREEN_KEY, w);
}

UINT ImmGetVirtualKey(HWND hwnd) {
    WireWriter w;
    WirePutU32(w, hwnd);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_KEY_LAST_DOWN, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    uint32_t vk = WireGetU32(r);
    // An unreadable reply gives 0, just like a failed call or no key.
    return r.ok ? vk : 0;
}

BOOL ImmDisableIME(DWORD) {
    return TRUE;
}
