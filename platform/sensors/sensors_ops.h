// Requests of the vendor's sensors (in OP_RANGE_MISC), shared by the layer and the device:
// the navigation wheel of "HTCAPI.dll" and, for the control tool, the G-sensor.
#pragma once

#include "ipc/ops.h"

#include <cstdint>

enum : uint32_t {
    OP_NAV_OPEN = OP_RANGE_MISC + 80,  // u32 hwnd, u32 mode -> u32 0
    OP_NAV_CLOSE = OP_RANGE_MISC + 81, // u32 mode -> u32 0
    // u32 clockwise (1) or not, u32 steps -> u32 0, or 1 when no program opened the wheel
    OP_NAV_TURN = OP_RANGE_MISC + 82,
    // -> u32 present, u32 reporting, u32 angle (GSENSOR_FLAT when lying), u32 value
    OP_GSENSOR_STATE = OP_RANGE_MISC + 83,
    // u32 angle (0, 90, 180, 270 or GSENSOR_FLAT) -> u32 0, or 1 when the phone has none
    OP_GSENSOR_TURN = OP_RANGE_MISC + 84,
};

constexpr uint32_t GSENSOR_FLAT = 0xFFFF;
// WM_USER + 200, posted to the window that opened the wheel.
constexpr uint32_t NAV_WHEEL_MESSAGE = 0x0400 + 200;
constexpr uint32_t NAV_WHEEL_CLOCKWISE = 0x800, NAV_WHEEL_ANTICLOCKWISE = 0x900;
