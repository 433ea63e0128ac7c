// The readers of the service's tests take only whole lines: the journal, the service's
// log and the stand-in's record are read while their writers may be halfway through one.
#include "service_phone.h"
#include "test_files.h"

#include <fstream>

namespace {

struct TornFiles : ::testing::Test {
    ScopedTempFolder temp{"torn"};
    TestPhone phone; // a folder only: no device runs on it
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        phone.folder = temp.path;
        std::filesystem::create_directories(phone.folder + "/run");
        std::filesystem::create_directories(InstallDir(phone));
        std::filesystem::create_directories(phone.folder + "/fs/Temp");
    }
    void TearDown() override { phone.folder.clear(); } // the temporary folder removes it
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

TEST_F(TornFiles, JournalLinesEndAtTheirNewline) {
    const std::string whole = "10 post 0x100 Corvel2.exe -> 0x104 Veyra 0x8001 0x2 -0x1\n";
    struct Case {
        const char* tail; // what the device had written of the next line
    } cases[] = {{""},
                 {"11 post 0x100 Corvel2.exe -> 0x104 Veyra 0x8001 0x2 -"},
                 {"11 post 0x100 Corvel2.exe -> 0x104 Veyra 0x80"},
                 {"1"}};
    for (const Case& c : cases) {
        Write(phone.folder + "/run/journal.log", whole + c.tail);
        std::vector<JournalPost> posts = Journal(phone);
        ASSERT_EQ(posts.size(), 1u) << c.tail;
        EXPECT_EQ(posts[0].from, "Corvel2.exe");
        EXPECT_EQ(posts[0].to_class, "Veyra");
        EXPECT_EQ(posts[0].msg, 0x8001u);
        EXPECT_EQ(posts[0].w, 2u);
        EXPECT_EQ(posts[0].l, -1);
    }
    // A whole line whose numbers are no numbers is left out, not thrown on.
    Write(phone.folder + "/run/journal.log", "12 post 0x100 a -> 0x104 B 0xZZ - -\n");
    EXPECT_TRUE(Journal(phone).empty());
}

std::string Utf16Le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t ch : text) {
        bytes += (char)(ch & 0xFF);
        bytes += (char)(ch >> 8);
    }
    return bytes;
}

TEST_F(TornFiles, ServiceLogAndStandInRecordLeaveOutAnUnfinishedLine) {
    std::string log = InstallDir(phone) + "/Corvel2.log";
    Write(log, Utf16Le(u"08:00:00\tCorvel2 v2.30\r\n08:00:01\tBoot Tick 5") + "\x35");
    EXPECT_EQ(ServiceLog(phone), std::vector<std::string>{"Corvel2 v2.30"});
    Write(log, Utf16Le(u"08:00:00\tCorvel2 v2.30\r\n08:00:01\tquit\r"));
    EXPECT_EQ(ServiceLog(phone), std::vector<std::string>{"Corvel2 v2.30"});

    Write(phone.folder + "/fs/Temp/veyra-standin.log", "5 WM_LOCK_PASSWORD 0x0 0x0\n6 WM_");
    EXPECT_EQ(StandInRecord(phone), std::vector<std::string>{"WM_LOCK_PASSWORD 0x0 0x0"});
}

} // namespace
