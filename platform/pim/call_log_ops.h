// The phone's call log as programs read it: one request that hands out every recorded
// call, newest first. The database calls of the call log are built over it.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    OP_PIM_CALLLOG_LIST = OP_RANGE_PIM + 40, // -> PimCallLog
};

// Bits of PimCallRecord::flags.
enum : uint32_t {
    CALLLOG_OUTGOING = 0x1,
    CALLLOG_CONNECTED = 0x2, // a missed call has neither bit
};

// One recorded call. Times are FILETIME ticks of UTC.
struct PimCallRecord {
    uint64_t start = 0, end = 0;
    uint32_t flags = 0;
    std::u16string number, name; // name: the contact's, when the number is one of theirs
    std::u16string label;        // the matched number's short label ("m", "h", "w") or empty
};

struct PimCallLog {
    std::vector<PimCallRecord> records; // newest first
};

// The most records one answer carries; older ones are left out.
constexpr uint32_t PIM_CALLLOG_MAX_RECORDS = 5000;

inline void PimPutCallRecord(WireWriter& w, const PimCallRecord& c) {
    WirePutU64(w, c.start);
    WirePutU64(w, c.end);
    WirePutU32(w, c.flags);
    WirePutStr16(w, c.number);
    WirePutStr16(w, c.name);
    WirePutStr16(w, c.label);
}

inline PimCallRecord PimGetCallRecord(WireReader& r) {
    PimCallRecord c;
    c.start = WireGetU64(r);
    c.end = WireGetU64(r);
    c.flags = WireGetU32(r);
    c.number = WireGetStr16(r);
    c.name = WireGetStr16(r);
    c.label = WireGetStr16(r);
    return c;
}

inline void PimPutCallLog(WireWriter& w, const PimCallLog& log) {
    WirePutU32(w, (uint32_t)log.records.size());
    for (const PimCallRecord& c : log.records)
        PimPutCallRecord(w, c);
}

inline PimCallLog PimGetCallLog(WireReader& r) {
    PimCallLog log;
    uint32_t n = WireGetU32(r);
    if (n > PIM_CALLLOG_MAX_RECORDS) {
        r.ok = false;
        return log;
    }
    for (uint32_t i = 0; i < n && r.ok; i++)
        log.records.push_back(PimGetCallRecord(r));
    return log;
}

// The phone's call log, newest first; false when the phone did not answer.
bool PimReadCallLog(PimCallLog& log);
