// Requests of the shell area (OP_RANGE_SHELL), shared by the layer and the device.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>
#include <string>

enum : uint32_t {
    OP_SHELL_FULLSCREEN = OP_RANGE_SHELL + 40,     // ShellWireFullScreen -> u32 error
    OP_SHELL_NOTIFY_REMOVE = OP_RANGE_SHELL + 41,  // ShellWireNotifyRemove -> u32 HRESULT
    OP_SHELL_EMERGENCY_LIST = OP_RANGE_SHELL + 42, // -> u32 HRESULT, str16 "112,911"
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

struct ShellWireNotifyRemove {
    std::u16string clsid; // "{...}" as the registry key names it
    uint32_t id = 0;
};

inline void ShellPutNotifyRemove(WireWriter& w, const ShellWireNotifyRemove& n) {
    WirePutStr16(w, n.clsid);
    WirePutU32(w, n.id);
}

inline ShellWireNotifyRemove ShellGetNotifyRemove(WireReader& r) {
    ShellWireNotifyRemove n;
    n.clsid = WireGetStr16(r);
    n.id = WireGetU32(r);
    return n;
}
