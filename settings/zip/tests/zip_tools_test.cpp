// Outside readers and writers: the writer's archives pass unzip and Python's zipfile, and
// the reader reads what zip and Python make.
#include "file/files.h"
#include "zip_test_support.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Prints testzip() and, per entry: name|size|method|date_time|central "UT" time.
const char* kInspect = R"(import sys, zipfile, struct
z = zipfile.ZipFile(sys.argv[1])
print("testzip", z.testzip())
for i in z.infolist():
    ut, x, p = None, i.extra, 0
    while p + 4 <= len(x):
        hid, sz = struct.unpack('<HH', x[p:p + 4])
        if hid == 0x5455 and sz >= 5:
            ut = struct.unpack('<i', x[p + 5:p + 9])[0]
        p += 4 + sz
    print("%s|%d|%d|%04d-%02d-%02d %02d:%02d:%02d|%s" %
          ((i.filename, i.file_size, i.compress_type) + i.date_time + (ut,)))
)";

// Makes an archive from the files named on the command line, in one of four ways.
const char* kMake = R"(import sys, os, time, struct, zipfile
mode, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
if mode == "stream":
    target = sys.stdout.buffer
else:
    target = out
method = zipfile.ZIP_STORED if mode == "stored" else zipfile.ZIP_DEFLATED
with zipfile.ZipFile(target, "w", method) as z:
    for n in names:
        if mode == "ut":
            st = os.stat(n)
            info = zipfile.ZipInfo(n, time.localtime(st.st_mtime)[:6])
            info.external_attr = (st.st_mode & 0xFFFF) << 16
            info.compress_type = method
            info.extra = b"UT" + struct.pack("<HBi", 5, 1, int(st.st_mtime))
            with open(n, "rb") as f:
                z.writestr(info, f.read())
        else:
            z.write(n)
)";

struct Expected {
    std::string name;
    std::string data;
    DWORD attributes;
    int64_t write;
};

class ZipTools : public ZipTest {
  protected:
    std::string Script(const char* name, const char* text) {
        std::string path = phone.dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before its path is handed to Python.
        std::ofstream(path) << text;
        return path;
    }
    // Source files in fs/src, with their modes and write times.
    std::vector<Expected> MakeSources() {
        std::mt19937 g(11);
        std::string random(5000, '\0');
        for (char& c : random)
            c = char(g());
        std::vector<Expected> files = {
            {"a.txt", "plain text\n", 0x20, 1264429817},
            {"ro.txt", "read only\n", 0x21, 1264429820},
            {"sub/b.bin", random, 0x20, 1300000001},
        };
        for (const Expected& e : files) {
            phone.Put("src/" + e.name, e.data);
            SetWriteTime("src/" + e.name, e.write);
            // Attribute bit 0 is read-only: 0x21 gives mode 0444 and 0x20 gives 0644. The outside
            // tools store that mode, and the reader has to turn it back into the same attributes.
            chmod(Host("src/" + e.name).c_str(), e.attributes & 1 ? 0444 : 0644);
        }
        return files;
    }
    // Extracts every entry under \out and compares each expected file.
    void ExpectReadBack(const std::string& archive, const std::vector<Expected>& files,
                        bool exactTimes) {
        // Callers run this once per archive, so output from the case before must go, or an
        // extraction that wrote nothing could still pass.
        fs::remove_all(Host("out"));
        std::u16string path = u"\\" + W(archive);
        ZipHandle* h = ZipReaderOpenFile(path.c_str(), nullptr);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(ZipReaderSetBaseDir(h, u"\\out"), ZipSuccess);
        ZipEntryInfo info;
        ASSERT_EQ(ZipReaderGetEntry(h, -1, &info), ZipSuccess);
        // The count is saved now because the loop reuses info for the single entries.
        int count = info.index;
        // Attributes are kept by name because an outside tool chooses its own entry order and may
        // add folder entries. Expected files are looked up here, and extra entries are extracted
        // but not compared.
        std::map<std::string, DWORD> attributes;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(ZipReaderGetEntry(h, i, &info), ZipSuccess);
            attributes[N(info.name)] = info.attributes;
            EXPECT_EQ(ZipReaderExtractToFile(h, i, info.name), ZipSuccess) << N(info.name);
        }
        for (const Expected& e : files) {
            SCOPED_TRACE(e.name);
            // This check comes before the lookup below, since operator[] would insert a missing
            // name with attributes 0.
            ASSERT_TRUE(attributes.count(e.name));
            EXPECT_EQ(attributes[e.name], e.attributes);
            EXPECT_EQ(phone.Read("out/" + e.name), e.data);
            int64_t t = WriteTime("out/" + e.name);
            if (exactTimes) {
                EXPECT_EQ(t, e.write);
            } else {
                // Without an extended time the archive holds a DOS time in two-second steps.
                // Python cuts 14:30:17 to 14:30:16, one second off, which the margin of 2 allows.
                EXPECT_LE(std::llabs(t - e.write), 2);
            }
        }
        ZipReaderClose(h);
    }
};

// Builds the date and time that the inspect script prints for an entry written at utc. For
// 1264429817, 14:30:17 UTC, adding the hour and clearing the lowest bit gives 2010-01-25 15:30:16.
// gmtime_r then formats it without applying the zone a second time.
std::string LocalDosStamp(int64_t utc) {
    time_t local = time_t((utc + 3600) & ~int64_t(1)); // one hour east, even seconds
    tm t;
    gmtime_r(&local, &t);
    char buffer[32];
    strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &t);
    return buffer;
}

// Packs three archives and compares the inspect script's whole output with text built alongside
// the adds, so names, order, sizes, methods and both kinds of time must all agree.
TEST_F(ZipTools, WriterArchivesPassUnzipAndPython) {
    std::vector<Expected> files = MakeSources();
    std::mt19937 g(5);
    std::string random(300000, '\0');
    for (char& c : random)
        c = char(g());
    files.push_back({"gfx/clock/0.png", random, 0x20, 1400000000});
    files.push_back({"x.zip", "stored data", 0x20, 1400000001});
    files.push_back({"empty", "", 0x20, 1400000002});
    files.push_back({"MiXeD.TxT", std::string(16385, 'm'), 0x20, 1400000003});
    // MakeSources has already written the first three files, so this starts with the ones added
    // here.
    for (size_t i = 3; i < files.size(); ++i) {
        phone.Put("src/" + files[i].name, files[i].data);
        SetWriteTime("src/" + files[i].name, files[i].write);
    }
    std::string inspect = Script("inspect.py", kInspect);

    // The default theme's pictures, packed as the theme save packs them.
    std::vector<Expected> theme;
    for (const auto& entry : fs::recursive_directory_iterator(VEYRA_THEME_GFX)) {
        if (!entry.is_regular_file()) continue;
        std::string rel = "gfx/" + fs::relative(entry.path(), VEYRA_THEME_GFX).generic_string();
        std::ifstream f(entry.path(), std::ios::binary);
        phone.Put("theme/" + rel, std::string(std::istreambuf_iterator<char>(f), {}));
        // The data stays empty because this test does not compare contents itself; the size is
        // read from disk later. The write time is whatever Put left, so it is read back to form
        // the expectation.
        theme.push_back({rel, "", 0x20, WriteTime("theme/" + rel)});
    }
    // Guards against an empty or wrong picture folder, with which the theme case would pass
    // without testing much.
    ASSERT_GT(theme.size(), 200u);

    struct {
        const char* archive;
        const char* folder;
        const std::vector<Expected>* files;
    } cases[] = {
        {"set.zip", "src", &files},
        {"theme.veyra", "theme", &theme},
        {"none.zip", "src", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        std::u16string path = u"\\" + W(c.archive);
        ZipHandle* w = ZipWriterCreateFile(path.c_str(), nullptr);
        ASSERT_NE(w, nullptr);
        std::ostringstream want;
        want << "testzip None\n";
        // A null list stands for an archive without entries. The conditional yields a temporary
        // vector, which the range-for keeps alive until the loop ends.
        for (const Expected& e : c.files ? *c.files : std::vector<Expected>{}) {
            std::u16string source = u"\\" + W(c.folder) + u"\\" + W(e.name);
            ASSERT_EQ(ZipWriterAddFile(w, W(e.name).c_str(), source.c_str()), ZipSuccess);
            size_t size = fs::file_size(Host(std::string(c.folder) + "/" + e.name));
            std::string name = e.name;
            // Names ending in .zip are expected as method 0, everything else in these sets as
            // method 8, even the empty file. x.zip is the one stored entry.
            bool stored = name.size() > 4 && name.substr(name.size() - 4) == ".zip";
            // The fields must follow the print line of the inspect script exactly. a.txt gives
            // "a.txt|11|8|2010-01-25 15:30:16|1264429817": the DOS time is rounded down to an even
            // second while the extended time keeps the odd one.
            want << e.name << "|" << size << "|" << (stored ? 0 : 8) << "|"
                 << LocalDosStamp(e.write) << "|" << e.write << "\n";
        }
        ASSERT_EQ(ZipWriterClose(w), ZipSuccess);
        std::string out;
        EXPECT_EQ(RunCommand("/usr/bin/python3 " + inspect + " " + Host(c.archive), &out), 0);
        EXPECT_EQ(out, want.str());
        // unzip answers an archive without entries with a warning and a non-zero status, so that
        // case rests on Python's check.
        if (c.files) {
            EXPECT_EQ(RunCommand("/usr/bin/unzip -t " + Host(c.archive), &out), 0) << out;
            EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
        }
    }
}

// Runs zip inside src, so entry names are relative and the archive lands one folder up. The -X
// case drops the extra fields and with them the exact times. The piped case makes zip write to a
// stream it can't seek in, so sizes and CRC can follow the data instead of standing in the local
// header.
TEST_F(ZipTools, ReaderReadsWhatZipMakes) {
    std::vector<Expected> files = MakeSources();
    const std::string list = " a.txt ro.txt sub/b.bin";
    struct {
        const char* what;
        std::string command;
        bool exactTimes;
    } cases[] = {
        {"stored", "/usr/bin/zip -q -0 ../z.zip" + list, true},
        {"deflated", "/usr/bin/zip -q -8 ../z.zip" + list, true},
        {"default", "/usr/bin/zip -q ../z.zip" + list, true},
        {"no extra fields", "/usr/bin/zip -q -X ../z.zip" + list, false},
        {"folder entries", "/usr/bin/zip -q -r ../z.zip a.txt ro.txt sub", true},
        {"through a pipe", "/usr/bin/zip -q -fz- -" + list + " | cat > ../z.zip", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // zip updates an archive that already exists, so without this the entries of the case
        // before would carry over.
        fs::remove(Host("z.zip"));
        std::string out;
        ASSERT_EQ(RunCommand("cd " + Host("src") + " && " + c.command, &out), 0) << out;
        ExpectReadBack("z.zip", files, c.exactTimes);
    }
}

TEST_F(ZipTools, ReaderReadsWhatPythonMakes) {
    std::vector<Expected> files = MakeSources();
    // The accented name is encoded in UTF-8 and tests the reader alone: the writer refuses such
    // names. MakeSources doesn't know this file, so its data, time and expectation are added by
    // hand.
    phone.Put("src/caf\xC3\xA9.txt", "accented");
    SetWriteTime("src/caf\xC3\xA9.txt", 1264429822);
    std::string make = Script("make.py", kMake);
    const std::string list = " a.txt ro.txt sub/b.bin caf\xC3\xA9.txt";
    std::vector<Expected> withAccent = files;
    withAccent.push_back({"caf\xC3\xA9.txt", "accented", 0x20, 1264429822});
    struct {
        const char* what;
        std::string command;
        bool exactTimes;
    } cases[] = {
        {"stored", "/usr/bin/python3 " + make + " stored ../p.zip" + list, false},
        {"deflated", "/usr/bin/python3 " + make + " deflated ../p.zip" + list, false},
        {"with UT", "/usr/bin/python3 " + make + " ut ../p.zip" + list, true},
        {"unseekable", "/usr/bin/python3 " + make + " stream -" + list + " | cat > ../p.zip",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Host("p.zip"));
        std::string out;
        ASSERT_EQ(RunCommand("cd " + Host("src") + " && " + c.command, &out), 0) << out;
        ExpectReadBack("p.zip", withAccent, c.exactTimes);
    }
}

} // namespace

namespace {

// Packs with the probe program and checks its archive with unzip, then extracts with the probe and
// compares both trees with diff. The single quotes keep the shell from eating the backslashes of
// the phone paths.
TEST_F(ZipTools, ProbePacksWhatUnzipListsAndExtractsItBack) {
    fs::create_directories(Host("Program Files/Veyra"));
    fs::copy(VEYRA_THEME_GFX, Host("Program Files/Veyra/gfx"), fs::copy_options::recursive);
    std::string probe = "VEYRA_DEVICE=" + phone.dir + " " VEYRA_BIN_DIR "/zip_probe ";
    std::string out;
    ASSERT_EQ(RunCommand(probe + "pack '\\t.veyra' '\\Program Files\\Veyra\\gfx'", &out), 0) << out;
    EXPECT_NE(out.find("close: 0x00000000 Success"), std::string::npos) << out;
    ASSERT_EQ(RunCommand("/usr/bin/unzip -l " + Host("t.veyra"), &out), 0) << out;
    // Counted from the original pictures, not from the archive, so a file missed while packing
    // shows as a difference.
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(VEYRA_THEME_GFX))
        files += e.is_regular_file();
    // The leading space stops a count of 212 from matching the end of 1212.
    EXPECT_NE(out.find(" " + std::to_string(files) + " files"), std::string::npos) << out;
    ASSERT_EQ(RunCommand(probe + "extract '\\t.veyra' '\\t'", &out), 0) << out;
    // diff -r exits with 0 only if both trees hold the same names and contents. The packed names
    // start with gfx, so the extracted tree is t/gfx.
    EXPECT_EQ(
        RunCommand("/usr/bin/diff -r '" + Host("Program Files/Veyra/gfx") + "' " + Host("t/gfx"),
                   &out),
        0)
        << out;
    ASSERT_EQ(RunCommand(probe + "list '\\t.veyra'", &out), 0) << out;
    EXPECT_NE(out.find("entries " + std::to_string(files)), std::string::npos);
}

} // namespace
