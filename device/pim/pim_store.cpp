// Opening and closing pim.db. A store that is no SQLite file or is damaged is moved
// aside (pim.db.broken) and the phone starts with an empty one, as a phone whose store
// was reset would.
#include "pim/pim_store.h"

#include "core/device.h"

#include <cstdio>
#include <string>

namespace {

// Set by TryOpen and null again after Close or a failed open. Other areas reach it through PimDb
// and PimQuery, so both must cope with null.
sqlite3* g_db = nullptr;

// Runs all statements in sql in order and stops at the first that fails; the ones before it stay
// in effect unless the caller opened a transaction. SQLite allocates the message, so it is freed
// here; freeing null does nothing.
bool Exec(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(g_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) DeviceLog("pim: %s", message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Ends with g_db either open, checked and holding the pim_areas table, or closed and null.
bool TryOpen(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &g_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and that handle still has to
        // be closed.
        sqlite3_close_v2(g_db);
        g_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(g_db, 2000);
    // quick_check reads the whole file: a damaged page shows here, not at a later write.
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(g_db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK &&
              sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) &&
              std::string((const char*)sqlite3_column_text(s, 0)) == "ok";
    // The check has given a row but has not run to its end, so it would still be reading when the
    // journal mode is changed below.
    sqlite3_finalize(s);
    ok = ok && Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                    "CREATE TABLE IF NOT EXISTS pim_areas(area TEXT PRIMARY KEY, "
                    "version INTEGER NOT NULL)");
    if (!ok) {
        sqlite3_close_v2(g_db);
        g_db = nullptr;
    }
    return ok;
}

void Open(uint32_t) {
    std::string path = g_device.folder + "/pim.db";
    if (TryOpen(path)) return;
    std::string aside = path + ".broken";
    DeviceLog("pim: %s is unusable; moved to %s, starting empty", path.c_str(), aside.c_str());
    rename(path.c_str(), aside.c_str());
    // These two belong to the store just moved; the new pim.db must not start with the old log
    // beside it.
    remove((path + "-wal").c_str());
    remove((path + "-shm").c_str());
    if (!TryOpen(path)) DeviceLog("pim: cannot create %s", path.c_str());
}

void Close(uint32_t) {
    if (g_db) sqlite3_close_v2(g_db);
    g_db = nullptr;
}

DEVICE_HOOK(HOOK_START, 40, Open);
DEVICE_HOOK(HOOK_STOP, 90, Close);

} // namespace

sqlite3* PimDb() {
    return g_db;
}

// Without an open store nothing is prepared and s stays null, so callers test s before stepping.
PimQuery::PimQuery(const char* sql) {
    if (g_db && sqlite3_prepare_v2(g_db, sql, -1, &s, nullptr) != SQLITE_OK) {
        DeviceLog("pim: %s", sqlite3_errmsg(g_db));
        s = nullptr;
    }
}

PimQuery::~PimQuery() {
    sqlite3_finalize(s);
}

// The script and the version row share a transaction: after a failure neither is kept and the next
// start tries again. An area with no row counts as version 0, so version 1 runs on a new store and
// is skipped from then on.
bool PimStoreEnsure(const char* area, int version, const char* script) {
    if (!g_db) return false;
    int have = 0;
    {
        PimQuery q("SELECT version FROM pim_areas WHERE area = ?1");
        if (!q.s) return false;
        sqlite3_bind_text(q.s, 1, area, -1, SQLITE_STATIC);
        if (sqlite3_step(q.s) == SQLITE_ROW) have = sqlite3_column_int(q.s, 0);
    }
    if (have >= version) return true;
    if (!Exec("BEGIN")) return false;
    bool ok = Exec(script);
    if (ok) {
        PimQuery q("INSERT OR REPLACE INTO pim_areas(area, version) VALUES(?1, ?2)");
        ok = q.s && sqlite3_bind_text(q.s, 1, area, -1, SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_int(q.s, 2, version) == SQLITE_OK && sqlite3_step(q.s) == SQLITE_DONE;
    }
    Exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

uint32_t PimLogonAnswer(bool failing, WireWriter& out) {
    WirePutU32(out, failing ? 0 : 1);
    return LINK_OK;
}

// A malformed request leaves the flag as it was.
uint32_t PimSetSwitch(bool* flag, WireReader& in) {
    uint32_t on = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    *flag = on != 0;
    return LINK_OK;
}

// The text is copied, since SQLite's pointer lasts only until the next step or finalise.
std::string PimColumnText(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? (const char*)t : "";
}
