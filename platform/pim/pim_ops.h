// The requests of the contact store (and later the calendar and tasks) to the phone.
#pragma once

#include "ipc/ops.h"

enum : uint32_t {
    // str16 text, u32 flags -> u32 oid (0: none), u32 matched property
    OP_PIM_CONTACT_FIND = OP_RANGE_PIM,
    // u32 oid, u32 property -> u32 found, bytes value
    OP_PIM_CONTACT_PROPERTY = OP_RANGE_PIM + 1,
    // str16 name, str16 number, str16 e-mail, bytes picture -> u32 oid
    OP_PIM_CONTACT_ADD = OP_RANGE_PIM + 2,
    // -> u32 count, then per contact: u32 oid, str16 name, str16 number, str16 e-mail,
    //    u32 picture bytes
    OP_PIM_CONTACT_LIST = OP_RANGE_PIM + 3,
    // u32 oid (0: by name), str16 name -> u32 contacts deleted
    OP_PIM_CONTACT_DELETE = OP_RANGE_PIM + 4,
};

// The largest picture a contact may carry.
constexpr uint32_t PIM_MAX_PICTURE_BYTES = 8u << 20;
