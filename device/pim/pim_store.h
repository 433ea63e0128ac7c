// The phone's store of personal information: DIR/pim.db (SQLite), open while the phone
// runs. Contacts keep their tables in it; the calendar and tasks add theirs the same way:
// each area names itself with a schema version, and its script runs once per version.
#pragma once

#include "ipc/wire.h"

#include <cstdint>
#include <sqlite3.h>
#include <string>

// The open store, or none when it could not be opened (the areas then answer that
// nothing is there).
sqlite3* PimDb();

// Runs script (CREATE TABLE ... statements, or the changes from the version before)
// when the store records an older version for area than version. Call from a
// HOOK_START hook of order above 40.
bool PimStoreEnsure(const char* area, int version, const char* script);

// The stores' failure switches (logging on fails while one is on): the logon request's
// answer, and the switch request that sets the flag.
uint32_t PimLogonAnswer(bool failing, WireWriter& out);
uint32_t PimSetSwitch(bool* flag, WireReader& in);

// One prepared statement, finalised when it goes out of scope. s is null on failure.
struct PimQuery {
    sqlite3_stmt* s = nullptr;
    explicit PimQuery(const char* sql);
    ~PimQuery();
    PimQuery(const PimQuery&) = delete;
    PimQuery& operator=(const PimQuery&) = delete;
};

// Column i of the current row as UTF-8 text; empty when NULL.
std::string PimColumnText(sqlite3_stmt* s, int i);
