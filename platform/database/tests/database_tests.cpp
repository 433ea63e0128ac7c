// The call log's volume and database on a real phone: mounting, opening, the order of the
// records, their properties and the buffer the reads grow.
#include "database/database.h"

#include "base/errors.h"
#include "file/files.h"
#include "ipc/link.h"
#include "kernel/handle.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The defaults are values the expected records never use: flags of -1 show that the property was
// missing, where 0 is a real value, a missed call.
struct Record {
    ULONGLONG start = 0;
    LONG flags = -1;
    std::u16string number, name;
    // Tells a record without a name property from one whose name is empty text; both would leave
    // name empty.
    bool has_name = false;
};

// One phone serves the whole suite and its calls are placed once, before the first test. The tests
// only read the log, so they can run in any order.
struct CallLogDb : ::testing::Test {
    static ScopedTestPhone* phone;
    static void SetUpTestSuite() {
        phone = new ScopedTestPhone();
        ASSERT_TRUE(phone->ok && WaitFor([] { return LinkAvailable(); }));
        // ASSERT_EQ leaves only the lambda, so a failed command is recorded as a failure but the
        // commands after it still run.
        auto ctl = [](std::vector<std::string> a) { ASSERT_EQ(TestPhoneCtl(phone->phone, a), 0); };
        // With the clock frozen, the advances between the calls are what sets their start times
        // apart; the newest-first test needs each start strictly later than the one before.
        ctl({"clock", "freeze"});
        // Oldest first: missed, outgoing connected, answered (connected), missed with a name.
        ctl({"call", "incoming", "+15550001"});
        ctl({"call", "hangup"});
        ctl({"clock", "advance", "60000"});
        ctl({"call", "dial", "+15550002", "--outcome", "connect", "--after", "0"});
        ctl({"clock", "advance", "1000"});
        ctl({"call", "hangup"});
        ctl({"clock", "advance", "60000"});
        ctl({"call", "incoming", "+15550003"});
        ctl({"call", "answer"});
        ctl({"call", "hangup"});
        ctl({"clock", "advance", "60000"});
        ctl({"call", "incoming", "+15550004", "--name", "Ann"});
        ctl({"call", "hangup"});
    }
    static void TearDownTestSuite() {
        delete phone;
        phone = nullptr;
    }
};
ScopedTestPhone* CallLogDb::phone = nullptr;

// Opens the log sorted by start time: CEDB_SORT_DESCENDING in sort_flags gives the newest call
// first, 0 the oldest.
HANDLE OpenLog(CEGUID& volume, DWORD sort_flags, bool sorted = true) {
    SORTORDERSPECEX sort{};
    sort.wVersion = SORTORDERSPECEX_VERSION;
    sort.wNumProps = sorted ? 1 : 0;
    sort.rgPropID[0] = CALLLOG_PROP_START;
    sort.rgdwFlags[0] = sort_flags;
    CEOID oid = 0;
    return CeOpenDatabaseEx2(&volume, &oid, u"clog.db", &sort, 0, nullptr);
}

// Reads from the current position to the end. The buffer starts null with size 0,
// CEDB_ALLOWREALLOC lets the read allocate and grow it, and the same buffer serves every record.
std::vector<Record> ReadAll(HANDLE db) {
    std::vector<Record> out;
    LPBYTE buffer = nullptr;
    DWORD bytes = 0;
    WORD count = 0;
    // The null property list asks for all the properties a record has, so count is set anew by
    // each read and may differ between records.
    while (CeReadRecordPropsEx(db, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &bytes, 0)) {
        Record r;
        // Taken again for each record, because growing the buffer may have moved it.
        const CEPROPVAL* v = (const CEPROPVAL*)buffer;
        for (WORD i = 0; i < count; i++) {
            switch (v[i].propid) {
            case CALLLOG_PROP_START:
                // The cast comes before the shift because shifting a 32-bit value by 32 is
                // undefined. A high part of 1 and a low part of 5 give 4294967301.
                r.start = (ULONGLONG)v[i].val.filetime.dwHighDateTime << 32 |
                          v[i].val.filetime.dwLowDateTime;
                break;
            case CALLLOG_PROP_FLAGS:
                r.flags = v[i].val.lVal;
                break;
            case CALLLOG_PROP_NUMBER:
                // The text lies in the buffer that the next read refills, so it is copied into the
                // record here.
                r.number = v[i].val.lpwstr;
                break;
            case CALLLOG_PROP_NAME:
                r.name = v[i].val.lpwstr;
                r.has_name = true;
                break;
            }
        }
        out.push_back(r);
    }
    // A failed read also returns 0 and ends the loop; only the error code shows that the end was
    // reached. It is checked before LocalFree, which could change it.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_ITEMS);
    LocalFree(buffer);
    return out;
}

