// The registry's database: DIR/registry.db, opened at the phone's start. Internal to
// the registry area.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

// Opens (or creates) the database in folder. A file that is not a usable registry is
// moved aside to registry.db.corrupt-N and an empty registry started; both are logged.
// False when no registry could be opened (the calls then fail with ERROR_CANTOPEN).
bool RegDbOpen(const std::string& folder);
void RegDbClose();
bool RegDbIsOpen();

// A prepared statement of the given text, kept for reuse; released by the holder.
struct RegQuery {
    sqlite3_stmt* s = nullptr;
    explicit RegQuery(const char* sql);
    ~RegQuery();
    RegQuery(const RegQuery&) = delete;
    RegQuery& operator=(const RegQuery&) = delete;
};

// Text and blobs: an empty one is bound as an empty blob, never as NULL.
void RegBindText(sqlite3_stmt* s, int index, std::u16string_view text);
void RegBindBlob(sqlite3_stmt* s, int index, const void* data, size_t size);
std::u16string RegColumnText(sqlite3_stmt* s, int column);

// One write is one transaction. Commit false: it was rolled back and logged.
bool RegDbBegin();
bool RegDbCommit();
void RegDbRollback();
// Logs the database's last error with what was being done.
void RegDbFault(const char* what);
// Rows changed by the last statement.
int RegDbChanges();
