// Writer to reader: every file comes back with its name, bytes, write time and attributes.
#include "file/files.h"
#include "zip_test_support.h"

#include <random>

namespace {

class ZipRoundTrip : public ZipTest {};

struct Source {
    std::string name;
    std::string data;
    DWORD attributes;
    int64_t write;
};

// The fixed seed gives the same 300000 bytes on every run. exact.bin and over.bin sit on either
// side of the 16384-byte mark, and inner.zip is a bare 22-byte end record, so the archive holds a
// zip signature inside an entry's own data.
std::vector<Source> RoundTripSet() {
    std::mt19937 g(7);
    std::string random(300000, '\0');
    for (char& c : random)
        c = char(g());
    return {
        {"empty", "", 0x20, 1264429817},
        {"one", "1", 0x21, 1264429818},
        {"exact.bin", std::string(16384, 'e'), 0x20, 1000000001},
        {"over.bin", std::string(16385, 'o'), 0x20, 1500000000},
        {"random.bin", random, 0x20, 1600000003},
        {"readme.txt", "A text file.\r\nWith two lines.\r\n", 0x20, 1264429817},
        {"inner.zip", "PK\x05\x06" + std::string(18, '\0'), 0x20, 1264429817},
        {"gfx/clock/0.png", "\x89PNG\r\n\x1a\n" + std::string(500, 'p'), 0x20, 1264429817},
        {"MiXeD/CaSe.PnG", "case", 0x20, 1264429817},
    };
}

TEST_F(ZipRoundTrip, WriterToReader) {
    std::vector<Source> set = RoundTripSet();
    ZipHandle* w = ZipWriterCreateFile(u"\\rt.zip", nullptr);
    ASSERT_NE(w, nullptr);
    for (const Source& s : set) {
        // The data goes in first and the write time last, since writing the file would replace the
        // time.
        phone.Put("src/" + s.name, s.data);
        std::u16string path = u"\\src\\" + W(s.name);
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), s.attributes));
        SetWriteTime("src/" + s.name, s.write);
        EXPECT_EQ(ZipWriterAddFile(w, W(s.name).c_str(), path.c_str()), ZipSuccess) << s.name;
    }
    ASSERT_EQ(ZipWriterClose(w), ZipSuccess);

    ZipHandle* r = ZipReaderOpenFile(u"\\rt.zip", nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(ZipReaderSetBaseDir(r, u"\\out"), ZipSuccess);
    ZipEntryInfo info;
    // Index -1 asks about the archive as a whole and puts the entry count in info.index. The count
    // is checked before the loop because entry i is compared with set[i].
    ASSERT_EQ(ZipReaderGetEntry(r, -1, &info), ZipSuccess);
    ASSERT_EQ(info.index, int(set.size()));
    for (int i = 0; i < int(set.size()); ++i) {
        const Source& s = set[size_t(i)];
        SCOPED_TRACE(s.name);
        ASSERT_EQ(ZipReaderGetEntry(r, i, &info), ZipSuccess);
        EXPECT_EQ(N(info.name), s.name);
        EXPECT_EQ(info.attributes, s.attributes);
        // DOS times count in steps of two seconds, so an odd second such as 1264429817 matches
        // exactly only if the extended time field carries it.
        EXPECT_EQ(UnixOf(info.modificationTime), s.write);
        EXPECT_EQ(info.uncompressedSize, int32_t(s.data.size()));
        // The entry's name doubles as the output path below the base folder, so gfx/clock/0.png
        // has to land in out/gfx/clock.
        ASSERT_EQ(ZipReaderExtractToFile(r, i, info.name), ZipSuccess);
        EXPECT_EQ(phone.Read("out/" + s.name), s.data);
        EXPECT_EQ(WriteTime("out/" + s.name), s.write);
    }
    ZipReaderClose(r);
}

TEST_F(ZipRoundTrip, EmptyArchive) {
    ZipHandle* w = ZipWriterCreateFile(u"\\e.zip", nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ZipWriterClose(w), ZipSuccess);
    // Without entries the archive is the end record alone: 22 bytes that start with its signature.
    std::string bytes = phone.Read("e.zip");
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(Le32(bytes, 0), 0x06054b50u);
    // minizip finds no end record at the file's first byte: an archive without entries is
    // refused at open, cleanly.
    EXPECT_EQ(ZipReaderOpenFile(u"\\e.zip", nullptr), nullptr);
    EXPECT_EQ(g_zipReaderLastResult.load(), ZipCannotOpen);
}

} // namespace
