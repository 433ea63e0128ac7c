// Requests of the phone line (OP_RANGE_TELEPHONY), shared by the layer and the device.
// Every answer starts with a u32 result: 0 or a LINEERR_* code.
#pragma once

#include "ipc/ops.h"

#include <cstdint>

enum : uint32_t {
    OP_LINE_INIT = OP_RANGE_TELEPHONY + 0,     // -> result, u32 app, u32 devices
    OP_LINE_SHUTDOWN = OP_RANGE_TELEPHONY + 1, // u32 app -> result
    OP_LINE_CAPS =
        OP_RANGE_TELEPHONY + 2, // u32 device -> result, str16 name, u32 media, u32 addresses
    OP_LINE_OPEN = OP_RANGE_TELEPHONY +
                   3, // u32 app, u32 device, u32 privileges, u32 media -> result, u32 line
    OP_LINE_CLOSE = OP_RANGE_TELEPHONY + 4, // u32 line -> result
    OP_LINE_CALLS = OP_RANGE_TELEPHONY + 5, // u32 line -> result, u32 n, n × u32 call
    // u32 call -> result, u32 line, u32 media, u32 id flags, str16 number, str16 name, u32 reason
    OP_LINE_INFO = OP_RANGE_TELEPHONY + 6,
    OP_LINE_PRIVILEGE = OP_RANGE_TELEPHONY + 7, // u32 call, u32 privilege -> result
    OP_LINE_DROP = OP_RANGE_TELEPHONY + 8,      // u32 call -> result (a request id above 0)
    // u32 line, str16 dialable, str16 displayable, u32 bearer, u32 media, u32 flags, u32 mode
    //   -> result (a request id above 0), u32 call
    OP_LINE_MAKE = OP_RANGE_TELEPHONY + 9,
    // u32 app -> (parked until one comes) u32 0 ended | 1 event, u32 device, u32 msg, u32 p1,
    //   u32 p2, u32 p3
    OP_LINE_EVENT = OP_RANGE_TELEPHONY + 10,
    OP_LINE_DEALLOCATE = OP_RANGE_TELEPHONY + 11, // u32 call -> result
    OP_LINE_CTL = OP_RANGE_TELEPHONY + 12,        // u32 n, n × str8 word -> u32 status, str8 text

    // The SIM phone book; every answer starts with an HRESULT.
    OP_SIM_INIT = OP_RANGE_TELEPHONY + 20,   // u32 flags -> hr, u32 sim
    OP_SIM_DEINIT = OP_RANGE_TELEPHONY + 21, // u32 sim -> hr
    OP_SIM_STATUS = OP_RANGE_TELEPHONY + 22, // u32 sim, u32 storage -> hr, u32 used, u32 total
    // u32 sim, u32 storage, u32 position -> hr, str16 number, str16 name
    OP_SIM_READ = OP_RANGE_TELEPHONY + 23,
    // u32 sim -> (parked until one comes) u32 0 ended | 1 notification, u32 code, u32 position
    OP_SIM_EVENT = OP_RANGE_TELEPHONY + 24,
};
