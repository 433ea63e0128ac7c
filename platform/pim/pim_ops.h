// The requests of the contact store (and later the calendar and tasks) to the phone.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>
#include <cstring>
#include <string>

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

// The largest picture a contact may carry.
constexpr uint32_t PIM_MAX_PICTURE_BYTES = 8u << 20;
