// The debug log on a phone: where it goes, rotation of the older logs, the line format,
// bounded lines and the closing line; the instance guard.
#include "common/host.h"
#include "common/instance.h"
#include "common/log.h"
#include "file/files.h"
#include "registry/state.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

struct LogOnPhone : ::testing::Test {
    ScopedTestPhone phone;
    std::string dir; // the host folder of "\Program Files\Veyra"
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files\\Veyra", nullptr));
        dir = phone.phone.folder + "/fs/Program Files/Veyra/";
    }
    void SetDebug(DWORD on) {
        ASSERT_TRUE(SUCCEEDED(
            RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"DebugOn", on)));
    }
    void Put(const std::string& name, const std::string& text) {
        std::ofstream(dir + name, std::ios::binary) << text;
    }
    std::string Get(const std::string& name) {
        std::ifstream f(dir + name, std::ios::binary);
        if (!f) return "<none>";
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

// The file as UTF-16 lines after the byte-order mark (ASCII only).
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    if (bytes.size() < 2 || (uint8_t)bytes[0] != 0xFF || (uint8_t)bytes[1] != 0xFE) return lines;
    std::string line;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        char c = bytes[i];
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

TEST_F(LogOnPhone, DebugOffTruncatesAndKeepsNoCopies) {
    Put("veyra.log", "old");
    SetDebug(0);
    LogFile log;
    OpenLogFile(log, u"veyra.log");
    ASSERT_NE(log.file, 0u);
    EXPECT_EQ(Get("veyra.log"), "\xFF\xFE");
    EXPECT_EQ(Get("veyra.log.1"), "<none>");
}

TEST_F(LogOnPhone, DebugOnRotatesTheOlderLogs) {
    Put("veyra.log", "0");
    Put("veyra.log.1", "1");
    Put("veyra.log.3", "3");
    SetDebug(1);
    LogFile log;
    OpenLogFile(log, u"veyra.log");
    EXPECT_EQ(Get("veyra.log.1"), "0");
    EXPECT_EQ(Get("veyra.log.2"), "1");
    EXPECT_EQ(Get("veyra.log.3"), "<none>");
    EXPECT_EQ(Get("veyra.log.4"), "3");
}

TEST_F(LogOnPhone, NineOlderLogsAtMost) {
    for (int n = 1; n <= 9; n++)
        Put("veyra.log." + std::to_string(n), std::to_string(n));
    SetDebug(1);
    LogFile log;
    OpenLogFile(log, u"veyra.log");
    EXPECT_EQ(Get("veyra.log.9"), "8");
    EXPECT_EQ(Get("veyra.log.2"), "1");
    EXPECT_EQ(Get("veyra.log.1"), "<none>"); // there was no current log
}

TEST_F(LogOnPhone, LinesAndTheClosingLine) {
    LogFile log;
    OpenLogFile(log, u"veyra.log");
    g_common_host.log = &log;
    WriteLogLine(log, u"abc");
    WriteLog(u"n=%d s=%s", 7, u"x");
    std::u16string long_text(400, u'y');
    WriteLog(u"%s", long_text.c_str());
    WriteLogLine(log, long_text.c_str());
    CloseLogFile(log);
    CloseLogFile(log); // once closed, nothing more is written
    g_common_host = CommonHost{};
    std::vector<std::string> lines = Lines(Get("veyra.log"));
    ASSERT_EQ(lines.size(), 5u);
    // "hh:mm:ss \t<memory> \tabc\r"
    const std::string& first = lines[0];
    ASSERT_GE(first.size(), 12u);
    EXPECT_EQ(first[2], ':');
    EXPECT_EQ(first.substr(8, 2), " \t");
    size_t tab = first.find(" \t", 10);
    ASSERT_NE(tab, std::string::npos);
    EXPECT_EQ(first.substr(tab), " \tabc\r");
    EXPECT_EQ(lines[1].substr(lines[1].find(" \t", 10)), " \tn=7 s=x\r");
    // WriteLog keeps 255 characters; a line never goes past 259 with its CR LF.
    EXPECT_LE(lines[2].size() + 1, 259u);
    EXPECT_EQ(lines[3].size() + 1, 259u);
    EXPECT_NE(lines[4].find(" \tquit\r"), std::string::npos);
}

TEST(Log, NeverOpenedWritesNothing) {
    LogFile log;
    WriteLogLine(log, u"nothing");
    CloseLogFile(log);
    EXPECT_EQ(log.file, 0u);
    g_common_host.log = nullptr;
    WriteLog(u"no log at all %d", 1);
    EXPECT_FALSE(PathExists(u""));
    EXPECT_FALSE(PathExists(nullptr));
}

// The log's path and its numbered copies (".9") must fit 260 characters: a folder one
// character too long gets no log rather than copies that could not be named.
TEST_F(LogOnPhone, NoLogWhenThePathWouldNotFit) {
    for (int letters : {246, 247}) {
        std::u16string folder = u"\\" + std::u16string(letters, u'a');
        ASSERT_TRUE(CreateDirectoryW((LPCWSTR)folder.c_str(), nullptr));
        std::string module = "\\" + std::string(letters, 'a') + "\\veyra.exe";
        setenv("VEYRA_MODULE", module.c_str(), 1);
        LogFile log;
        OpenLogFile(log, u"veyra.log");
        unsetenv("VEYRA_MODULE");
        EXPECT_EQ(log.file != 0, letters == 246) << letters;
    }
}

TEST_F(LogOnPhone, SecondInstanceSeesTheFirst) {
    InstanceMutex first, second;
    CreateInstanceMutex(first, u"{1f50acce-07f6-4477-b01f-5a94f1c502e7}");
    EXPECT_FALSE(IsAlreadyRunning(first));
    CreateInstanceMutex(second, u"{1f50acce-07f6-4477-b01f-5a94f1c502e7}");
    EXPECT_TRUE(IsAlreadyRunning(second));
    CloseInstanceMutex(second);
    EXPECT_EQ(second.mutex, 0u);
}

} // namespace
