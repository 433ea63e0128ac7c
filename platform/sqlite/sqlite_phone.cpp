/*
 * Turns a phone path into a host path, checks what is there, and only then lets SQLite open it.
 */
#include "sqlite/sqlite_phone.h"

#include "file/path_map.h"

#include <string>
#include <sys/stat.h>

int SqliteOpenPhoneFile(LPCWSTR phone_path, int flags, sqlite3** db) {
    if (!db) return SQLITE_MISUSE;
    *db = nullptr;
    const bool create = (flags & SQLITE_OPEN_CREATE) != 0;
    std::string host;
    if (!phone_path || !PhonePathToHost(phone_path, host, create)) return SQLITE_CANTOPEN;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        if (!create) return SQLITE_CANTOPEN;
    } else if (!S_ISREG(st.st_mode)) {
        return SQLITE_CANTOPEN;
    }
    int rc = sqlite3_open_v2(host.c_str(), db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must be closed.
        sqlite3_close_v2(*db);
        *db = nullptr;
    }
    return rc;
}
