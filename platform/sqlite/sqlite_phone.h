// Opening a SQLite database named by its phone path: resolved as every file call resolves
// names (case-insensitive, never outside the phone's file system). Everything else is
// SQLite's own API.
#pragma once

#include "base/types.h"

#include <sqlite3.h>

// sqlite3_open_v2 on the host file of phone_path with flags. A missing file is
// SQLITE_CANTOPEN unless flags ask to create it; *db is then null (nothing to close).
int SqliteOpenPhoneFile(LPCWSTR phone_path, int flags, sqlite3** db);
