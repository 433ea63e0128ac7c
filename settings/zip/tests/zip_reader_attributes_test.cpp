// Attributes by host system, and the three times from the DOS fields and the "UT" block.
#include "file/files.h"
#include "zip_test_support.h"

#include <ctime>

namespace {

// Builds one-entry archives whose host system, attribute bits, DOS time fields or extra block
// vary, and checks both what ZipReaderGetEntry reports and what extraction leaves on disk. Entry
// makes the common entry, each test changes the fields it is about, and BuildZip and OpenBytes
// turn it into an open reader. The table tests empty folder "t" before each case, because they
// compare or reuse the same target name.
class ZipAttributes : public ZipTest {};

// The host system is the high byte of versionMadeBy: host 3 gives 0x0314. It decides how the
// external attributes are read.
RawEntry Entry(uint16_t host, uint32_t external) {
    RawEntry e;
    e.name = "f.txt";
    e.data = "data";
    e.versionMadeBy = uint16_t(host << 8 | 20);
    e.externalAttributes = external;
    return e;
}

TEST_F(ZipAttributes, ByHostSystem) {
    // Hosts 0 and 11 pass their low attribute byte through. Host 3 keeps a Unix mode in the upper
    // 16 bits: 0x81A4 is octal 100644 and gives 0x20, 0x8124 is 100444, with no write bit, and
    // adds read-only, and 0x41ED is a folder. Links and pipes are still described but refuse to
    // extract.
    struct {
        uint16_t host;
        uint32_t external;
        DWORD attributes;
        ZipResult extract;
    } cases[] = {
        {0, 0x21, 0x21, ZipSuccess},       {11, 0x27, 0x27, ZipSuccess},
        {3, 0x81A40000, 0x20, ZipSuccess}, {3, 0x81240000, 0x21, ZipSuccess},
        {3, 0x41ED0000, 0x30, ZipSuccess}, {3, 0xA1FF0000, 0x20, ZipCorrupt}, // a link
        {3, 0x11B60000, 0x20, ZipCorrupt},                                    // a pipe
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.external);
        // Tree compares the whole folder, so a file from the case before would fail this one.
        std::filesystem::remove_all(Host("t"));
        RawArchive a;
        a.entries.push_back(Entry(c.host, c.external));
        ZipHandle* h = OpenBytes(BuildZip(a));
        ASSERT_NE(h, nullptr);
        ZipReaderSetBaseDir(h, u"\\t");
        ZipEntryInfo info;
        ASSERT_EQ(ZipReaderGetEntry(h, 0, &info), ZipSuccess);
        EXPECT_EQ(info.attributes, c.attributes);
        EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"f.txt"), c.extract);
        if (c.extract != ZipSuccess) {
            EXPECT_TRUE(Tree("t").empty());
        } else if (c.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            EXPECT_EQ(Tree("t"), std::set<std::string>{"f.txt/"});
        } else {
            // Planted read-only, hidden or system bits would make later replacing fail.
            EXPECT_EQ(GetFileAttributesW(u"\\t\\f.txt"), DWORD(FILE_ATTRIBUTE_ARCHIVE));
        }
        ZipReaderClose(h);
    }
}

// Years count from 1980, so this is 30 in the top seven bits, then month 1 and day 25.
constexpr uint16_t DOS_DATE = (2010 - 1980) << 9 | 1 << 5 | 25;
// The seconds field counts in twos, so 8 stands for 16 seconds.
constexpr uint16_t DOS_TIME = 15 << 11 | 30 << 5 | 8; // 15:30:16 local
// DOS fields hold local time. The expected value is an hour earlier, so the test holds only in a
// zone one hour ahead of UTC in January.
constexpr int64_t DOS_UTC = 1264429816;               // 2010-01-25 14:30:16 UTC
constexpr uint32_t M = 1000000000, A = 1100000000, C = 1200000000;

