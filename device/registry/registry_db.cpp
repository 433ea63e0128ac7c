// Opening, checking and closing registry.db. The write-ahead log with synchronous=NORMAL
// makes a commit durable against a killed device (the data is in the log before the
// reply goes out); only a power cut of the host could lose the last commits.
#include "registry/registry_db.h"

#include "core/device.h"
#include "registry/registry_ops.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns the one SQLite connection behind the registry and the statements prepared on it. RegDbOpen
// has TryOpen open and check the file, create the tables in a new one and add the root keys; a
// file found unusable goes to MoveAside, and the open is tried once more. After that, callers get
// statements through RegQuery and put writes between RegDbBegin and RegDbCommit. Close frees the
// cached statements along with the connection, so no RegQuery may be in use across it. Nothing
// here locks these two globals, so calls must come one at a time.
sqlite3* g_db = nullptr;
// Keyed by the address of the text, not by its characters: pass string literals. A buffer filled
// with other SQL at the same address would get the old statement back.
std::map<const char*, sqlite3_stmt*> g_stmts;

// Kept in the file's user_version. Raising it without converting old files makes TryOpen call them
// unusable, and RegDbOpen then moves them aside and starts empty.
constexpr int SCHEMA_VERSION = 1;

// Keys carry their name as first written and their path with every name folded to
// upper case ("HKEY_CURRENT_USER\SOFTWARE\KESTRIN"), which is what lookups match.
// Values keep their name as first written and the folded name. Names are UTF-16LE
// blobs. Ids grow (AUTOINCREMENT), so a handle to a deleted key never names a new one;
// rowids give the order of creation that enumeration follows.
const char* kSchema = R"(
CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER, name BLOB NOT NULL,
                  path BLOB NOT NULL UNIQUE);
CREATE INDEX keys_parent ON keys(parent, id);
CREATE TABLE vals(key INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,
                  type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));
)";

// OPEN_UNUSABLE lets RegDbOpen move the file away; OPEN_FAILED leaves it where it is.
enum OpenResult { OPEN_OK, OPEN_UNUSABLE, OPEN_FAILED };

