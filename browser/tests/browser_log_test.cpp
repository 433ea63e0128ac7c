// The browser's log on a phone (fresh at every open, no byte-order mark, bounded lines) and
// its text helpers.
#include "browser/browser_log.h"
#include "common/helpers.h"
#include "common/host.h"
#include "file/files.h"
#include "gdi/gdi.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Runs the log against a phone's folder and checks the bytes it leaves on the host, then tries the
// path, trimming and font helpers on their own. SetUp makes the install folder before a log is
// opened there and keeps the host path of the same file, so a test writes through the phone's
// calls and reads back through the host's. WriteBrowserLog takes no log, so a test sets
// g_common_host.log first, and TearDown resets that global because it points at a test's local
// variable.
struct BrowserLog : ::testing::Test {
    ScopedTestPhone phone;
    std::string path; // the host file of "\Program Files\Veyra\veyrac.log"
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        CreateDirectoryW(u"\\Program Files\\Veyra", nullptr);
        path = phone.phone.folder + "/fs/Program Files/Veyra/veyrac.log";
    }
    void TearDown() override { g_common_host = CommonHost{}; }
    std::string Bytes() {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

// UTF-16LE (ASCII only) to text.
std::string Narrow(const std::string& bytes) {
    std::string out;
    // Steps by whole 16-bit units and drops an odd last byte; a unit with a nonzero high byte
    // becomes '?', so it cannot pass for ASCII.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += bytes[i + 1] ? '?' : bytes[i];
    return out;
}

TEST_F(BrowserLog, FreshLinesWithoutAByteOrderMark) {
    // Old content is put there first, so an open that appended would fail the whole-lines check
    // below.
    std::ofstream(path) << "an older run";
    {
        LogFile log;
        OpenBrowserLogFile(log, u"veyrac.log");
        ASSERT_NE(log.file, 0u);
        g_common_host.log = &log;
        WriteBrowserLogLine(log, u"first");
        WriteBrowserLog(u"n=%d %s", 7, u"x");
        WriteBrowserLog(u"%s", std::u16string(300, u'y').c_str());
    } // the end writes "quit"
    std::string bytes = Bytes();
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_NE((unsigned char)bytes[0], 0xFF) << "no byte-order mark";
    std::string text = Narrow(bytes);
    // Group 1 is the whole line with its CR LF, for the lengths; group 2 is the text alone.
    std::regex line("(\\d\\d:\\d\\d:\\d\\d \\t\\d+ \\t([^\\r]*)\\r\\n)");
    std::vector<std::string> texts;
    std::vector<size_t> lengths;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        texts.push_back((*it)[2]);
        lengths.push_back((*it)[1].length());
    }
    ASSERT_EQ(texts.size(), 4u) << text;
    EXPECT_EQ(texts[0], "first");
    EXPECT_EQ(texts[1], "n=7 x");
    // A long text is cut so the line with its CR LF and a terminator fits 260 characters.
    EXPECT_EQ(lengths[2], 259u);
    EXPECT_EQ(texts[3], "quit");
    // The search skips over text that matches no line, so only the sum of the lengths shows that
    // nothing lies between the lines.
    size_t matched = 0;
    for (size_t n : lengths)
        matched += n;
    EXPECT_EQ(matched, text.size()) << "nothing but whole lines";

    // The next start empties it.
    LogFile again;
    OpenBrowserLogFile(again, u"veyrac.log");
    EXPECT_EQ(Bytes(), "");
}

TEST_F(BrowserLog, AShortNameIsAFullPath) {
    LogFile log;
    // The file must appear at the root of the phone's file system, not in the install folder.
    OpenBrowserLogFile(log, u"\\x"); // fewer than four characters
    EXPECT_NE(log.file, 0u);
    CloseLogFile(log);
    EXPECT_TRUE(std::ifstream(phone.phone.folder + "/fs/x"));
}

TEST(BrowserText, PathTails) {
    struct Case {
        std::u16string path, tail;
    } cases[] = {
        {u"\\a\\b\\c.exe", u"c.exe"},
        {u"\\c.exe", u"c.exe"},
        {u"\\a\\", u""},
        {u"\\Programs\\\u015Cx\u015C.exe", u"\u015Cx\u015C.exe"}, // low byte 0x5C is not '\'
        {u"", u""},
    };
    for (const Case& c : cases) {
        // Starts with '?' so that an empty tail passes only if a terminator is written.
        WCHAR out[64] = {u'?'};
        GetPathTail(c.path.c_str(), out, 64);
        EXPECT_EQ(std::u16string(out), c.tail);
    }
    // Four characters of room leave three for the name and one for the terminator.
    WCHAR small[4];
    GetPathTail(u"\\a\\long-name.exe", small, 4);
    EXPECT_EQ(std::u16string(small), u"lon") << "cut to the buffer, terminated";
}

TEST(BrowserText, TrimmingKeepsTheInside) {
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"  T-Mobile  ", u"T-Mobile"}, {u"\tA B\r\n", u"A B"}, {u" \t ", u""}, {u"", u""}};
    for (const Case& c : cases) {
        std::u16string s = c.in;
        EXPECT_EQ(std::u16string(TrimWhiteSpace(s.data())), c.out);
    }
    EXPECT_EQ(TrimWhiteSpace(nullptr), nullptr);
}

TEST(BrowserText, TheFontIsMade) {
    HFONT font = CreateBrowserFont(24, 700);
    ASSERT_NE(font, 0u);
    DeleteObject(font);
}

} // namespace
