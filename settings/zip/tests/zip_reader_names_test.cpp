// Stored names: what the look-ups report and where extracting under that name writes.
#include "zip_test_support.h"

namespace {

// Follows a stored name through the reader: how it is decoded and cleaned for the look-up, and
// which file or folder appears when that cleaned name is given back for extraction. OneEntry makes
// an archive with a single entry of the name and flags in question. Names fail at two stages: some
// are already corrupt at look-up, while others are reported but refused as a target.
std::string OneEntry(const std::string& name, uint16_t flags = 0) {
    RawArchive a;
    RawEntry e;
    e.name = name;
    e.data = "data";
    e.flags = flags;
    a.entries.push_back(e);
    return BuildZip(a);
}

class ZipNames : public ZipTest {};

TEST_F(ZipNames, StoredNameToGivenNameToFile) {
    // Cleaning drops a drive, leading separators and everything up to the last ".." that a
    // separator follows: "a/../../b" becomes "b". A ".." at the very end has none after it and
    // stays, so "gfx/.." is reported as it is and refused at extraction. The 259-character name is
    // reported whole, but with the base in front the path is too long.
    struct {
        std::string stored;
        std::u16string given;
        ZipResult extract;
        std::set<std::string> tree;
    } cases[] = {
        {"C:\\dir\\..\\x.png", u"x.png", ZipSuccess, {"x.png"}},
        {"/gfx/a.png", u"gfx/a.png", ZipSuccess, {"gfx/", "gfx/a.png"}},
        {"a/../../b", u"b", ZipSuccess, {"b"}},
        {"..\\up.txt", u"up.txt", ZipSuccess, {"up.txt"}},
        {"\\\\srv\\share\\x", u"srv\\share\\x", ZipSuccess, {"srv/", "srv/share/", "srv/share/x"}},
        {"gfx/sub/", u"gfx/sub/", ZipSuccess, {"gfx/", "gfx/sub/"}},
        {"gfx/..", u"gfx/..", ZipCannotOpen, {}},
        {"../..", u"..", ZipCannotOpen, {}},
        {"a\\.. \\b", u"a\\.. \\b", ZipCannotOpen, {}},
        {"a/b:c", u"a/b:c", ZipCannotOpen, {}},
        {"x.", u"x.", ZipCannotOpen, {}},
        {"C:", u"", ZipCannotOpen, {}},
        {std::string(259, 'n'), std::u16string(259, u'n'), ZipCannotOpen, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::filesystem::remove_all(Host("t"));
        ZipHandle* h = OpenBytes(OneEntry(c.stored));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(ZipReaderSetBaseDir(h, u"\\t"), ZipSuccess);
        ZipEntryInfo info;
        ASSERT_EQ(ZipReaderGetEntry(h, 0, &info), ZipSuccess);
        EXPECT_EQ(std::u16string(info.name), c.given);
        EXPECT_EQ(ZipReaderExtractToFile(h, 0, info.name), c.extract);
        // A refused name must leave nothing at all: "a/b:c" may not even create folder "a".
        EXPECT_EQ(Tree("t"), c.tree);
        EXPECT_EQ(ZipReaderClose(h), ZipSuccess);
    }
}

TEST_F(ZipNames, CaseOfAnExistingFolderIsKept) {
    // The folder exists in lower case and the entry asks for "GFX". The file must go into the
    // existing folder, keeping its own upper-case name, and no second folder may appear.
    phone.Put("t/gfx/old.png");
    ZipHandle* h = OpenBytes(OneEntry("GFX/TOPBAR.PNG"));
    ASSERT_NE(h, nullptr);
    ZipReaderSetBaseDir(h, u"\\t\\");
    EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"GFX/TOPBAR.PNG"), ZipSuccess);
    EXPECT_EQ(Tree("t"), (std::set<std::string>{"gfx/", "gfx/old.png", "gfx/TOPBAR.PNG"}));
    EXPECT_EQ(phone.Read("t/gfx/TOPBAR.PNG"), "data");
    ZipReaderClose(h);
}

TEST_F(ZipNames, NamesThatWouldChangeAreCorrupt) {
    // 260 is one more than the longest name that is reported. The length 3 keeps the zero byte
    // inside the string, and the split literal stops the compiler from reading "\x07b" as one
    // escape.
    for (const std::string& stored : {std::string(260, 'n'), std::string("a\0b", 3),
                                      std::string("a\x07"
                                                  "b")}) {
        SCOPED_TRACE(stored.size());
        ZipHandle* h = OpenBytes(OneEntry(stored));
        ASSERT_NE(h, nullptr);
        ZipEntryInfo info;
        EXPECT_EQ(ZipReaderGetEntry(h, 0, &info), ZipCorrupt);
        EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"x"), ZipCorrupt);
        // No base folder is set, so a file written by mistake would appear at the top of the phone
        // folder.
        EXPECT_TRUE(Tree("").count("x") == 0);
        ZipReaderClose(h);
    }
}

TEST_F(ZipNames, Utf8FlagChoosesTheDecoding) {
    // Flag 0x0800 marks the name as UTF-8. Without it the single byte 0xE9 is read as "é"; with it
    // the same byte starts a sequence that the "." after it breaks, so the name is corrupt.
    struct {
        std::string stored;
        uint16_t flags;
        ZipResult result;
    } cases[] = {
        {"caf\xC3\xA9.txt", 0x0800, ZipSuccess},
        {"caf\xE9.txt", 0, ZipSuccess},
        {"caf\xE9.txt", 0x0800, ZipCorrupt}, // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ZipHandle* h = OpenBytes(OneEntry(c.stored, c.flags));
        ASSERT_NE(h, nullptr);
        ZipEntryInfo info;
        EXPECT_EQ(ZipReaderGetEntry(h, 0, &info), c.result);
        if (c.result == ZipSuccess) {
            EXPECT_EQ(std::u16string(info.name), u"café.txt");
        }
        ZipReaderClose(h);
    }
}

TEST_F(ZipNames, BaseFolderLength) {
    ZipHandle* h = OpenBytes(OneEntry("f.txt"));
    ASSERT_NE(h, nullptr);
    // 258 characters is the longest base accepted, and one more is refused. With a separator and
    // "f.txt" the path comes to 264.
    std::u16string ok = u"\\" + std::u16string(257, u'b');
    std::u16string tooLong = ok + u"b";
    EXPECT_EQ(ZipReaderSetBaseDir(h, ok.c_str()), ZipSuccess);
    EXPECT_EQ(ZipReaderSetBaseDir(h, tooLong.c_str()), ZipBadArguments);
    EXPECT_EQ(ZipReaderSetBaseDir(h, u""), ZipBadArguments);
    // The old base stays: its path and the name pass 259 characters.
    EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"f.txt"), ZipCannotOpen);
    ZipReaderClose(h);
}

} // namespace
