// Damaged and hostile archives: refused at open or at extraction, with nothing left
// half-written and no old file lost.
#include "file/files.h"
#include "zip_test_support.h"

#include <fstream>
#include <random>

namespace {

// Opens archives that lie about their sizes, counts, methods or contents, and checks at which
// stage each is refused and what is left on disk. Whole-archive faults must make the open return
// null, while a fault in one entry surfaces when that entry is used and spares its neighbours.
// Most extraction tests put "t/old.txt" in place first and end in ExpectBase, which fails on a
// stray temporary file as well as on a changed old file. The last tests cover targets that already
// exist: read-only, ordinary and a host link.
class ZipHostile : public ZipTest {
  protected:
    // The base folder holds exactly want (and the old target as it was), no temporary file.
    void ExpectBase(std::set<std::string> want) {
        want.insert("old.txt");
        EXPECT_EQ(Tree("t"), want);
        EXPECT_EQ(phone.Read("t/old.txt"), "old bytes");
    }
};

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
// run. Such data hardly compresses, which makes it useful as ballast and for long deflate streams.
std::string Random(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(g());
    return s;
}

RawEntry Stored(const std::string& name, const std::string& data) {
    RawEntry e;
    e.name = name;
    e.data = data;
    return e;
}

// An archive the writer makes from one file of the given bytes.
std::string Written(PhoneFolder& phone, const std::string& data) {
    phone.Put("src.bin", data);
    ZipHandle* w = ZipWriterCreateFile(u"\\w.zip", nullptr);
    // These are EXPECT and not ASSERT because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(ZipWriterAddFile(w, u"big.bin", u"\\src.bin"), ZipSuccess);
    EXPECT_EQ(ZipWriterClose(w), ZipSuccess);
    return phone.Read("w.zip");
}

TEST_F(ZipHostile, RefusedAtOpen) {
    auto entries = [](int n) {
        RawArchive a;
        for (int i = 0; i < n; ++i)
            a.entries.push_back(Stored("e" + std::to_string(i), ""));
        return a;
    };
    // Big enough that 16 MiB declared stays within the packing ratio.
    RawArchive tooBig;
    RawEntry big = Stored("big", "x");
    // The entry holds one byte and only claims this size. The open must judge by the declared
    // figures, without unpacking anything.
    big.uncompressedSize = (16u << 20) + 1;
    tooBig.entries.push_back(Stored("pad", Random(200000, 4)));
    tooBig.entries.push_back(big);

    RawArchive justBigEnough = tooBig;
    // The limit for one entry is inclusive: exactly 16 MiB opens, one byte more doesn't.
    justBigEnough.entries[1].uncompressedSize = 16u << 20;

    RawArchive tooMuch;
    // Five entries of 15 MiB plus this pad declare about 76 MiB, and four declare about 61 MiB.
    // Each stays below the 16 MiB limit, so only the sum can refuse the archive. The pad also
    // keeps the declared total near 72 times the packed size, less than in the 16 MiB case that
    // opens.
    tooMuch.entries.push_back(Stored("pad", Random(1100000, 1)));
    for (int i = 0; i < 5; ++i) {
        RawEntry e;
        e.name = "d" + std::to_string(i);
        e.data = "abc";
        e.deflate = true;
        e.uncompressedSize = 15u << 20;
        tooMuch.entries.push_back(e);
    }
    RawArchive justEnough = tooMuch;
    justEnough.entries.pop_back();
    RawArchive cut = entries(3);
    // Three central records of 46 bytes and a two-letter name make 144 bytes; taking 20 from the
    // middle breaks the chain of records.
    cut.cutCentral = 20;
    RawArchive miscounted = entries(2);
    miscounted.endCount = 3;
    RawArchive shared = entries(2);
    // The second central record then points at the local header of the first, so two entries claim
    // the same bytes.
    shared.entries[1].writeLocal = false;
    RawArchive intoCentral;
    RawEntry runs = Stored("runs", "0123456789");
    // Ten bytes are there but 40 are claimed, so the last 30 would be read from the central
    // directory that follows. Both sizes agree, as they must for a stored entry, which leaves the
    // overlap as the only fault.
    runs.compressedSize = 40;
    runs.uncompressedSize = 40;
    intoCentral.entries.push_back(runs);

    struct {
        const char* what;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"4,096 entries", BuildZip(entries(4096)), true},
        {"100 bytes before the archive", std::string(100, 'J') + BuildZip(entries(2)), true},
        {"4,097 entries", BuildZip(entries(4097)), false},
        {"16 MiB declared", BuildZip(justBigEnough), true},
        {"16 MiB + 1 declared", BuildZip(tooBig), false},
        {"61 MiB declared", BuildZip(justEnough), true},
        {"76 MiB declared", BuildZip(tooMuch), false},
        {"2 MiB of zeros", Written(phone, std::string(2 << 20, '\0')), false},
        {"2 MiB of random bytes", Written(phone, Random(2 << 20, 2)), true},
        {"central directory cut", BuildZip(cut), false},
        {"end record counts 3 of 2", BuildZip(miscounted), false},
        {"two records on one local header", BuildZip(shared), false},
        {"data runs into the central directory", BuildZip(intoCentral), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is global, so it is reset to keep a refusal in one case from being taken for
        // the result of the next.
        g_zipReaderLastResult = ZipSuccess;
        ZipHandle* h = OpenBytes(c.bytes);
        EXPECT_EQ(h != nullptr, c.opens);
        EXPECT_EQ(g_zipReaderLastResult.load(), c.opens ? ZipSuccess : ZipCannotOpen);
        if (h) ZipReaderClose(h);
        EXPECT_TRUE(DeleteFileW(u"\\a.zip")); // closed either way
    }
}

TEST_F(ZipHostile, RefusedAtExtraction) {
    const std::string data(3000, 'q');
    auto one = [](RawEntry e) {
        RawArchive a;
        a.entries.push_back(e);
        return BuildZip(a);
    };
    RawEntry changed = Stored("t.txt", data);
    // data stays as it was while the payload gets one flipped bit, turning a 'q' into a 'p'. The
    // length still fits, so only the checksum can tell.
    changed.payload = data;
    (*changed.payload)[10] ^= 1;

    RawEntry cutShort;
    cutShort.name = "t.txt";
    // The random half keeps the deflate stream far longer than 200 bytes. The 3,000 equal letters
    // alone would pack into less than that, and nothing would be cut.
    cutShort.data = data + Random(3000, 3);
    cutShort.deflate = true;
    cutShort.payload = Deflate(cutShort.data).substr(0, 200);

    RawEntry more;
    more.name = "t.txt";
    more.data = data;
    more.deflate = true;
    // The stream unpacks to 3,000 bytes, so extraction must stop at the declared size instead of
    // trusting the stream's own end.
    more.uncompressedSize = 1000;

    RawEntry encrypted = Stored("t.txt", data);
    // The data itself is plain; the flag bit alone must lead to the password result.
    encrypted.flags = 1;
    RawEntry method12 = Stored("t.txt", data);
    method12.method = 12;

    struct {
        const char* what;
        std::string bytes;
        ZipResult result;
    } cases[] = {
        {"a stored byte changed", one(changed), ZipCorrupt},
        {"a deflate stream cut short", one(cutShort), ZipFlateError},
        {"more bytes than declared", one(more), ZipCorrupt},
        {"flag bit 0", one(encrypted), ZipPasswordRequired},
        {"method 12", one(method12), ZipCorrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Host("t"));
        phone.Put("t/old.txt", "old bytes");
        ZipHandle* h = OpenBytes(c.bytes);
        ASSERT_NE(h, nullptr);
        ZipReaderSetBaseDir(h, u"\\t");
        // Each fault is tried on a new name and then over an existing file. The first must leave
        // no file behind, the second must leave the old bytes untouched.
        EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"t.txt"), c.result);
        EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"old.txt"), c.result);
        ExpectBase({});
        ZipReaderClose(h);
    }
}

