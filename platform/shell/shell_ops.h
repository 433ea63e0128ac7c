// Requests of the shell area (OP_RANGE_SHELL), shared by the layer and the device.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>

enum : uint32_t {
    OP_SHELL_FULLSCREEN = OP_RANGE_SHELL + 40, // ShellWireFullScreen -> u32 error
};

struct ShellWireFullScreen {
    uint32_t hwnd = 0;
    uint32_t state = 0; // SHFS_* as the caller gave them
};

inline void ShellPutFullScreen(WireWriter& w, const ShellWireFullScreen& f) {
    WirePutU32(w, f.hwnd);
    WirePutU32(w, f.state);
}

inline ShellWireFullScreen ShellGetFullScreen(WireReader& r) {
    ShellWireFullScreen f;
    f.hwnd = WireGetU32(r);
    f.state = WireGetU32(r);
    return f;
}
