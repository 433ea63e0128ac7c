// Look-ups by index and name, handle checks and the result texts.
#include "file/files.h"
#include "zip_test_support.h"

namespace {

// Checks the calls that don't depend on damaged data: look-up by index and by name, what each call
// does with a null or wrong handle, failed opens, folder creation and the result texts. Archive
// supplies the readers, with each entry's data equal to its name, so sizes and contents can be
// told from the name alone. The text tests need no phone folder and stand outside the fixture, but
// the last one sets both global last results.
class ZipLookup : public ZipTest {};

std::string Archive(std::vector<std::string> names) {
    RawArchive a;
    for (const std::string& n : names) {
        RawEntry e;
        e.name = n;
        e.data = n;
        a.entries.push_back(e);
    }
    return BuildZip(a);
}

TEST_F(ZipLookup, CountByIndexMinusOne) {
    std::vector<std::string> names;
    for (int i = 0; i < 45; ++i)
        names.push_back("e" + std::to_string(i));
    ZipHandle* h = OpenBytes(Archive(names));
    ASSERT_NE(h, nullptr);
    ZipEntryInfo info;
    // On a fresh reader, and again after entry 3 was described.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The count comes back in index, with the other checked fields cleared. The second round
        // shows that nothing of entry 3 remains in info, which is reused.
        ASSERT_EQ(ZipReaderGetEntry(h, -1, &info), ZipSuccess);
        EXPECT_EQ(info.index, 45);
        EXPECT_EQ(info.name[0], 0);
        EXPECT_EQ(info.compressedSize, 0);
        EXPECT_EQ(info.uncompressedSize, 0);
        ASSERT_EQ(ZipReaderGetEntry(h, 3, &info), ZipSuccess);
        EXPECT_EQ(std::u16string(info.name), u"e3");
    }
    // With 45 entries the valid indexes are 0 to 44, and -1 is the only negative one with a
    // meaning.
    EXPECT_EQ(ZipReaderGetEntry(h, 45, &info), ZipBadArguments);
    EXPECT_EQ(ZipReaderGetEntry(h, -2, &info), ZipBadArguments);
    // Backwards and forwards again.
    ASSERT_EQ(ZipReaderGetEntry(h, 44, &info), ZipSuccess);
    // Going from 44 back to 1 shows that entries needn't be read in order.
    ASSERT_EQ(ZipReaderGetEntry(h, 1, &info), ZipSuccess);
    EXPECT_EQ(std::u16string(info.name), u"e1");
    // "e1" holds its own name, two bytes.
    EXPECT_EQ(info.uncompressedSize, 2);
    ZipReaderClose(h);
}

TEST_F(ZipLookup, FindByName) {
    // The last two names stand on either side of the longest name a search can find, 255
    // characters.
    ZipHandle* h = OpenBytes(Archive(
        {"a.txt", "theme.reg", "/gfx/a.png", std::string(255, 'k'), std::string(256, 'l')}));
    ASSERT_NE(h, nullptr);
    // Flag 1 ignores case. Names are compared as stored, so "/gfx/a.png" is found only with its
    // leading slash, although extraction works with the name without it. The 256-character name is
    // in the archive and matches exactly, yet gives -1.
    struct {
        std::u16string name;
        DWORD flags;
        int index;
    } cases[] = {
        {u"THEME.REG", 1, 1},
        {u"theme.reg", 0, 1},
        {u"THEME.REG", 0, -1},
        {u"THEME.REG", 0x100, -1}, // only the low byte asks to ignore case
        {u"gfx/a.png", 1, -1},     // raw names, before sanitising
        {u"/gfx/a.png", 1, 2},
        {std::u16string(255, u'K'), 1, 3},
        {std::u16string(256, u'l'), 0, -1}, // never found
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // 99 is no valid answer here, so a search that leaves index unwritten shows up even when
        // nothing is found.
        int index = 99;
        ZipEntryInfo info;
        ZipResult r = ZipReaderFindEntry(h, c.name.c_str(), c.flags, &index, &info);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(info.index, c.index);
        EXPECT_EQ(r, c.index < 0 ? ZipEntryNotFound : ZipSuccess);
        // Both outputs are optional, and leaving them out must not change the result.
        EXPECT_EQ(ZipReaderFindEntry(h, c.name.c_str(), c.flags, nullptr, nullptr), r);
    }
    ZipReaderClose(h);
}