TEST_F(ZipHostile, AnotherLocalMethodSpoilsOnlyItsEntry) {
    RawArchive a;
    RawEntry bad = Stored("bad.txt", "bad");
    // The central record says stored and the local header says deflate. The archive still opens,
    // and the mismatch counts only against entry 1, for look-up and extraction alike.
    bad.localMethod = 8;
    a.entries.push_back(Stored("a.txt", "first"));
    a.entries.push_back(bad);
    a.entries.push_back(Stored("c.txt", "third"));
    phone.Put("t/old.txt", "old bytes");
    ZipHandle* h = OpenBytes(BuildZip(a));
    ASSERT_NE(h, nullptr);
    ZipReaderSetBaseDir(h, u"\\t");
    ZipEntryInfo info;
    EXPECT_EQ(ZipReaderGetEntry(h, 1, &info), ZipCorrupt);
    EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"a.txt"), ZipSuccess);
    EXPECT_EQ(ZipReaderExtractToFile(h, 1, u"bad.txt"), ZipCorrupt);
    EXPECT_EQ(ZipReaderExtractToFile(h, 2, u"c.txt"), ZipSuccess);
    ExpectBase({"a.txt", "c.txt"});
    ZipReaderClose(h);
}

TEST_F(ZipHostile, LinkEntryMadeByZip) {
    std::filesystem::create_directories(Host("src"));
    std::filesystem::create_symlink("/etc/passwd", Host("src/link"));
    std::string out;
    // With -y, zip stores the link itself instead of the file it points to, so this entry carries
    // the mode a real tool writes.
    ASSERT_EQ(RunCommand("cd " + Host("src") + " && /usr/bin/zip -q -y ../l.zip link", &out), 0)
        << out;
    phone.Put("t/old.txt", "old bytes");
    ZipHandle* h = ZipReaderOpenFile(u"\\l.zip", nullptr);
    ASSERT_NE(h, nullptr);
    ZipReaderSetBaseDir(h, u"\\t");
    EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"link"), ZipCorrupt);
    ExpectBase({});
    ZipReaderClose(h);
}

