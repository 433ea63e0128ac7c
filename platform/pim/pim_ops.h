// The requests of the contact store (and later the calendar and tasks) to the phone.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

enum : uint32_t {
    OP_PIM_CONTACT_FIND = OP_RANGE_PIM,         // PimFind -> PimPair (oid, 0: none; property)
    OP_PIM_CONTACT_PROPERTY = OP_RANGE_PIM + 1, // PimPair (oid, property) -> PimValue
    OP_PIM_CONTACT_ADD = OP_RANGE_PIM + 2,      // PimContact -> PimPair (oid, 0: not stored)
    OP_PIM_CONTACT_LIST = OP_RANGE_PIM + 3,     // -> PimList
    OP_PIM_CONTACT_DELETE = OP_RANGE_PIM + 4,   // PimDelete -> PimPair (contacts deleted)
    // u32 on -> nothing: Logon fails while on
    OP_PIM_FAIL_LOGON = OP_RANGE_PIM + 5,
    // -> u32 allowed
    OP_PIM_LOGON = OP_RANGE_PIM + 6,

    // The calendar and tasks (item ids unique across both).
    OP_PIM_CAL_LIST = OP_RANGE_PIM + 10,      // -> u32 fail after, u32 n, n x PimWireAppointment
    OP_PIM_TASK_LIST = OP_RANGE_PIM + 11,     // -> u32 fail after, u32 n, n x PimWireTask
    OP_PIM_CAL_ADD = OP_RANGE_PIM + 12,       // PimWireAppointment -> u32 oid (0: refused)
    OP_PIM_TASK_ADD = OP_RANGE_PIM + 13,      // PimWireTask -> u32 oid (0: refused)
    OP_PIM_ITEM_DELETE = OP_RANGE_PIM + 14,   // u32 oid -> u32 folder (0: no such item)
    OP_PIM_TASK_COMPLETE = OP_RANGE_PIM + 15, // u32 oid -> u32 done
    OP_PIM_SUBSCRIBE = OP_RANGE_PIM + 16,     // u32 hwnd, u32 folder, u32 on -> u32 error
    OP_PIM_FAIL_AFTER = OP_RANGE_PIM + 17,    // u32 folder, u32 n (0: none) -> nothing
    OP_PIM_REMINDER = OP_RANGE_PIM + 18,      // u32 PimReminderAction, u32 oid -> u32 done
    OP_PIM_REPORT = OP_RANGE_PIM + 19,        // u32 PimReport -> str8 lines
};

enum PimReminderAction : uint32_t { PIM_REMINDER_FIRE = 0, PIM_REMINDER_DISMISS = 1 };
enum PimReport : uint32_t {
    PIM_REPORT_APPOINTMENTS = 0,
    PIM_REPORT_TASKS = 1,
    PIM_REPORT_REMINDERS = 2
};

// Recurrence types (PimWireAppointment::recur); PIM_RECUR_NONE for a single appointment.
enum : int32_t {
    PIM_RECUR_NONE = -1,
    PIM_RECUR_DAILY = 0,
    PIM_RECUR_WEEKLY = 1,
    PIM_RECUR_MONTHLY = 2,
    PIM_RECUR_YEARLY = 5,
};

// Dates are OLE dates of local time.
struct PimWireAppointment {
    uint32_t oid = 0;
    double start = 0, end = 0;
    uint32_t all_day = 0;
    int32_t recur = PIM_RECUR_NONE;
    double pattern_start = 0; // the first occurrence's start
    double until = 0;         // the last day an occurrence may start; 0: none
    std::u16string subject, location;
};

struct PimWireTask {
    uint32_t oid = 0;
    double due = 0; // PIM_NO_DATE when it has none
    uint32_t complete = 0;
    uint32_t importance = 1;
    std::u16string subject;
};

inline void PimPutDate(WireWriter& w, double d) {
    uint64_t bits;
    memcpy(&bits, &d, 8);
    WirePutU64(w, bits);
}

inline double PimGetDate(WireReader& r) {
    uint64_t bits = WireGetU64(r);
    double d;
    memcpy(&d, &bits, 8);
    return d;
}

inline void PimPutAppointment(WireWriter& w, const PimWireAppointment& a) {
    WirePutU32(w, a.oid);
    PimPutDate(w, a.start);
    PimPutDate(w, a.end);
    WirePutU32(w, a.all_day);
    WirePutI32(w, a.recur);
    PimPutDate(w, a.pattern_start);
    PimPutDate(w, a.until);
    WirePutStr16(w, a.subject);
    WirePutStr16(w, a.location);
}

inline PimWireAppointment PimGetAppointment(WireReader& r) {
    PimWireAppointment a;
    a.oid = WireGetU32(r);
    a.start = PimGetDate(r);
    a.end = PimGetDate(r);
    a.all_day = WireGetU32(r);
    a.recur = WireGetI32(r);
    a.pattern_start = PimGetDate(r);
    a.until = PimGetDate(r);
    a.subject = WireGetStr16(r);
    a.location = WireGetStr16(r);
    return a;
}

inline void PimPutTask(WireWriter& w, const PimWireTask& t) {
    WirePutU32(w, t.oid);
    PimPutDate(w, t.due);
    WirePutU32(w, t.complete);
    WirePutU32(w, t.importance);
    WirePutStr16(w, t.subject);
}

inline PimWireTask PimGetTask(WireReader& r) {
    PimWireTask t;
    t.oid = WireGetU32(r);
    t.due = PimGetDate(r);
    t.complete = WireGetU32(r);
    t.importance = WireGetU32(r);
    t.subject = WireGetStr16(r);
    return t;
}

// The longest text an appointment or task keeps, in UTF-16 units.
constexpr size_t PIM_MAX_TEXT = 4096;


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