TEST_F(ZipAttributes, TimesFromDosAndExtendedTimestamp) {
    // The flag bits say which times follow, in the order modification, access, creation, and a
    // time that is absent falls back to the DOS one. Flags 7 with 9 bytes has room for one flag
    // byte and two times, so creation falls back. Times are signed: 0xFFFFFFFF is -1, one second
    // before 1970.
    struct {
        const char* what;
        std::string extra;
        int64_t modification, access, creation;
    } cases[] = {
        {"DOS alone", "", DOS_UTC, DOS_UTC, DOS_UTC},
        {"UT flags 1", UtBlock(1, {M}), M, DOS_UTC, DOS_UTC},
        {"UT flags 7", UtBlock(7, {M, A, C}), M, A, C},
        {"UT flags 7, 9 bytes", UtBlock(7, {M, A}), M, A, DOS_UTC},
        {"UT after another block", std::string("XY\x02\x00zz", 6) + UtBlock(1, {M}), M, DOS_UTC,
         DOS_UTC},
        {"trailing 4-byte block", std::string("UT\x05\x00", 4), DOS_UTC, DOS_UTC, DOS_UTC},
        {"UT before 1970", UtBlock(1, {0xFFFFFFFFu}), -1, DOS_UTC, DOS_UTC},
        // The block's own size bounds its times, even with bytes after it.
        {"UT size 5, more bytes", UtBlock(3, {M, A}, 5), M, DOS_UTC, DOS_UTC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Host("t"));
        RawArchive a;
        RawEntry e = Entry(0, 0x20);
        e.dosDate = DOS_DATE;
        e.dosTime = DOS_TIME;
        // Only the local header gets the block; the central record's extra field stays empty, so
        // the times must come from the local one.
        e.localExtra = c.extra;
        a.entries.push_back(e);
        ZipHandle* h = OpenBytes(BuildZip(a));
        ASSERT_NE(h, nullptr);
        ZipReaderSetBaseDir(h, u"\\t");
        ZipEntryInfo info;
        ASSERT_EQ(ZipReaderGetEntry(h, 0, &info), ZipSuccess);
        EXPECT_EQ(UnixOf(info.modificationTime), c.modification);
        EXPECT_EQ(UnixOf(info.accessTime), c.access);
        EXPECT_EQ(UnixOf(info.creationTime), c.creation);
        ASSERT_EQ(ZipReaderExtractToFile(h, 0, u"f.txt"), ZipSuccess);
        EXPECT_EQ(WriteTime("t/f.txt"), c.modification);
        ZipReaderClose(h);
    }
}

TEST_F(ZipAttributes, InvalidDosDateGivesZeroTimesAndKeepsTheWriteTime) {
    RawArchive a;
    RawEntry e = Entry(0, 0x20);
    // Date 0 has month 0 and day 0, which is no calendar day, and there is no "UT" block to take a
    // time from.
    e.dosDate = 0;
    a.entries.push_back(e);
    ZipHandle* h = OpenBytes(BuildZip(a));
    ASSERT_NE(h, nullptr);
    ZipEntryInfo info;
    ASSERT_EQ(ZipReaderGetEntry(h, 0, &info), ZipSuccess);
    EXPECT_TRUE(info.modificationTime.dwLowDateTime == 0 &&
                info.modificationTime.dwHighDateTime == 0);
    EXPECT_TRUE(info.accessTime.dwLowDateTime == 0 && info.creationTime.dwHighDateTime == 0);
    // With no time to set, the file keeps the moment it was written, which must lie between these
    // two clock readings.
    int64_t before = int64_t(time(nullptr));
    ASSERT_EQ(ZipReaderExtractToFile(h, 0, u"f.txt"), ZipSuccess);
    int64_t after = int64_t(time(nullptr));
    EXPECT_GE(WriteTime("f.txt"), before);
    EXPECT_LE(WriteTime("f.txt"), after);
    ZipReaderClose(h);
}

} // namespace