TEST_F(ZipHostile, ReadOnlyOldTargetIsKept) {
    RawArchive a;
    a.entries.push_back(Stored("old.txt", "new bytes"));
    phone.Put("t/old.txt", "old bytes");
    // Read-only protects the old file even though the entry is good: the extraction fails and the
    // bytes stay.
    ASSERT_TRUE(SetFileAttributesW(u"\\t\\old.txt", FILE_ATTRIBUTE_READONLY));
    ZipHandle* h = OpenBytes(BuildZip(a));
    ASSERT_NE(h, nullptr);
    ZipReaderSetBaseDir(h, u"\\t");
    EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"old.txt"), ZipCannotOpen);
    ExpectBase({});
    ZipReaderClose(h);
    SetFileAttributesW(u"\\t\\old.txt", 0);
}

TEST_F(ZipHostile, GoodEntryReplacesTheOldTargetWhole) {
    RawArchive a;
    a.entries.push_back(Stored("old.txt", "new bytes"));
    // The old text is longer on purpose of the check: writing over it in place without cutting it
    // would leave "new bytes, longer than the new ones".
    phone.Put("t/old.txt", "old bytes, longer than the new ones");
    ZipHandle* h = OpenBytes(BuildZip(a));
    ASSERT_NE(h, nullptr);
    ZipReaderSetBaseDir(h, u"\\t");
    EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"old.txt"), ZipSuccess);
    EXPECT_EQ(Tree("t"), std::set<std::string>{"old.txt"});
    EXPECT_EQ(phone.Read("t/old.txt"), "new bytes");
    ZipReaderClose(h);
}

TEST_F(ZipHostile, HostLinkIsReplacedNotWrittenThrough) {
    std::string outside = phone.dir + "/outside.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // link to it is made.
    std::ofstream(outside) << "outside";
    std::filesystem::create_directories(Host("t"));
    std::filesystem::create_symlink(outside, Host("t/link.txt"));
    RawArchive a;
    a.entries.push_back(Stored("link.txt", "entry"));
    ZipHandle* h = OpenBytes(BuildZip(a));
    ASSERT_NE(h, nullptr);
    ZipReaderSetBaseDir(h, u"\\t");
    EXPECT_EQ(ZipReaderExtractToFile(h, 0, u"link.txt"), ZipSuccess);
    // The link itself must be gone and a plain file stand in its place. Opening the target for
    // writing would have followed the link and changed the file outside the base folder.
    EXPECT_FALSE(std::filesystem::is_symlink(Host("t/link.txt")));
    EXPECT_EQ(phone.Read("t/link.txt"), "entry");
    std::ifstream f(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "outside");
    ZipReaderClose(h);
}

} // namespace
