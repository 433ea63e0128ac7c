// A database named by its phone path: found without regard to case, a missing one not
// made, nothing outside the phone's file system reached.
#include "sqlite/sqlite_phone.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The database is made through its host path and then opened by a phone path in other letter case,
// so reading 7 back proves that both names reach the same file.
TEST(SqlitePhone, OpensByPhonePathAndNeverCreatesByAccident) {
    ScopedTestPhone phone;
    ASSERT_TRUE(phone.ok);
    std::string dir = phone.phone.folder + "/fs/Application Data/HTC/databases";
    std::filesystem::create_directories(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/forecast_cache.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(7);", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    db = nullptr;
    ASSERT_EQ(SqliteOpenPhoneFile(u"\\application data\\HTC\\DATABASES\\Forecast_Cache.db",
                                  SQLITE_OPEN_READONLY, &db),
              SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT x FROM t", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 7);
    sqlite3_finalize(s);
    // The write must fail, which shows that the caller's flags reach SQLite.
    EXPECT_NE(sqlite3_exec(db, "INSERT INTO t VALUES(8)", nullptr, nullptr, nullptr), SQLITE_OK)
        << "read-only";
    sqlite3_close(db);

    // In turn: a file that is missing, a path that climbs out of the phone's file system, and a
    // folder, which exists but is no regular file.
    struct Case {
        const char16_t* path;
    } refused[] = {
        {u"\\Windows\\2330fc3c_manila"}, {u"\\..\\..\\etc\\passwd"}, {u"\\Application Data"}};
    for (const Case& c : refused) {
        // A pointer that is not null, so that the check below proves the call itself cleared it.
        db = reinterpret_cast<sqlite3*>(1);
        EXPECT_EQ(SqliteOpenPhoneFile(c.path, SQLITE_OPEN_READONLY, &db), SQLITE_CANTOPEN);
        EXPECT_EQ(db, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(phone.phone.folder + "/fs/Windows/2330fc3c_manila"))
        << "a missing file is not made";
}

} // namespace
