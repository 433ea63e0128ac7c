// The key requests: a key event as the key router takes it (OP_SCREEN_KEY) and the last
// key a window received. Shared by the layer, the control tool and the device.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>

enum : uint32_t {
    OP_KEY_LAST_DOWN = OP_RANGE_SHELL + 60, // u32 hwnd -> u32 vk (0: none)
};

enum : uint32_t {
    KEY_INJECTED = 1, // made by a program (keybd_event), not by the hardware
};

struct KeyWireEvent {
    uint32_t vk = 0;
    uint32_t down = 0;
    uint32_t flags = 0; // KEY_*
};

inline void KeyPutEvent(WireWriter& w, const KeyWireEvent& e) {
    WirePutU32(w, e.vk);
    WirePutU32(w, e.down);
    WirePutU32(w, e.flags);
}

// A request without flags (an older control tool) is a hardware key.
inline KeyWireEvent KeyGetEvent(WireReader& r) {
    KeyWireEvent e;
    e.vk = WireGetU32(r);
    e.down = WireGetU32(r);
    if (r.ok && r.n >= 4) e.flags = WireGetU32(r);
    return e;
}
