// The helpers that ask the system, on a phone whose platform type is "Smartphone".
#include "common/helpers.h"
#include "common/host.h"
#include "common/log.h"
#include "common/scale.h"
#include "file/files.h"
#include "kernel/kernel.h"
#include "screen/input.h"
#include "test_files.h"
#include "test_phone.h"
#include "time/time.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Runs the system helpers against an emulated phone started from a profile written for each test.
// The profile must be complete before the phone starts, and supplies the platform text that the
// smartphone check reads. One test covers files, events and date conversion; the other rotates the
// screen and reads the log back from the phone's folder on the host.
struct SmartphoneOnPhone : ::testing::Test {
    ScopedTempFolder temp{"profile"}; // the cases run in parallel: a profile each
    TestPhone phone;
    void SetUp() override {
        std::string path = temp.File("smartphone.ini");
        std::ofstream(path) << "[screen]\nwidth = 480\nheight = 800\ndpi = 192\n"
                               "[system]\noem = Emulated Phone\nplatform = SmartPhone\n";
        ASSERT_TRUE(TestPhoneStart(phone, path));
    }
    void TearDown() override { TestPhoneStop(phone); }
};

TEST_F(SmartphoneOnPhone, PlatformFilesEventsAndDates) {
    EXPECT_TRUE(IsSmartphone()); // the case of the text does not matter
    EXPECT_TRUE(FileExists(u"\\Program Files"));
    EXPECT_FALSE(FileExists(u"\\nothing.here"));
    EXPECT_FALSE(FileExists(u""));

    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SignalEvent(event);
    // The event starts unsignalled and the timeout is zero, so only SignalEvent can make this wait
    // succeed.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);

    FILETIME ft{};
    // A variant date counts days from 30 December 1899, and its fraction is the time of day: 0.75
    // of 24 hours is 18:00.
    ASSERT_TRUE(VariantDateToFileTime(39979.75, &ft)); // 2009-06-15 18:00
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, 2009);
    EXPECT_EQ(st.wHour, 18);
    EXPECT_DOUBLE_EQ(FileTimeToVariantDate(&ft), 39979.75);
    // A billion days lies far beyond the year 9999, where variant dates end.
    EXPECT_FALSE(VariantDateToFileTime(1e9, &ft));
}

TEST_F(SmartphoneOnPhone, ScreenAngleIsLoggedWithDebugging) {
    ASSERT_TRUE(CreateDirectoryW(u"\\Program Files\\Veyra", nullptr));
    LogFile log;
    OpenLogFile(log, u"angle.log");
    BYTE debug = 1;
    g_common_host.log = &log;
    // The record keeps the address of debug, so clearing the variable below stops the logging
    // without another assignment.
    g_common_host.debug_on = &debug;
    ASSERT_TRUE(ScreenRotate(2));
    EXPECT_EQ(GetScreenAngle(), 2);
    debug = 0;
    EXPECT_EQ(GetScreenAngle(), 2); // not logged
    CloseLogFile(log);
    g_common_host = CommonHost{};
    std::ifstream f(phone.folder + "/fs/Program Files/Veyra/angle.log", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string bytes = ss.str(), text;
    // Skips the two-byte mark and keeps the low byte of each UTF-16 unit, which is enough for
    // ASCII.
    for (size_t i = 2; i < bytes.size(); i += 2)
        text += bytes[i];
    EXPECT_NE(text.find("\tAngle=2\r\n"), std::string::npos) << text;
    // First and last match coincide only if the angle was logged once.
    EXPECT_EQ(text.find("Angle="), text.rfind("Angle="));
}

} // namespace
