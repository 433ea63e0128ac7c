// Requests of the state area: the switch that makes registrations of one watched value
// fail, so that a program's failure handling can be tried.
#pragma once

#include "ipc/ops.h"

#include <string>

enum : uint32_t {
    OP_STATE_FAIL_WATCH = OP_RANGE_STATE + 80,       // StateValueName -> nothing (control only)
    OP_STATE_FAIL_WATCH_CLEAR = OP_RANGE_STATE + 81, // -> nothing (control peers only)
    OP_STATE_FAIL_WATCH_LIST = OP_RANGE_STATE + 82,  // -> LinkText one "KEY\VALUE" per line
};

// A value by its key with the root ("HKLM\System\State\Phone") and its name.
struct StateValueName {
    std::u16string key, name;
};

inline void StatePutValueName(WireWriter& w, const StateValueName& v) {
    WirePutStr16(w, v.key);
    WirePutStr16(w, v.name);
}

inline StateValueName StateGetValueName(WireReader& r) {
    StateValueName v;
    v.key = WireGetStr16(r);
    v.name = WireGetStr16(r);
    return v;
}