TEST_F(CallLogDb, OnlyThePhonesVolumeAndDatabaseOpen) {
    CEGUID volume{};
    EXPECT_FALSE(CeMountDBVolEx(&volume, u"other.vol", nullptr, OPEN_EXISTING));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CeMountDBVolEx(&volume, u"pim.vol", nullptr, OPEN_ALWAYS)); // never created
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    // An identity that no mount handed out, so the open must fail on the volume before the
    // database name matters.
    CEGUID stale{1, 2, 3, 4};
    EXPECT_EQ(OpenLog(stale, CEDB_SORT_DESCENDING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    ASSERT_TRUE(CeMountDBVolEx(&volume, u"pim.vol", nullptr, OPEN_EXISTING));
    CEGUID again{};
    // The name is matched without regard to case and with a leading backslash, and a second mount
    // gives the same identity.
    ASSERT_TRUE(CeMountDBVolEx(&again, u"\\PIM.VOL", nullptr, OPEN_EXISTING));
    EXPECT_EQ(again.Data1, volume.Data1);
    EXPECT_EQ(again.Data2, volume.Data2); // the same volume's identity
    CEOID oid = 0;
    EXPECT_EQ(CeOpenDatabaseEx2(&volume, &oid, u"other.db", nullptr, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(CallLogDb, RecordsComeNewestFirstWithTheirProperties) {
    CEGUID volume{};
    ASSERT_TRUE(CeMountDBVolEx(&volume, u"pim.vol", nullptr, OPEN_EXISTING));
    // Opens are counted against this starting value, so the test does not depend on the count
    // being zero.
    const int open_before = DatabaseOpenCount();
    HANDLE db = OpenLog(volume, CEDB_SORT_DESCENDING);
    ASSERT_NE(db, INVALID_HANDLE_VALUE);
    EXPECT_EQ(DatabaseOpenCount(), open_before + 1);
    std::vector<Record> r = ReadAll(db);
    ASSERT_EQ(r.size(), 4u);
    struct Want {
        const char16_t* number;
        LONG flags;
        const char16_t* name;
    } want[] = {
        {u"+15550004", 0, u"Ann"},  // missed: neither bit
        {u"+15550003", 2, nullptr}, // answered: connected
        {u"+15550002", 3, nullptr}, // outgoing and connected
        {u"+15550001", 0, nullptr},
    };
    for (size_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].number, want[i].number);
        EXPECT_EQ(r[i].flags, want[i].flags);
        // A null name in the table means that the property must be absent, not merely empty.
        EXPECT_EQ(r[i].has_name, want[i].name != nullptr);
        // Comparing a string with a null pointer is undefined, so the text is compared only where
        // one is expected.
        if (want[i].name) {
            EXPECT_EQ(r[i].name, want[i].name);
        }
        // The first record has no newer neighbour to compare with.
        if (i > 0) {
            EXPECT_GT(r[i - 1].start, r[i].start);
        }
    }
    EXPECT_TRUE(CloseHandle(db));
    EXPECT_EQ(DatabaseOpenCount(), open_before);
    // The first close ended the handle, so a second one must fail.
    EXPECT_FALSE(CloseHandle(db));

    db = OpenLog(volume, 0); // ascending
    ASSERT_NE(db, INVALID_HANDLE_VALUE);
    std::vector<Record> up = ReadAll(db);
    ASSERT_EQ(up.size(), 4u);
    EXPECT_EQ(up.front().number, u"+15550001");
    CloseHandle(db);
}

TEST_F(CallLogDb, AFixedBufferTooSmallIsReportedAndAskedPropertiesKeepTheirOrder) {
    CEGUID volume{};
    ASSERT_TRUE(CeMountDBVolEx(&volume, u"pim.vol", nullptr, OPEN_EXISTING));
    HANDLE db = OpenLog(volume, CEDB_SORT_DESCENDING);
    ASSERT_NE(db, INVALID_HANDLE_VALUE);
    // Eight bytes cannot hold three CEPROPVAL entries, so the first read has to fail.
    BYTE small[8];
    LPBYTE buffer = small;
    DWORD bytes = sizeof small;
    CEPROPID ids[] = {CALLLOG_PROP_LABEL, CALLLOG_PROP_NAME, CALLLOG_PROP_START};
    WORD count = 3;
    EXPECT_EQ(CeReadRecordPropsEx(db, 0, &count, ids, &buffer, &bytes, 0), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // Without CEDB_ALLOWREALLOC the caller's buffer must stay in place, not be replaced by a
    // larger one.
    EXPECT_EQ(buffer, small);
    // Strictly more than the three entries, since the texts follow them: "Ann" with its terminator
    // takes 8 bytes.
    EXPECT_GT(bytes, 3 * sizeof(CEPROPVAL));

    // Sized by what the failed read wrote back to bytes, which must be enough for the second try.
    std::vector<BYTE> fitting(bytes);
    buffer = fitting.data();
    // The failed read must not have moved the position: this one still has to return the newest
    // record, the one named "Ann".
    ASSERT_NE(CeReadRecordPropsEx(db, 0, &count, ids, &buffer, &bytes, 0), 0u);
    const CEPROPVAL* v = (const CEPROPVAL*)buffer;
    ASSERT_EQ(count, 3);
    // The entries come in the order of ids, and a missing property keeps its place, so index 1 is
    // the name and index 2 the start.
    EXPECT_EQ(v[0].propid, CALLLOG_PROP_LABEL);
    EXPECT_TRUE(v[0].wFlags & CEDB_PROPNOTFOUND); // no label for a number of no contact
    EXPECT_EQ(std::u16string(v[1].val.lpwstr), u"Ann");
    EXPECT_FALSE(v[2].wFlags & CEDB_PROPNOTFOUND);
    CloseHandle(db);
}

} // namespace
