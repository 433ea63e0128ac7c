/*
 * Gives the archive tests their text conversions, shell commands, time conversions and a view of
 * the phone folder from the host's side. The folder helpers build their paths with Host() and use
 * host calls, so a test can check what the layer did without asking the layer. The time zone is
 * set during static initialisation, before a test body runs.
 */
#include "zip_test_support.h"

#include "test_files.h"

#include "text/utf.h"
#include "time/calendar.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Set before the layer reads its clock, so the tests and the outside tools they run agree
// on one local time: one hour east of UTC, no summer time.
const bool g_zone = [] {
    // POSIX counts zone offsets westward, so -1 means one hour east.
    setenv("TZ", "<+01>-1", 1);
    tzset();
    return true;
}();

} // namespace

std::u16string W(const std::string& utf8) {
    return Utf8ToUtf16(utf8);
}

std::string N(const WCHAR* text) {
    return Utf16ToUtf8(text);
}

ZipHandle* ZipTest::OpenBytes(const std::string& bytes, const std::string& rel) {
    phone.Put(rel, bytes);
    std::u16string path = u"\\" + W(rel);
    for (char16_t& c : path)
        if (c == u'/') c = u'\\';
    return ZipReaderOpenFile(path.c_str(), nullptr);
}

std::set<std::string> ZipTest::Tree(const std::string& rel) const {
    std::set<std::string> out;
    std::filesystem::path root = Host(rel);
    std::error_code ec;
    // A missing root sets ec and yields the end iterator, so the result is an empty set instead of
    // an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = std::filesystem::relative(it->path(), root).generic_string();
        if (it->is_directory() && !it->is_symlink()) name += "/";
        out.insert(name);
    }
    return out;
}

int64_t ZipTest::WriteTime(const std::string& rel) const {
    struct stat st;
    // lstat gives a link's own time, not its target's.
    if (lstat(Host(rel).c_str(), &st) != 0) return -1;
    return int64_t(st.st_mtim.tv_sec);
}

void ZipTest::SetWriteTime(const std::string& rel, int64_t seconds) const {
    timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    utimensat(AT_FDCWD, Host(rel).c_str(), times, 0);
}

int RunCommand(const std::string& command, std::string* output) {
    return RunShellCommand(command + " 2>&1", output);
}

FILETIME FileTimeOf(int64_t unixSeconds) {
    return FileTimeFromTicks(uint64_t(unixSeconds * 10000000 + int64_t(FILETIME_UNIX_EPOCH)));
}

int64_t UnixOf(const FILETIME& ft) {
    // Ticks are 100 ns long, so dividing by 10000000 drops the fraction: 1.9 s after the epoch
    // gives 1.
    return (int64_t(FileTimeTicks(ft)) - int64_t(FILETIME_UNIX_EPOCH)) / 10000000;
}
