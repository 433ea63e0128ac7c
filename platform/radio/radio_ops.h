// Requests of the wireless devices, shared by the layer and the device.
#pragma once

#include "ipc/ops.h"

#include <cstdint>

enum : uint32_t {
    // -> u32 hr, u32 n, n × (str16 name, u32 type, u32 state)
    OP_RADIO_LIST = OP_RANGE_TELEPHONY + 40,
    OP_RADIO_SET =
        OP_RANGE_TELEPHONY + 41, // str16 name, u32 index among that name, u32 state -> u32 hr
    OP_RADIO_CTL = OP_RANGE_TELEPHONY + 42, // u32 n, n × str8 word -> u32 status, str8 text
    // "HTCUtil.dll"'s switch-off: -> nothing; the phone then stops
    OP_DEVICE_OFF = OP_RANGE_TELEPHONY + 43,
};