TEST_F(ZipLookup, HandleChecks) {
    ZipEntryInfo info;
    // The fields start out dirty to show that a failed call clears them. A caller who ignores the
    // result then sees an empty entry 0, whereas a failed search writes -1 as its index.
    info.index = 7;
    info.uncompressedSize = 7;
    info.name[0] = u'x';
    EXPECT_EQ(ZipReaderGetEntry(nullptr, 0, &info), ZipBadArguments);
    EXPECT_EQ(info.index, 0);
    EXPECT_EQ(info.name[0], 0);
    EXPECT_EQ(info.uncompressedSize, 0);
    int index = 5;
    EXPECT_EQ(ZipReaderFindEntry(nullptr, u"a", 1, &index, nullptr), ZipBadArguments);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(ZipReaderExtractToFile(nullptr, 0, u"a"), ZipBadArguments);
    EXPECT_EQ(ZipReaderSetBaseDir(nullptr, u"\\t"), ZipBadArguments);
    EXPECT_EQ(ZipReaderClose(nullptr), ZipBadArguments);
    EXPECT_FALSE(IsZipReaderHandle(nullptr));

    ZipHandle* w = ZipWriterCreateFile(u"\\w.zip", nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(IsZipReaderHandle(w));
    // A handle of the other kind is recognised and refused without being closed or altered, which
    // is why the writer can still be closed properly below. The reader gets the same test in the
    // other direction.
    EXPECT_EQ(ZipReaderClose(w), ZipMixedUse);
    EXPECT_EQ(ZipReaderGetEntry(w, -1, &info), ZipMixedUse);
    EXPECT_EQ(ZipWriterClose(w), ZipSuccess); // still whole

    ZipHandle* r = OpenBytes(Archive({"a"}));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(IsZipReaderHandle(r));
    EXPECT_EQ(ZipWriterAddFile(r, u"a", u"\\a.zip"), ZipMixedUse);
    EXPECT_EQ(ZipWriterClose(r), ZipMixedUse);
    EXPECT_EQ(ZipReaderClose(r), ZipSuccess);
}

TEST_F(ZipLookup, OpenFailures) {
    // A failed open returns null, and the reason can be had only from the global last result.
    EXPECT_EQ(ZipReaderOpenFile(u"\\missing.zip", nullptr), nullptr);
    EXPECT_EQ(g_zipReaderLastResult.load(), ZipCannotOpen);
    phone.Put("not.zip", "this is no archive at all, only text");
    EXPECT_EQ(ZipReaderOpenFile(u"\\not.zip", nullptr), nullptr);
    EXPECT_EQ(g_zipReaderLastResult.load(), ZipCannotOpen);
    // The refused file is closed: it can be deleted.
    EXPECT_TRUE(DeleteFileW(u"\\not.zip"));
}

TEST_F(ZipLookup, ExtractMakesTheFoldersOnTheWay) {
    ZipHandle* h = OpenBytes(Archive({"gfx/clock/0.png"}));
    ASSERT_NE(h, nullptr);
    // This makes "Program Files" beforehand, so the extraction has to add X, gfx and clock. The
    // base ends in a separator, which must not lead to a doubled one or an extra folder.
    phone.Put("Program Files/keep");
    EXPECT_EQ(ZipReaderSetBaseDir(h, u"\\Program Files\\X\\"), ZipSuccess);
    EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"gfx/clock/0.png"), ZipSuccess);
    EXPECT_EQ(Tree("Program Files"),
              (std::set<std::string>{"keep", "X/", "X/gfx/", "X/gfx/clock/", "X/gfx/clock/0.png"}));
    EXPECT_EQ(phone.Read("Program Files/X/gfx/clock/0.png"), "gfx/clock/0.png");
    ZipReaderClose(h);
}

