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
    // The notification queue. Set: ShellWireNotification -> u32 error, u32 handle; handles:
    // -> u32 count, u32 each; get: u32 handle -> u32 error, ShellWireNotification; clear:
    // u32 handle -> u32 error; report: -> text (devicectl notify list); fail (control):
    // u32 which (1 set, 2 clear), u32 on.
    OP_SHELL_NOTIFICATION_SET = OP_RANGE_SHELL + 43,
    OP_SHELL_NOTIFICATION_HANDLES = OP_RANGE_SHELL + 44,
    OP_SHELL_NOTIFICATION_GET = OP_RANGE_SHELL + 45,
    OP_SHELL_NOTIFICATION_CLEAR = OP_RANGE_SHELL + 46,
    OP_SHELL_NOTIFICATION_REPORT = OP_RANGE_SHELL + 47,
    OP_SHELL_NOTIFICATION_FAIL = OP_RANGE_SHELL + 48,
    OP_SHELL_NOTIFY_UPDATE = OP_RANGE_SHELL + 49, // ShellWireNotifyUpdate -> u32 HRESULT
    // Change notification of a folder: ShellWireChangeRegister -> u32 error;
    // deregister: u32 hwnd -> u32 error.
    OP_SHELL_CHANGE_REGISTER = OP_RANGE_SHELL + 80,
    OP_SHELL_CHANGE_DEREGISTER = OP_RANGE_SHELL + 81,
};

// The message the shell posts to a window watching a folder (wParam 0, lParam the event).
constexpr uint32_t SHELL_FILECHANGE_MESSAGE = 0x8000 + 0x101;

struct ShellWireChangeRegister {
    uint32_t hwnd = 0;
    uint32_t event_mask = 0;
    uint32_t recursive = 0;
    std::u16string folder;
};

inline void ShellPutChangeRegister(WireWriter& w, const ShellWireChangeRegister& r) {
    WirePutU32(w, r.hwnd);
    WirePutU32(w, r.event_mask);
    WirePutU32(w, r.recursive);
    WirePutStr16(w, r.folder);
}

inline ShellWireChangeRegister ShellGetChangeRegister(WireReader& r) {
    ShellWireChangeRegister c;
    c.hwnd = WireGetU32(r);
    c.event_mask = WireGetU32(r);
    c.recursive = WireGetU32(r);
    c.folder = WireGetStr16(r);
    return c;
}

// A time-triggered notification: its start in local milliseconds since 1970.
struct ShellWireNotification {
    uint32_t replaces = 0; // an earlier handle to replace, 0: none
    int64_t start_local_ms = 0;
    std::u16string application, arguments;
};

inline void ShellPutNotification(WireWriter& w, const ShellWireNotification& n) {
    WirePutU32(w, n.replaces);
    WirePutI64(w, n.start_local_ms);
    WirePutStr16(w, n.application);
    WirePutStr16(w, n.arguments);
}

inline ShellWireNotification ShellGetNotification(WireReader& r) {
    ShellWireNotification n;
    n.replaces = WireGetU32(r);
    n.start_local_ms = WireGetI64(r);
    n.application = WireGetStr16(r);
    n.arguments = WireGetStr16(r);
    return n;
}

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

struct ShellWireNotifyUpdate {
    std::u16string clsid; // "{...}" as the registry key names it
    uint32_t id = 0;
    uint32_t mask = 0, flags = 0;
};

inline void ShellPutNotifyUpdate(WireWriter& w, const ShellWireNotifyUpdate& n) {
    WirePutStr16(w, n.clsid);
    WirePutU32(w, n.id);
    WirePutU32(w, n.mask);
    WirePutU32(w, n.flags);
}

inline ShellWireNotifyUpdate ShellGetNotifyUpdate(WireReader& r) {
    ShellWireNotifyUpdate n;
    n.clsid = WireGetStr16(r);
    n.id = WireGetU32(r);
    n.mask = WireGetU32(r);
    n.flags = WireGetU32(r);
    return n;
}
