// The requests of the contact store (and later the calendar and tasks) to the phone.
#pragma once

#include "ipc/ops.h"

#include <string>
#include <vector>

enum : uint32_t {
    OP_PIM_CONTACT_FIND = OP_RANGE_PIM,         // PimFind -> PimPair (oid, 0: none; property)
    OP_PIM_CONTACT_PROPERTY = OP_RANGE_PIM + 1, // PimPair (oid, property) -> PimValue
    OP_PIM_CONTACT_ADD = OP_RANGE_PIM + 2,      // PimContact -> PimPair (oid, 0: not stored)
    OP_PIM_CONTACT_LIST = OP_RANGE_PIM + 3,     // -> PimList
    OP_PIM_CONTACT_DELETE = OP_RANGE_PIM + 4,   // PimDelete -> PimPair (contacts deleted)
};

// Up to two numbers; the answers that carry one leave b out of the message.
struct PimPair {
    uint32_t a = 0, b = 0;
};

inline void PimPutPair(WireWriter& w, const PimPair& p, bool both = true) {
    WirePutU32(w, p.a);
    if (both) WirePutU32(w, p.b);
}

inline PimPair PimGetPair(WireReader& r, bool both = true) {
    PimPair p;
    p.a = WireGetU32(r);
    if (both) p.b = WireGetU32(r);
    return p;
}

struct PimFind {
    std::u16string text;
    uint32_t flags = 0; // FMCF_*
};

inline void PimPutFind(WireWriter& w, const PimFind& f) {
    WirePutStr16(w, f.text);
    WirePutU32(w, f.flags);
}

inline PimFind PimGetFind(WireReader& r) {
    PimFind f;
    f.text = WireGetStr16(r);
    f.flags = WireGetU32(r);
    return f;
}

struct PimValue {
    uint32_t found = 0;
    std::vector<uint8_t> value;
};

inline void PimPutValue(WireWriter& w, const PimValue& v) {
    WirePutU32(w, v.found);
    WirePutBytes(w, v.value.data(), v.value.size());
}

inline PimValue PimGetValue(WireReader& r) {
    PimValue v;
    v.found = WireGetU32(r);
    v.value = WireGetBytes(r);
    return v;
}

struct PimContact {
    std::u16string name, number, email;
    std::vector<uint8_t> picture;
};

inline void PimPutContact(WireWriter& w, const PimContact& c) {
    WirePutStr16(w, c.name);
    WirePutStr16(w, c.number);
    WirePutStr16(w, c.email);
    WirePutBytes(w, c.picture.data(), c.picture.size());
}

inline PimContact PimGetContact(WireReader& r) {
    PimContact c;
    c.name = WireGetStr16(r);
    c.number = WireGetStr16(r);
    c.email = WireGetStr16(r);
    c.picture = WireGetBytes(r);
    return c;
}

struct PimListEntry {
    uint32_t oid = 0;
    std::u16string name, number, email;
    uint32_t picture_bytes = 0;
};

struct PimList {
    std::vector<PimListEntry> contacts;
};

inline void PimPutList(WireWriter& w, const PimList& l) {
    WirePutU32(w, (uint32_t)l.contacts.size());
    for (const PimListEntry& e : l.contacts) {
        WirePutU32(w, e.oid);
        WirePutStr16(w, e.name);
        WirePutStr16(w, e.number);
        WirePutStr16(w, e.email);
        WirePutU32(w, e.picture_bytes);
    }
}

inline PimList PimGetList(WireReader& r) {
    PimList l;
    uint32_t n = WireGetU32(r);
    for (uint32_t i = 0; i < n && r.ok; i++) {
        PimListEntry e;
        e.oid = WireGetU32(r);
        e.name = WireGetStr16(r);
        e.number = WireGetStr16(r);
        e.email = WireGetStr16(r);
        e.picture_bytes = WireGetU32(r);
        if (r.ok) l.contacts.push_back(e);
    }
    return l;
}

struct PimDelete {
    uint32_t oid = 0; // 0: by name
    std::u16string name;
};

inline void PimPutDelete(WireWriter& w, const PimDelete& d) {
    WirePutU32(w, d.oid);
    WirePutStr16(w, d.name);
}

inline PimDelete PimGetDelete(WireReader& r) {
    PimDelete d;
    d.oid = WireGetU32(r);
    d.name = WireGetStr16(r);
    return d;
}

// The largest picture a contact may carry.
constexpr uint32_t PIM_MAX_PICTURE_BYTES = 8u << 20;