// The order must match that of texts in the test below. The loop runs over this list and doesn't
// check the other's length, so a code added here needs its text at the same place.
const ZipResult kAllCodes[] = {
    ZipSuccess,         ZipCannotDuplicate,  ZipCannotOpen,     ZipOutOfMemory,
    ZipWriteFailed,     ZipEntryNotFound,    ZipMoreData,       ZipCorrupt,
    ZipReadFailed,      ZipPasswordRequired, ZipBadArguments,   ZipNotMemoryArchive,
    ZipMemoryTooSmall,  ZipPreviousError,    ZipAlreadyEnded,   ZipSizeMismatch,
    ZipPartlyExtracted, ZipMixedUse,         ZipNotInitialised, ZipCannotSeek,
    ZipMethodChanged,   ZipFlateError,
};

TEST(ZipResultTexts, EveryCodeInBothForms) {
    // The comparison is exact, so the spelling here has to be the one ZipResultText gives.
    const char* texts[] = {
        "Success",
        "Culdn't duplicate handle",
        "Couldn't create/open file",
        "Failed to allocate memory",
        "Error writing to file",
        "File not found in the zipfile",
        "Still more data to unzip",
        "Zipfile is corrupt or not a zipfile",
        "Error reading file",
        "Correct password required",
        "Caller: faulty arguments",
        "Caller: can only get memory of a memory zipfile",
        "Caller: not enough space allocated for memory zipfile",
        "Caller: there was a previous error",
        "Caller: additions to the zip have already been ended",
        "Zip-bug: the anticipated size turned out wrong",
        "Caller: the file had already been partially unzipped",
        "Caller: mixing creation and opening of zip",
        "Zip-bug: internal initialisation not completed",
        "Zip-bug: trying to seek the unseekable",
        "Zip-bug: tried to change mind, but not allowed",
        "Zip-bug: an internal error during flation",
    };
    for (size_t i = 0; i < std::size(kAllCodes); ++i) {
        SCOPED_TRACE(texts[i]);
        WCHAR wide[80];
        char narrow[80];
        ZipResultText(kAllCodes[i], wide, 80);
        ZipResultText(kAllCodes[i], narrow, 80);
        EXPECT_EQ(N(wide), texts[i]);
        // The narrow form doesn't know the password code and answers as it does for an unknown
        // one.
        std::string expected =
            kAllCodes[i] == ZipPasswordRequired ? "unknown zip result code" : texts[i];
        EXPECT_EQ(std::string(narrow), expected);
    }
    for (ZipResult unknown : {ZipResult(2), ZipResult(0x900), ZipResult(0x06000000)}) {
        WCHAR wide[80];
        // The returned length leaves out the terminator: "unknown zip result code" has 23
        // characters.
        EXPECT_EQ(ZipResultText(unknown, wide, 80), 23);
        EXPECT_EQ(N(wide), "unknown zip result code");
    }
}

TEST(ZipResultTexts, CutToTheBufferAndLastResult) {
    WCHAR wide[10];
    // The return value is the full length, 29, whatever fits. A buffer of 10 takes nine characters
    // and the terminator.
    EXPECT_EQ(ZipResultText(ZipEntryNotFound, wide, 10), 29);
    EXPECT_EQ(N(wide), "File not ");
    // With no buffer the call only measures. The cast picks the wide overload, since a bare
    // nullptr would fit both.
    EXPECT_EQ(ZipResultText(ZipEntryNotFound, static_cast<WCHAR*>(nullptr), 0), 29);

    g_zipReaderLastResult = ZipCorrupt;
    g_zipWriterLastResult = ZipWriteFailed;
    char narrow[80];
    WCHAR full[80];
    // The same code means a different global in each form: the wide one looks up the reader's last
    // result, the narrow one the writer's.
    ZipResultText(ZipLastResult, full, 80);
    ZipResultText(ZipLastResult, narrow, 80);
    EXPECT_EQ(N(full), "Zipfile is corrupt or not a zipfile");
    EXPECT_EQ(std::string(narrow), "Error writing to file");
}

} // namespace
