// The navigation wheel: the window that opened it gets WM_USER + 200 for every step the
// control tool (or the desktop viewer's mouse wheel) turns.
#include "sensors/nav_wheel_device.h"

#include "core/device.h"
#include "sensors/sensors_ops.h"

namespace {

// Keeps the one window that receives wheel steps and the process that opened it. A new open
// replaces the previous holder, and the record is cleared by its owner's close, by that process
// ending, or at start. A window of 0 means nobody is listening.
struct NavWheel {
    uint32_t window = 0;
    uint32_t pid = 0;
};
NavWheel g_wheel;

uint32_t OpOpen(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    WireGetU32(in); // the mode
    if (!in.ok) return LINK_BAD_REQUEST;
    g_wheel = NavWheel{hwnd, c.pid};
    DeviceLog("wheel opened by 0x%x for 0x%x", c.pid, hwnd);
    WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpClose(DevConn& c, WireReader& in, WireWriter& out) {
    WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    // A close from a process that does not hold the wheel changes nothing, yet is still answered
    // with 0.
    if (g_wheel.pid == c.pid) g_wheel = NavWheel{};
    WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpTurn(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t clockwise = WireGetU32(in);
    uint32_t steps = WireGetU32(in);
    // The upper limit bounds the messages one request can post, since each step is a message of
    // its own.
    if (!in.ok || steps == 0 || steps > 1000) return LINK_BAD_REQUEST;
    WirePutU32(out, NavWheelTurn(clockwise != 0, steps) ? 0 : 1);
    return LINK_OK;
}

void ProcessEnded(uint32_t pid) {
    if (g_wheel.pid == pid) g_wheel = NavWheel{};
}

void Reset(uint32_t) {
    g_wheel = NavWheel{};
}

DEVICE_HOOK(HOOK_START, 60, Reset);
DEVICE_HOOK(HOOK_PROCESS_END, 60, ProcessEnded);
DEVICE_OP(OP_NAV_OPEN, "nav.open", OpOpen);
DEVICE_OP(OP_NAV_CLOSE, "nav.close", OpClose);
DEVICE_OP(OP_NAV_TURN, "nav.turn", OpTurn);

} // namespace

bool NavWheelTurn(bool clockwise, uint32_t steps) {
    if (!g_wheel.window) return false;
    uint64_t wparam = clockwise ? NAV_WHEEL_CLOCKWISE : NAV_WHEEL_ANTICLOCKWISE;
    // Stops at the first step that cannot be posted; the steps before it stay posted although the
    // result is false.
    for (uint32_t i = 0; i < steps; i++)
        if (!DevicePostMessage(g_wheel.window, NAV_WHEEL_MESSAGE, wparam, 0)) return false;
    DeviceKick();
    return true;
}
