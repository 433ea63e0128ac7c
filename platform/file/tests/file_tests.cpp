/*
 * Exercises the file calls through phone paths and compares their results and last errors with
 * what PhoneFolder shows on the host side. PhoneFolder is given names relative to the phone's
 * root, in the exact case expected on disk, which is how the tests see which spelling was kept.
 * Steps within a test build on each other: the file position, attributes and names left by one are
 * the starting point of the next, so they cannot be reordered freely. The last error is checked
 * right after the call it belongs to, before another call can replace it.
 */
#include "file/crt_file.h"
#include "file/files.h"
#include "file/folders.h"
#include "kernel/handle.h"
#include "phone_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

HANDLE Open(LPCWSTR path, DWORD access, DWORD disposition) {
    return CreateFileW(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, 0);
}

// A read that succeeds with zero bytes marks the end of the file. A failing read ends the loop as
// well, so it shows up as missing text in the caller's comparison.
std::string ReadAll(HANDLE h) {
    std::string s;
    char buf[16];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        s.append(buf, n);
    return s;
}

TEST(Files, WriteSeekReadRoundTrip) {
    PhoneFolder f;
    HANDLE h = Open(u"\\Temp\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE); // no \Temp in a bare folder
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryW(u"\\Temp", nullptr));
    h = Open(u"\\Temp\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_GE(h, LOCAL_HANDLE_BASE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);

    // The rows share one file position, which stands at 10 after the write. It goes to 2, to 2 + 3
    // = 5 and to 10 - 1 = 9; the two refused rows leave it there, as the row with distance 0
    // confirms, and the last one moves it to 10 + 4 = 14.
    struct Seek {
        LONG distance;
        DWORD method;
        DWORD expect; // INVALID_SET_FILE_POINTER: refused, position kept
        DWORD error;
    } seeks[] = {
        {2, FILE_BEGIN, 2, 0},
        {3, FILE_CURRENT, 5, 0},
        {-1, FILE_END, 9, 0},
        {-20, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
        {0, 7, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
        {0, FILE_CURRENT, 9, 0},
        {4, FILE_END, 14, 0},
    };
    for (auto& s : seeks) {
        EXPECT_EQ(SetFilePointer(h, s.distance, nullptr, s.method), s.expect) << s.distance;
        // Success must also set the last error, to 0: INVALID_SET_FILE_POINTER can be the low half
        // of a valid position, so the return value alone does not tell a caller whether the seek
        // failed.
        EXPECT_EQ(GetLastError(), s.error) << s.distance;
    }
    // Past the end: the file grows only when written or cut there.
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);
    // SetEndOfFile cuts at the current position, so the position has to come back from 14 first;
    // otherwise the file would grow.
    ASSERT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 4u);
    SetFilePointer(h, 1, nullptr, FILE_BEGIN);
    EXPECT_EQ(ReadAll(h), "123");
    char c;
    EXPECT_TRUE(ReadFile(h, &c, 1, &n, nullptr)); // at the end: TRUE, nothing read
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(FlushFileBuffers(h));
    FILETIME created, written;
    EXPECT_TRUE(GetFileTime(h, &created, nullptr, &written));
    EXPECT_GT(written.dwHighDateTime, 0x01D00000u); // after 2014
    EXPECT_TRUE(CloseHandle(h));
    // The first close ends the handle's life, so a second close and a read through it must both
    // fail.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(f.Read("Temp/data.bin"), "0123");
}

TEST(Files, DispositionsOnExistingAndMissingFiles) {
    // The error column is checked for successful opens too. CREATE_ALWAYS and OPEN_ALWAYS succeed
    // on an existing file but report ERROR_ALREADY_EXISTS, which is how a caller learns that the
    // file was there; the other successes must leave ERROR_SUCCESS. A refused call must leave the
    // old content alone.
    struct Case {
        DWORD disposition;
        bool existing;
        bool opens;
        DWORD error;
        std::string after; // content afterwards ("-" for no file)
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {9, true, false, ERROR_INVALID_PARAMETER, "old"},
    };
    for (auto& c : cases) {
        // A new folder for each row, so that a file made by one row is not found by the next.
        PhoneFolder f;
        if (c.existing) f.Put("Old.txt", "old");
        // Another case than the file's: it must open the same file, not a second one.
        HANDLE h = Open(u"\\OLD.TXT", GENERIC_WRITE, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.disposition << c.existing;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition << c.existing;
        if (h != INVALID_HANDLE_VALUE) FileCloseLocalHandle(h);
        // An existing file keeps its spelling on disk, while a new one takes the spelling of the
        // call.
        std::string name = c.existing ? "Old.txt" : "OLD.TXT";
        EXPECT_EQ(f.Exists(name) ? f.Read(name) : "-", c.after) << c.disposition << c.existing;
        EXPECT_FALSE(c.existing && f.Exists("OLD.TXT"));
    }
}

TEST(Files, FoldersAreNotFilesAndReadOnlyHolds) {
    PhoneFolder f;
    f.Put("Windows/ro.txt", "keep");
    EXPECT_EQ(Open(u"\\Windows", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open(u"\\", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);

    // Names match in any case, the root counts as a folder, and a missing file and a missing
    // parent give the same answer.
    struct Attr {
        LPCWSTR path;
        DWORD expect;
    } attrs[] = {
        {u"\\windows\\RO.TXT", FILE_ATTRIBUTE_NORMAL},
        {u"\\Windows", FILE_ATTRIBUTE_DIRECTORY},
        {u"\\", FILE_ATTRIBUTE_DIRECTORY},
        {u"\\Windows\\none.txt", INVALID_FILE_ATTRIBUTES},
        {u"\\none\\none.txt", INVALID_FILE_ATTRIBUTES},
    };
    for (auto& a : attrs)
        EXPECT_EQ(GetFileAttributesW(a.path), a.expect);

    const DWORD ro = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    // DIRECTORY is passed in to show that it is ignored: the next line reads back only READONLY
    // and HIDDEN.
    ASSERT_TRUE(SetFileAttributesW(u"\\Windows\\ro.txt", ro | FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\ro.txt"), ro);
    // Refused for any user, root included.
    EXPECT_EQ(Open(u"\\Windows\\ro.txt", GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // CREATE_ALWAYS would empty the file, so it is refused even though only read access is asked
    // for.
    EXPECT_EQ(Open(u"\\Windows\\ro.txt", GENERIC_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(u"\\Windows\\ro.txt"));
    EXPECT_EQ(_wfopen(u"\\Windows\\ro.txt", u"ab"), nullptr);
    // Both names mean the same read-only file, differing only in case. Its content must survive,
    // since later steps still expect "keep".
    EXPECT_FALSE(CopyFileW(u"\\Windows\\RO.txt", u"\\Windows\\ro.txt", FALSE));
    // A copy carries the attributes; reading is allowed.
    ASSERT_TRUE(CopyFileW(u"\\Windows\\RO.txt", u"\\copy.txt", TRUE));
    EXPECT_EQ(GetFileAttributesW(u"\\copy.txt"), ro);
    EXPECT_EQ(f.Read("copy.txt"), "keep");
    HANDLE h = Open(u"\\Windows\\ro.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadAll(h), "keep");
    DWORD n;
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    FileCloseLocalHandle(h);
    // NORMAL clears READONLY and HIDDEN together; without this step the delete below would be
    // refused like the one above.
    ASSERT_TRUE(SetFileAttributesW(u"\\Windows\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\ro.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileW(u"\\Windows\\ro.txt"));
    EXPECT_FALSE(f.Exists("Windows/ro.txt"));
    // A new file takes the attributes it was created with.
    h = CreateFileW(u"\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FileCloseLocalHandle(h);
    EXPECT_EQ(GetFileAttributesW(u"\\new.txt"), FILE_ATTRIBUTE_HIDDEN);
}

TEST(Files, MoveCopyDeleteAndFolders) {
    PhoneFolder f;
    // The folder is lower case on disk while many calls below write \Windows, so each of those
    // must land in this folder and not make a second one.
    f.Put("windows/long_send.lnk", "lnk");
    f.Put("windows/other.txt", "other");
    // A move does not replace an existing target, and OTHER.TXT counts as existing because
    // other.txt matches it.
    EXPECT_FALSE(MoveFileW(u"\\Windows\\long_send.lnk", u"\\Windows\\OTHER.TXT"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(MoveFileW(u"\\Windows\\long_send.lnk", u"\\windows\\long_send.bak"));
    EXPECT_EQ(f.Read("windows/long_send.bak"), "lnk");
    EXPECT_FALSE(f.Exists("windows/long_send.lnk"));
    // Here the target name already matches an entry, but that entry is the source itself, so the
    // move must not fail with ERROR_ALREADY_EXISTS.
    ASSERT_TRUE(MoveFileW(u"\\windows\\long_send.bak", u"\\windows\\Long_Send.BAK")); // case only
    EXPECT_TRUE(f.Exists("windows/Long_Send.BAK"));
    EXPECT_FALSE(f.Exists("windows/long_send.bak"));
    EXPECT_FALSE(MoveFileW(u"\\windows\\nothing", u"\\windows\\x"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    // The target matches Long_Send.BAK from the move above. TRUE forbids replacing it; the FALSE
    // call below replaces the content and keeps the name's spelling.
    EXPECT_FALSE(CopyFileW(u"\\windows\\other.txt", u"\\windows\\long_send.bak", TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    ASSERT_TRUE(CopyFileW(u"\\windows\\other.txt", u"\\windows\\long_send.bak", FALSE));
    EXPECT_EQ(f.Read("windows/Long_Send.BAK"), "other");
    EXPECT_FALSE(CopyFileW(u"\\windows\\missing", u"\\windows\\y", FALSE));
    EXPECT_FALSE(CopyFileW(u"\\windows", u"\\windows2", FALSE));

    EXPECT_FALSE(CreateDirectoryW(u"\\Windows", nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // Parents are not created along the way, so \a has to be made before \a\b.
    EXPECT_FALSE(CreateDirectoryW(u"\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryW(u"\\a", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\A\\b", nullptr));
    EXPECT_FALSE(RemoveDirectoryW(u"\\a"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryW(u"\\windows\\other.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    EXPECT_FALSE(RemoveDirectoryW(u"\\"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(u"\\a"));
    EXPECT_TRUE(RemoveDirectoryW(u"\\a\\B"));
    EXPECT_TRUE(RemoveDirectoryW(u"\\a"));
    EXPECT_EQ(GetFileAttributesW(u"\\a"), INVALID_FILE_ATTRIBUTES);
    // On the host this path would lead back into the same folder, but it is refused at the "..",
    // which has no component to remove.
    EXPECT_FALSE(DeleteFileW(u"\\..\\fs\\windows\\other.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(f.Exists("windows/other.txt"));
}

TEST(Files, CRuntimeReadsBinaryAndWideLines) {
    PhoneFolder f;
    // "k1=a\r\n" "k2=b" in UTF-16 LE with a byte-order mark.
    const char16_t text[] = u"\xFEFFk1=a\r\nk2=b";
    // The 2 bytes taken off are the literal's terminator, which leaves 11 units or 22 bytes. The
    // bytes are copied as they lie in memory, so the file is little-endian only on a little-endian
    // host.
    f.Put("lang.ini", std::string((const char*)text, sizeof text - 2));
    FILE* file = _wfopen(u"\\LANG.INI", u"rb");
    ASSERT_NE(file, nullptr);
    WCHAR line[8];
    // The buffer fits exactly: the mark and "k1=a\r\n" make 7 units, plus the terminator. Binary
    // mode keeps the "\r".
    ASSERT_NE(fgetws(line, 8, file), nullptr);
    EXPECT_EQ(std::u16string(line), u"\xFEFFk1=a\r\n");
    ASSERT_NE(fgetws(line, 3, file), nullptr); // a long line comes in pieces
    EXPECT_EQ(std::u16string(line), u"k2");
    ASSERT_NE(fgetws(line, 8, file), nullptr);
    EXPECT_EQ(std::u16string(line), u"=b");
    EXPECT_EQ(fgetws(line, 8, file), nullptr);
    // Offsets count bytes, not characters: 2 skips the mark, and reading the two bytes of "k"
    // moves the position to 4.
    fseek(file, 2, SEEK_SET);
    char raw[2];
    EXPECT_EQ(fread(raw, 1, 2, file), 2u);
    EXPECT_EQ(raw[0], 'k');
    EXPECT_EQ(ftell(file), 4);
    fclose(file);

    EXPECT_EQ(_wfopen(u"\\missing.ini", u"rb"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_wfopen(u"\\lang.ini", u"q"), nullptr);
    file = _wfopen(u"\\theme.reg", u"wb");
    ASSERT_NE(file, nullptr);
    fwrite("abc", 1, 3, file);
    fclose(file);
    EXPECT_EQ(f.Read("theme.reg"), "abc");
}

TEST(Files, SpecialFolders) {
    PhoneFolder f;
    struct Case {
        int csidl;
        std::u16string path;
    } cases[] = {
        {CSIDL_PROGRAM_FILES, u"\\Program Files"},
        {CSIDL_WINDOWS, u"\\Windows"},
        {CSIDL_PERSONAL, u"\\My Documents"},
        {CSIDL_MYPICTURES, u"\\My Documents\\My Pictures"},
        {CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs"},
    };
    WCHAR buf[MAX_PATH];
    for (auto& c : cases) {
        ASSERT_TRUE(SHGetSpecialFolderPath(0, buf, c.csidl, FALSE));
        EXPECT_EQ(std::u16string(buf), c.path);
    }
    EXPECT_FALSE(SHGetSpecialFolderPath(0, buf, 0x7777, FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // The calls so far passed FALSE for fCreate, so they gave paths without creating anything on
    // disk.
    EXPECT_FALSE(f.Exists("Windows"));
    // The bare folder has none of the three levels, so \Windows and \Windows\Start Menu must be
    // created on the way to Programs.
    ASSERT_TRUE(SHGetSpecialFolderPath(0, buf, CSIDL_PROGRAMS, TRUE));
    EXPECT_EQ(GetFileAttributesW(buf), FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace
