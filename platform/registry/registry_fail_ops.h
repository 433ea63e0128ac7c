// The phone's switch that refuses every registry write a program asks for (creating a
// key, setting or deleting a value or a key) with ERROR_CANTWRITE, so tests can show
// what a failed save does. Reads, and the state values the phone and the control tool
// keep, are not affected.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>

// RegFailWrites -> nothing (control tool only)
constexpr uint32_t OP_REG_FAIL_WRITES = OP_RANGE_REGISTRY + 40;

struct RegFailWrites {
    uint32_t on = 0;
};

inline void RegPutFailWrites(WireWriter& w, const RegFailWrites& r) {
    WirePutU32(w, r.on);
}

inline RegFailWrites RegGetFailWrites(WireReader& in) {
    RegFailWrites r;
    r.on = WireGetU32(in);
    return r;
}
