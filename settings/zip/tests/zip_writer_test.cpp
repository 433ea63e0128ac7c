// The writer's header fields, read back byte by byte, and its failures.
#include "file/files.h"
#include "kernel/handle.h"
#include "zip_internal.h"
#include "zip_test_support.h"

#include <algorithm>
#include <filesystem>

namespace {

class ZipWriterTest : public ZipTest {
  protected:
    // Packs each (archive name, phone source) pair; the archive's bytes.
    std::string Pack(std::vector<std::pair<std::u16string, std::u16string>> files) {
        ZipHandle* w = ZipWriterCreateFile(u"\\out.zip", nullptr);
        EXPECT_NE(w, nullptr);
        for (const auto& f : files)
            EXPECT_EQ(ZipWriterAddFile(w, f.first.c_str(), f.second.c_str()), ZipSuccess);
        EXPECT_EQ(ZipWriterClose(w), ZipSuccess);
        return phone.Read("out.zip");
    }
    ParsedEntry PackOne(const std::u16string& name, const std::string& data) {
        phone.Put("src", data);
        ParsedZip z = ParseZip(Pack({{name, u"\\src"}}));
        EXPECT_TRUE(z.ok);
        EXPECT_EQ(z.entries.size(), 1u);
        // An archive without entries gives a blank entry, so the caller's checks fail instead of
        // reading past the vector.
        return z.entries.empty() ? ParsedEntry{} : z.entries[0];
    }
    // Read from the host while the writer is still open, which lets a test see whether a refused
    // or failed add left bytes behind.
    uintmax_t ArchiveSize() { return std::filesystem::file_size(Host("out.zip")); }
};

// The backslash in the given name must come out as a slash. Flags of 2 mark maximum deflate
// compression and leave bit 3 clear, so the local header itself must hold the final CRC and sizes,
// the same as the central one.
TEST_F(ZipWriterTest, DeflatedEntryHeaders) {
    ParsedEntry e = PackOne(u"gfx\\topbar.png", std::string(5000, 'a'));
    EXPECT_EQ(e.name, "gfx/topbar.png");
    EXPECT_EQ(e.method, 8);
    EXPECT_EQ(e.localMethod, 8);
    EXPECT_EQ(e.flags, 2);
    EXPECT_EQ(e.localFlags, 2);
    EXPECT_EQ(e.versionMadeBy, 0x0B17);
    EXPECT_EQ(e.versionNeeded, 20);
    // Four bytes of field header, one of flags and three 4-byte times make 17; the central copy
    // has one time, which makes 9.
    EXPECT_EQ(e.localExtra.size(), 17u);
    EXPECT_EQ(e.centralExtra.size(), 9u);
    EXPECT_EQ(e.uncompressedSize, 5000u);
    EXPECT_LT(e.compressedSize, 100u);
    EXPECT_EQ(e.localCrc, e.crc);
    EXPECT_EQ(e.localCompressed, e.compressedSize);
    EXPECT_EQ(e.localUncompressed, e.uncompressedSize);
    EXPECT_EQ(e.localHeaderOffset, 0u);
}

// The extension decides the method whatever its case, and a stored entry has equal sizes and no
// deflate flags.
TEST_F(ZipWriterTest, PackedFormatsAreStored) {
    for (const char16_t* name : {u"x.ZIP", u"y.tgz", u"dir.gz/z.Z"}) {
        ParsedEntry e = PackOne(name, std::string(3000, 'b'));
        EXPECT_EQ(e.method, 0);
        EXPECT_EQ(e.flags, 0);
        EXPECT_EQ(e.compressedSize, 3000u);
        EXPECT_EQ(e.uncompressedSize, 3000u);
    }
    // The last "." of the whole name counts.
    EXPECT_EQ(PackOne(u"a.zip/b", "b").method, 8);
}

TEST_F(ZipWriterTest, ExternalAttributes) {
    // Builds a file that starts with "MZ" and has a little-endian header offset at byte 60. Files
    // below 64 bytes have no room for the offset and go without it, and the signature is written
    // only if it fits.
    auto pe = [](size_t size, uint32_t offset, const std::string& sig) {
        std::string s(size, '\0');
        s[0] = 'M', s[1] = 'Z';
        if (size >= 64)
            for (int i = 0; i < 4; ++i)
                s[60 + i] = char(offset >> (8 * i));
        if (offset + sig.size() <= size) s.replace(offset, sig.size(), sig);
        return s;
    };
    // The upper half of external is a Unix mode and the low byte holds the DOS attributes. 0x8180
    // is a regular file with mode 0600, 0x8100 has 0400 for read-only, and 0x81C0 has 0700 for a
    // recognised executable. With the offset at 198, two signature bytes still fit in 200, but
    // four would run to 202, so that file must not count as executable.
    struct {
        const char* what;
        std::string data;
        DWORD attributes;
        uint32_t external;
    } cases[] = {
        {"writable", "text", FILE_ATTRIBUTE_ARCHIVE, 0x81800020},
        {"read-only", "text", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 0x81000021},
        {"PE", pe(200, 128, std::string("PE\0\0", 4)), FILE_ATTRIBUTE_ARCHIVE, 0x81C00020},
        {"NE", pe(200, 128, std::string("NE\0\0", 4)), FILE_ATTRIBUTE_ARCHIVE, 0x81C00020},
        {"MZ of 41 bytes", pe(41, 0, ""), FILE_ATTRIBUTE_ARCHIVE, 0x81800020},
        {"MZ of 63 bytes", pe(63, 0, ""), FILE_ATTRIBUTE_ARCHIVE, 0x81800020},
        {"offset past the end", pe(200, 198, "PE"), FILE_ATTRIBUTE_ARCHIVE, 0x81800020},
        {"unknown signature", pe(200, 128, "XX"), FILE_ATTRIBUTE_ARCHIVE, 0x81800020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        phone.Put("src", c.data);
        ASSERT_TRUE(SetFileAttributesW(u"\\src", c.attributes));
        ParsedZip z = ParseZip(Pack({{u"f", u"\\src"}}));
        ASSERT_EQ(z.entries.size(), 1u);
        EXPECT_EQ(z.entries[0].externalAttributes, c.external);
        // Clears read-only so the next case can write src again.
        SetFileAttributesW(u"\\src", 0);
    }
}

// 0x3C39 and 0x7BC8 unpack to 2010-01-25 15:30:16, local time on an even second. DOS dates run
// from 1980 to 2107, so 1975 becomes 1980-01-01 00:00:00, and the late time becomes 2107-12-31
// 23:59:58.
TEST_F(ZipWriterTest, TimesInDosAndExtendedFields) {
    struct {
        const char* what;
        int64_t write;
        uint16_t date, time;
    } cases[] = {
        {"2010-01-25 14:30:17 UTC, shown at +60", 1264429817, 0x3C39, 0x7BC8},
        {"1975", 170000000, 0x0021, 0x0000},
        {"after 2107", 4354819200ll, 0xFF9F, 0xBF7D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        phone.Put("src", "data");
        SetWriteTime("src", c.write);
        ParsedZip z = ParseZip(Pack({{u"f", u"\\src"}}));
        ASSERT_EQ(z.entries.size(), 1u);
        const ParsedEntry& e = z.entries[0];
        EXPECT_EQ(e.dosDate, c.date);
        EXPECT_EQ(e.dosTime, c.time);
        EXPECT_EQ(e.localDosDate, c.date);
        EXPECT_EQ(e.localDosTime, c.time);
        // "UT" holds signed 32-bit seconds: later times are clamped.
        int64_t ut = std::min<int64_t>(c.write, INT32_MAX);
        // The size 0x0D is 13: one flag byte and three times of four bytes. Flags of 7 announce
        // modification, access and creation time, which follow at offsets 5, 9 and 13.
        EXPECT_EQ(e.localExtra.substr(0, 5), std::string("UT\x0D\x00\x07", 5));
        EXPECT_EQ(int64_t(int32_t(Le32(e.localExtra, 5))), ut);
        EXPECT_EQ(int64_t(int32_t(Le32(e.localExtra, 9))), ut); // access, set alike
        // The test doesn't set a creation time, so the expected value is asked from the layer
        // itself.
        HANDLE f =
            CreateFileW(u"\\src", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
        FILETIME created{};
        GetFileTime(f, &created, nullptr, nullptr);
        CloseHandle(f);
        EXPECT_EQ(int64_t(int32_t(Le32(e.localExtra, 13))),
                  std::clamp<int64_t>(UnixOf(created), INT32_MIN, INT32_MAX));
        // The central field keeps flags of 7 although its 5 bytes have room for the modification
        // time alone.
        EXPECT_EQ(e.centralExtra.substr(0, 5), std::string("UT\x05\x00\x07", 5));
        EXPECT_EQ(int64_t(int32_t(Le32(e.centralExtra, 5))), ut);
    }
}

TEST_F(ZipWriterTest, TextBitEmptyFileAndEndRecord) {
    phone.Put("text", "Hello, this is plain text.\nSecond line of it.\n");
    phone.Put("bin", std::string("\x00\x01\x02\xFF\x00\x07\x08", 7));
    phone.Put("empty", "");
    ParsedZip z = ParseZip(Pack({{u"t.txt", u"\\text"}, {u"b.bin", u"\\bin"}, {u"e", u"\\empty"}}));
    ASSERT_EQ(z.entries.size(), 3u);
    EXPECT_EQ(z.entries[0].internalAttributes, 1);
    EXPECT_EQ(z.entries[1].internalAttributes, 0);
    EXPECT_EQ(z.entries[2].crc, 0u);
    EXPECT_EQ(z.entries[2].uncompressedSize, 0u);
    EXPECT_EQ(z.endEntries, 3);
    EXPECT_EQ(z.endEntriesTotal, 3);
    // Each central header is 46 fixed bytes plus its name and 9 bytes of extra field: 138 + 11 +
    // 27 = 176.
    EXPECT_EQ(z.centralSize, 3u * 46 + 5 + 5 + 1 + 3 * 9);
}

// A bad name must be refused before anything reaches the file, so the size is compared after every
// try. A refusal doesn't end the archive: the 259-character name, one below the refused 260, is
// still added, and just the two good entries are found.
TEST_F(ZipWriterTest, RefusedNamesWriteNothing) {
    phone.Put("src", "data");
    ZipHandle* w = ZipWriterCreateFile(u"\\out.zip", nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ZipWriterAddFile(w, u"first", u"\\src"), ZipSuccess);
    uintmax_t size = ArchiveSize();
    for (const std::u16string& name :
         {std::u16string(), std::u16string(260, u'n'), std::u16string(u"../x"),
          std::u16string(u"/x"), std::u16string(u"a//b"), std::u16string(u"C:x"),
          std::u16string(u"a*b"), std::u16string(u"x."), std::u16string(u"é.png"),
          std::u16string(u"dir/"), std::u16string(u"a /b")}) {
        SCOPED_TRACE(N(name.c_str()));
        EXPECT_EQ(ZipWriterAddFile(w, name.c_str(), u"\\src"), ZipBadArguments);
        EXPECT_EQ(ArchiveSize(), size);
    }
    EXPECT_EQ(ZipWriterAddFile(w, std::u16string(259, u'n').c_str(), u"\\src"), ZipSuccess);
    EXPECT_EQ(ZipWriterClose(w), ZipSuccess);
    EXPECT_EQ(ParseZip(phone.Read("out.zip")).entries.size(), 2u);
}

// The source is opened before a header is written, so the archive is still empty after the failure
// and the next add starts at its beginning.
TEST_F(ZipWriterTest, MissingSourceLeavesLaterAddsAlone) {
    phone.Put("src", "data");
    ZipHandle* w = ZipWriterCreateFile(u"\\out.zip", nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ZipWriterAddFile(w, u"gone", u"\\missing"), ZipCannotOpen);
    EXPECT_EQ(ArchiveSize(), 0u);
    EXPECT_EQ(ZipWriterAddFile(w, u"here", u"\\src"), ZipSuccess);
    EXPECT_EQ(ZipWriterClose(w), ZipSuccess);
    ParsedZip z = ParseZip(phone.Read("out.zip"));
    ASSERT_EQ(z.entries.size(), 1u);
    EXPECT_EQ(z.entries[0].name, "here");
}

int g_readsLeft = 0;
BOOL FailingRead(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, void*) {
    // The counter is the number of reads that still succeed. Starting from 2, two reads pass and
    // the third fails; the counter is then -1, so later reads would pass again.
    if (g_readsLeft-- == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ReadFile(file, buffer, size, got, nullptr);
}

// The read fails in the middle of an entry, once while deflating and once while storing. The
// writer has to cut the archive back to its earlier size and forget the entry, and unzip then
// confirms that the next entry joined on properly.
TEST_F(ZipWriterTest, FailedReadIsRolledBack) {
    phone.Put("src", std::string(100000, 'r'));
    phone.Put("small", "small");
    for (const char16_t* name : {u"deflated.bin", u"stored.zip"}) {
        SCOPED_TRACE(N(name));
        ZipHandle* w = ZipWriterCreateFile(u"\\out.zip", nullptr);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(ZipWriterAddFile(w, u"before", u"\\small"), ZipSuccess);
        uintmax_t size = ArchiveSize();
        g_readsLeft = 2;
        // Set after the first add so that the failure strikes this entry alone.
        g_zipWriterRead = FailingRead;
        EXPECT_EQ(ZipWriterAddFile(w, name, u"\\src"), ZipReadFailed);
        // The hook is global, so it is put back before the next add; otherwise it would also reach
        // later tests.
        g_zipWriterRead = [](HANDLE f, LPVOID b, DWORD s, LPDWORD g, void*) {
            return ReadFile(f, b, s, g, nullptr);
        };
        EXPECT_EQ(ArchiveSize(), size);
        EXPECT_EQ(ZipWriterAddFile(w, u"after", u"\\small"), ZipSuccess);
        EXPECT_EQ(ZipWriterClose(w), ZipSuccess);
        std::string out;
        EXPECT_EQ(RunCommand("/usr/bin/unzip -t " + Host("out.zip"), &out), 0) << out;
        EXPECT_NE(out.find("No errors detected"), std::string::npos);
        ParsedZip z = ParseZip(phone.Read("out.zip"));
        ASSERT_EQ(z.entries.size(), 2u);
        EXPECT_EQ(z.entries[1].name, "after");
    }
}

// /dev/full can be opened but refuses every write, so creation succeeds and the first add fails.
// Unlike a missing source, a write error stays: later adds report ZipPreviousError, and the close
// returns the original error.
TEST_F(ZipWriterTest, FullDisk) {
    phone.Put("src", "data");
    std::filesystem::create_symlink("/dev/full", Host("full.zip"));
    ZipHandle* w = ZipWriterCreateFile(u"\\full.zip", nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ZipWriterAddFile(w, u"a", u"\\src"), ZipWriteFailed);
    EXPECT_EQ(ZipWriterAddFile(w, u"b", u"\\src"), ZipPreviousError);
    EXPECT_EQ(ZipWriterClose(w), ZipWriteFailed);
    char text[80];
    // ZipLastResult asks for the text of the last stored result, here the write failure from the
    // close.
    ZipResultText(ZipLastResult, text, 80);
    EXPECT_EQ(std::string(text), "Error writing to file");
}

// A password is refused before the file is created, so nothing is left on disk. Creation returns
// just a null handle, and the reason has to be read from g_zipWriterLastResult.
TEST_F(ZipWriterTest, CreateFailures) {
    EXPECT_EQ(ZipWriterCreateFile(u"\\out.zip", "secret"), nullptr);
    EXPECT_EQ(g_zipWriterLastResult.load(), ZipBadArguments);
    EXPECT_FALSE(phone.Exists("out.zip"));
    EXPECT_EQ(ZipWriterCreateFile(u"\\no\\such\\folder.zip", nullptr), nullptr);
    EXPECT_EQ(g_zipWriterLastResult.load(), ZipCannotOpen);
    EXPECT_EQ(ZipWriterAddFile(nullptr, u"a", u"\\a"), ZipBadArguments);
    EXPECT_EQ(ZipWriterClose(nullptr), ZipBadArguments);
}

} // namespace

namespace {

TEST_F(ZipWriterTest, SizeAndCountBounds) {
    phone.Put("small", "s");
    // One byte more than 16 MiB, 16777217 in all.
    phone.Put("huge", std::string((16u << 20) + 1, 'h'));
    ZipHandle* w = ZipWriterCreateFile(u"\\out.zip", nullptr);
    ASSERT_NE(w, nullptr);
    // A source the reader would refuse is left out; later adds go on.
    EXPECT_EQ(ZipWriterAddFile(w, u"huge", u"\\huge"), ZipCannotOpen);
    EXPECT_EQ(ArchiveSize(), 0u);
    for (int i = 0; i < 4096; ++i) {
        std::u16string name = u"e" + W(std::to_string(i));
        ASSERT_EQ(ZipWriterAddFile(w, name.c_str(), u"\\small"), ZipSuccess) << i;
    }
    // The 4097th entry is refused without harm to the archive, which still closes and opens with
    // 4096.
    EXPECT_EQ(ZipWriterAddFile(w, u"one more", u"\\small"), ZipBadArguments);
    EXPECT_EQ(ZipWriterClose(w), ZipSuccess);
    ZipHandle* r = ZipReaderOpenFile(u"\\out.zip", nullptr);
    ASSERT_NE(r, nullptr);
    ZipEntryInfo info;
    ZipReaderGetEntry(r, -1, &info);
    EXPECT_EQ(info.index, 4096);
    ZipReaderClose(r);
}

} // namespace
