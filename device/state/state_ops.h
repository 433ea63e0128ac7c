// Requests of the state area: the switch that makes registrations of one watched value
// fail, so that a program's failure handling can be tried.
#pragma once

#include "ipc/ops.h"

enum : uint32_t {
    // str16 key with its root, str16 value name -> nothing (control peers only)
    OP_STATE_FAIL_WATCH = OP_RANGE_STATE + 80,
    OP_STATE_FAIL_WATCH_CLEAR = OP_RANGE_STATE + 81, // -> nothing (control peers only)
    OP_STATE_FAIL_WATCH_LIST = OP_RANGE_STATE + 82,  // -> str8 one "KEY\VALUE" per line
};
