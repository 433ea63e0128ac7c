// The call log's table in pim.db and the request that hands it out.
#include "phone/call_log.h"

#include "core/device.h"
#include "pim/pim_store.h"
#include "text/utf.h"
#include "time/calendar.h"

#include <ctime>
#include <sstream>

namespace {

// Adds a row when a voice call ends, trims the table to PIM_CALLLOG_MAX_RECORDS, and reads it back
// for programs and for the text listing. Times are kept as FILETIME values and become ISO text
// only in CallLogText. Prepare has to set up the table before the rest can work; if the store
// fails, a new call is dropped with a log line and readers get an empty list.
const char* kSchema = R"(
CREATE TABLE calllog(id INTEGER PRIMARY KEY AUTOINCREMENT, start INTEGER NOT NULL,
                     end INTEGER NOT NULL, flags INTEGER NOT NULL, number TEXT NOT NULL,
                     name TEXT NOT NULL, label TEXT NOT NULL);
CREATE INDEX calllog_start ON calllog(start);
)";

// Shifts the Unix epoch to the FILETIME one and counts in units of 100 ns: 1500 ms after 1970 adds
// 15,000,000 ticks.
uint64_t FileTimeOfUtcMs(int64_t utc_ms) {
    return FILETIME_UNIX_EPOCH + (uint64_t)utc_ms * FILETIME_TICKS_PER_MS;
}

// Ten million ticks make a second and fractions are cut off, so a call 1500 ms after 1970 shows as
// 00:00:01.
std::string Iso(uint64_t filetime) {
    time_t t = (time_t)((int64_t)(filetime - FILETIME_UNIX_EPOCH) / 10000000);
    struct tm tm;
    gmtime_r(&t, &tm);
    char buf[32];
    strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

void Prepare(uint32_t) {
    if (!PimStoreEnsure("calllog", 1, kSchema)) DeviceLog("pim: the call log is not available");
}
DEVICE_HOOK(HOOK_START, 49, Prepare);

uint32_t OpList(DevConn&, WireReader&, WireWriter& out) {
    PimCallLog log;
    log.records = CallLogNewestFirst();
    PimPutCallLog(out, log);
    return LINK_OK;
}
DEVICE_OP(OP_PIM_CALLLOG_LIST, "pim.calllog.list", OpList);

} // namespace

void CallLogAdd(const PhoneCall& call) {
    uint32_t flags = 0;
    if (call.outgoing) flags |= CALLLOG_OUTGOING;
    if (call.connected) flags |= CALLLOG_CONNECTED;
    PimQuery q("INSERT INTO calllog(start, end, flags, number, name, label) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    // The chain stops at the first failure, so the insert runs only with all six values bound and
    // no partial row is written. The end time is taken here, which is why this must be called as
    // the call ends.
    bool ok =
        q.s &&
        sqlite3_bind_int64(q.s, 1, (sqlite3_int64)FileTimeOfUtcMs(call.start_utc_ms)) ==
            SQLITE_OK &&
        sqlite3_bind_int64(q.s, 2, (sqlite3_int64)FileTimeOfUtcMs(DeviceUtcMs())) == SQLITE_OK &&
        sqlite3_bind_int64(q.s, 3, flags) == SQLITE_OK &&
        sqlite3_bind_text(q.s, 4, call.number.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_bind_text(q.s, 5, call.name.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_bind_text(q.s, 6, call.label.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(q.s) == SQLITE_DONE;
    if (!ok) {
        DeviceLog("pim: call %u was not recorded in the call log", call.id);
        return;
    }
    // The log keeps the newest calls that one answer can carry.
    PimQuery trim("DELETE FROM calllog WHERE id NOT IN "
                  "(SELECT id FROM calllog ORDER BY start DESC, id DESC LIMIT ?1)");
    // Uses the same order and limit as CallLogNewestFirst, with the ID deciding between equal
    // starts. If trimming fails, the extra rows stay but the reader's own limit hides them.
    if (trim.s && sqlite3_bind_int64(trim.s, 1, PIM_CALLLOG_MAX_RECORDS) == SQLITE_OK)
        sqlite3_step(trim.s);
}

std::vector<PimCallRecord> CallLogNewestFirst() {
    std::vector<PimCallRecord> out;
    PimQuery q("SELECT start, end, flags, number, name, label FROM calllog "
               "ORDER BY start DESC, id DESC LIMIT ?1");
    if (!q.s || sqlite3_bind_int64(q.s, 1, PIM_CALLLOG_MAX_RECORDS) != SQLITE_OK) return out;
    // An error ends the loop just as the last row does, so the caller gets the records read up to
    // then.
    while (sqlite3_step(q.s) == SQLITE_ROW) {
        PimCallRecord c;
        c.start = (uint64_t)sqlite3_column_int64(q.s, 0);
        c.end = (uint64_t)sqlite3_column_int64(q.s, 1);
        c.flags = (uint32_t)sqlite3_column_int64(q.s, 2);
        c.number = Utf8ToUtf16(PimColumnText(q.s, 3));
        c.name = Utf8ToUtf16(PimColumnText(q.s, 4));
        c.label = Utf8ToUtf16(PimColumnText(q.s, 5));
        out.push_back(std::move(c));
    }
    return out;
}

// Clearing an empty log succeeds too, since a DELETE that matches nothing still ends in
// SQLITE_DONE.
bool CallLogClear() {
    PimQuery q("DELETE FROM calllog");
    return q.s && sqlite3_step(q.s) == SQLITE_DONE;
}

// An empty number or label is written as a dash so that each line keeps its six columns.
std::string CallLogText() {
    std::ostringstream o;
    for (const PimCallRecord& c : CallLogNewestFirst())
        o << Iso(c.start) << " " << Iso(c.end) << " " << c.flags << " "
          << (c.number.empty() ? "-" : Utf16ToUtf8(c.number)) << " \"" << Utf16ToUtf8(c.name)
          << "\" " << (c.label.empty() ? "-" : Utf16ToUtf8(c.label)) << "\n";
    return o.str();
}