bool Exec(const char* sql) {
    return sqlite3_exec(g_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Only codes that speak of the file's content count. A locked file or an I/O error must not cost
// the user the registry.
bool Unusable(int rc) {
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT;
}

void Close() {
    for (auto& [sql, s] : g_stmts)
        sqlite3_finalize(s);
    g_stmts.clear();
    if (g_db) sqlite3_close_v2(g_db);
    g_db = nullptr;
}

// A single-row integer or text answer of a pragma; rc gets the failure.
bool PragmaText(const char* sql, std::string* out, int* rc) {
    sqlite3_stmt* s = nullptr;
    *rc = sqlite3_prepare_v2(g_db, sql, -1, &s, nullptr);
    if (*rc != SQLITE_OK) return false;
    *rc = sqlite3_step(s);
    bool ok = *rc == SQLITE_ROW;
    if (ok) {
        // The text belongs to the statement, so it is copied before the finalize. Without a row rc
        // keeps SQLITE_DONE, which TryOpen treats as OPEN_FAILED.
        const unsigned char* t = sqlite3_column_text(s, 0);
        *out = t ? (const char*)t : "";
        *rc = SQLITE_OK;
    }
    sqlite3_finalize(s);
    return ok;
}

bool InsertRoot(uint64_t id, const char* name) {
    std::u16string n(name, name + strlen(name));
    // OR IGNORE lets a root that is already there pass, so this can run at each open. The name
    // serves as the path too, as it is in upper case already.
    RegQuery q("INSERT OR IGNORE INTO keys(id, parent, name, path) VALUES(?1, NULL, ?2, ?2)");
    if (!q.s) return false;
    sqlite3_bind_int64(q.s, 1, (sqlite3_int64)id);
    RegBindText(q.s, 2, n);
    return sqlite3_step(q.s) == SQLITE_DONE;
}

off_t FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// SQLite drops the frames of a write-ahead log that do not check, silently: say so.
void LogDroppedWal(const std::string& path, off_t wal_bytes) {
    std::string page, answer;
    int rc;
    if (!PragmaText("PRAGMA page_size", &page, &rc)) return;
    // A log has a 32-byte header, then frames of 24 bytes plus one page. With 4096-byte pages a
    // frame is 4120 bytes, so a log of 12392 bytes holds 3.
    long long frame = 24 + atoll(page.c_str());
    long long frames = wal_bytes > 32 ? (wal_bytes - 32) / frame : 0;
    sqlite3_stmt* s = nullptr;
    long long valid = -1;
    // Column 1 of the answer is the number of frames SQLite accepts in the log; valid stays -1 if
    // there is no answer.
    if (sqlite3_prepare_v2(g_db, "PRAGMA wal_checkpoint(PASSIVE)", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        valid = sqlite3_column_int64(s, 1);
    sqlite3_finalize(s);
    if (valid < 0 || valid >= frames) return;
    if (valid == 0)
        DeviceLog("registry: %s-wal (%lld bytes) did not check and was dropped", path.c_str(),
                  (long long)wal_bytes);
    else
        DeviceLog("registry: kept %lld of the %lld frames of %s-wal; the rest did not check (or "
                  "was left from before) and was dropped",
                  valid, frames, path.c_str());
}

OpenResult TryOpen(const std::string& path, std::string* why) {
    // Measured before SQLite opens the file, since recovery and checkpoints can change the log.
    off_t wal_bytes = FileSize(path + "-wal");
    int rc =
        sqlite3_open_v2(path.c_str(), &g_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The message is copied into why before Close, because it belongs to the connection.
    auto fail = [&](int code, const std::string& what) {
        *why = what + ": " + (g_db ? sqlite3_errmsg(g_db) : sqlite3_errstr(code));
        Close();
        return Unusable(code) ? OPEN_UNUSABLE : OPEN_FAILED;
    };
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_busy_timeout(g_db, 2000);
    std::string answer;
    if (!PragmaText("PRAGMA journal_mode=WAL", &answer, &rc)) return fail(rc, "journal");
    if (!Exec("PRAGMA synchronous=NORMAL")) return fail(sqlite3_errcode(g_db), "synchronous");
    if (!PragmaText("PRAGMA quick_check", &answer, &rc)) return fail(rc, "check");
    // A damaged file gives a row for each problem found; only the first reaches why.
    if (answer != "ok") {
        *why = "check: " + answer;
        Close();
        return OPEN_UNUSABLE;
    }
    if (wal_bytes > 0) LogDroppedWal(path, wal_bytes);
    std::string version, tables;
    if (!PragmaText("PRAGMA user_version", &version, &rc)) return fail(rc, "version");
    if (!PragmaText("SELECT count(*) FROM sqlite_master", &tables, &rc)) return fail(rc, "schema");
    // Version 0 without tables is a new file. Tables and version are written in one transaction,
    // so a device killed halfway finds an empty file again and repeats this.
    if (version == "0" && tables == "0") {
        std::string create = std::string("BEGIN;") + kSchema +
                             "PRAGMA user_version=" + std::to_string(SCHEMA_VERSION) + ";COMMIT;";
        if (!Exec(create.c_str())) return fail(sqlite3_errcode(g_db), "create");
    } else if (version != std::to_string(SCHEMA_VERSION)) {
        *why = "unknown layout (version " + version + ")";
        Close();
        return OPEN_UNUSABLE;
    }
    // A file of our version whose tables do not fit the statements is not ours.
    sqlite3_stmt* probe = nullptr;
    // Preparing is enough to test the layout: it fails if a table or column is missing, and no row
    // is read.
    rc = sqlite3_prepare_v2(g_db, "SELECT id, parent, name, path FROM keys; ", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(g_db, "SELECT key, name, fold, type, data FROM vals", -1, &probe,
                                nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) {
        *why = std::string("unknown layout: ") + sqlite3_errmsg(g_db);
        Close();
        return OPEN_UNUSABLE;
    }
    if (!InsertRoot(REG_ID_CLASSES_ROOT, "HKEY_CLASSES_ROOT") ||
        !InsertRoot(REG_ID_CURRENT_USER, "HKEY_CURRENT_USER") ||
        !InsertRoot(REG_ID_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"))
        return fail(sqlite3_errcode(g_db), "roots");
    return OPEN_OK;
}

bool Exists(const std::string& path) {
    // lstat, so that a dangling link also counts as a taken name.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Moves the unusable database (and its log) to the first free registry.db.corrupt-N.
std::string MoveAside(const std::string& path) {
    std::string aside;
    for (int n = 1;; n++) {
        aside = path + ".corrupt-" + std::to_string(n);
        // Both names must be free, as rename would replace an earlier saved copy. If only
        // corrupt-1 is taken, corrupt-2 is used.
        if (!Exists(aside) && !Exists(aside + "-wal")) break;
    }
    if (rename(path.c_str(), aside.c_str()) != 0) return "";
    // The old log must not stay beside the new database of the same name. The -shm file is only an
    // index of the log, which SQLite builds again.
    if (Exists(path + "-wal")) rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    unlink((path + "-shm").c_str());
    return aside;
}

} // namespace

RegQuery::RegQuery(const char* sql) {
    // s stays null without a database or when preparing fails, so each user must test it first.
    if (!g_db) return;
    auto it = g_stmts.find(sql);
    if (it != g_stmts.end()) {
        s = it->second;
        return;
    }
    if (sqlite3_prepare_v3(g_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        RegDbFault("prepare");
        s = nullptr;
        return;
    }
    g_stmts[sql] = s;
}

RegQuery::~RegQuery() {
    if (!s) return;
    // The statement goes back to the cache, not away. Two live RegQuery objects with the same
    // literal share one statement, and the first to end resets it under the other.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void RegBindText(sqlite3_stmt* s, int index, std::u16string_view text) {
    RegBindBlob(s, index, text.data(), text.size() * 2);
}

void RegBindBlob(sqlite3_stmt* s, int index, const void* data, size_t size) {
    // sqlite3_bind_blob with a null pointer would bind NULL, which the NOT NULL columns refuse.
    // For other sizes SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go
    // at once.
    if (size == 0)
        sqlite3_bind_zeroblob(s, index, 0);
    else
        sqlite3_bind_blob(s, index, data, (int)size, SQLITE_TRANSIENT);
}

std::u16string RegColumnText(sqlite3_stmt* s, int column) {
    const void* p = sqlite3_column_blob(s, column);
    // Bytes to UTF-16 units; an odd last byte is dropped.
    size_t n = (size_t)sqlite3_column_bytes(s, column) / 2;
    std::u16string t(n, u'\0');
    if (n) memcpy(t.data(), p, n * 2);
    return t;
}

bool RegDbOpen(const std::string& folder) {
    Close();
    std::string path = folder + "/registry.db";
    std::string why;
    OpenResult r = TryOpen(path, &why);
    if (r == OPEN_UNUSABLE) {
        std::string aside = MoveAside(path);
        if (aside.empty()) {
            DeviceLog("registry: %s is not a usable registry (%s) and cannot be moved aside; "
                      "the registry is unavailable",
                      path.c_str(), why.c_str());
            return false;
        }
        DeviceLog("registry: %s is not a usable registry (%s); moved it to %s and started an "
                  "empty registry",
                  path.c_str(), why.c_str(), aside.c_str());
        r = TryOpen(path, &why);
    }
    // A second unusable result ends here too, so the file is moved aside at most once per open.
    if (r != OPEN_OK) {
        DeviceLog("registry: cannot open %s (%s); the registry is unavailable", path.c_str(),
                  why.c_str());
        return false;
    }
    return true;
}

void RegDbClose() {
    Close();
}

bool RegDbIsOpen() {
    return g_db != nullptr;
}

bool RegDbBegin() {
    // IMMEDIATE takes the write lock now, so a busy database shows here and not in the middle of
    // the write.
    if (Exec("BEGIN IMMEDIATE")) return true;
    RegDbFault("begin");
    return false;
}

bool RegDbCommit() {
    if (Exec("COMMIT")) return true;
    // Logged before the rollback, which would replace the error message.
    RegDbFault("commit");
    RegDbRollback();
    return false;
}

void RegDbRollback() {
    // Some errors make SQLite roll back by itself; autocommit is then on again and a ROLLBACK
    // would fail.
    if (g_db && !sqlite3_get_autocommit(g_db)) Exec("ROLLBACK");
}

void RegDbFault(const char* what) {
    DeviceLog("registry: %s failed: %s", what, g_db ? sqlite3_errmsg(g_db) : "no database");
}

int RegDbChanges() {
    // Only INSERT, UPDATE and DELETE set this count, so read it right after the write.
    return g_db ? sqlite3_changes(g_db) : 0;
}
