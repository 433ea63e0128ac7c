// Requests of the power area (battery and external power, the notification LEDs, the
// idle timer and requested power states), in its range of the link's op numbers.
#pragma once

#include "ipc/ops.h"

enum : uint32_t {
    OP_POWER_STATUS = OP_RANGE_POWER + 0,      // -> u32 ac line, u32 battery percent
    OP_POWER_SET_BATTERY = OP_RANGE_POWER + 1, // u32 percent (control peers only) -> nothing
    OP_POWER_SET_AC = OP_RANGE_POWER + 2,      // u32 ac line 0, 1, 255 (control only)
    OP_LED_COUNT = OP_RANGE_POWER + 3,         // -> u32 number of notification LEDs
    OP_LED_SET = OP_RANGE_POWER + 4,           // u32 led, u32 state 0 off 1 on 2 blink
    OP_LED_LOG = OP_RANGE_POWER + 5,           // -> str8 "TICK LED on|off|blink" lines
    OP_IDLE_RESET = OP_RANGE_POWER + 6,        // -> nothing; counted
    OP_POWER_REQUEST = OP_RANGE_POWER + 7,     // u32 state flags -> nothing; recorded
};
