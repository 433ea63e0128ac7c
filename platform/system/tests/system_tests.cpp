/*
 * Tests the system queries at two levels. The functions that take a profile run over shipped
 * profiles and one parsed from text, then the API calls run with good, short and unknown
 * arguments. The last test covers the texts of system errors, including a buffer that the call
 * allocates and the caller frees. Expected values are written out as numbers, so a change to a
 * shipped profile or to a default can fail here with no change in the code.
 */
#include "system/message_text.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// EXPECT_TRUE and not ASSERT_TRUE, because a googletest ASSERT can't be used in a function that
// returns a value. A failed load is reported and the test goes on with p as it stands.
PhoneProfile Shipped(const std::string& name) {
    PhoneProfile p;
    EXPECT_TRUE(
        ProfileLoadFile(std::string(VEYRA_SOURCE_DIR) + "/device/profiles/" + name + ".ini", p));
    return p;
}

TEST(SystemInfo, FollowsTheProfile) {
    struct Case {
        std::string name;
        PhoneProfile profile;
        int cx, cy;
        RECT work;
        DWORD build;
    } cases[] = {
        {"default", Shipped("default"), 480, 800, {0, 52, 480, 800}, 21234},
        {"qvga", Shipped("qvga"), 240, 320, {0, 26, 240, 320}, 21234},
        {"wm65", Shipped("wm65"), 480, 800, {0, 52, 480, 800}, 23090},
        {"landscape",
         ProfileParse("[screen]\nwidth=480\nheight=800\ndpi=192\norientation=270\n"),
         800,
         480,
         {0, 52, 800, 480},
         21234},
    };
    // In the landscape case an orientation of 270 swaps 480 by 800 into 800 by 480, while the top
    // stays 52 because it depends on the dpi alone.
    for (auto& c : cases) {
        EXPECT_EQ(SystemMetricOf(c.profile, SM_CXSCREEN), c.cx) << c.name;
        EXPECT_EQ(SystemMetricOf(c.profile, SM_CYSCREEN), c.cy) << c.name;
        EXPECT_EQ(SystemMetricOf(c.profile, 9999), 0) << c.name;
        RECT w = SystemWorkAreaOf(c.profile);
        EXPECT_EQ(w.left, c.work.left) << c.name;
        EXPECT_EQ(w.top, c.work.top) << c.name;
        EXPECT_EQ(w.right, c.work.right) << c.name;
        EXPECT_EQ(w.bottom, c.work.bottom) << c.name;
        OSVERSIONINFOW v{};
        // SystemVersionOf keeps this size while it clears the rest, which the last check of the
        // loop confirms.
        v.dwOSVersionInfoSize = sizeof v;
        SystemVersionOf(c.profile, v);
        EXPECT_EQ(v.dwMajorVersion, 5u) << c.name;
        EXPECT_EQ(v.dwMinorVersion, 2u) << c.name;
        EXPECT_EQ(v.dwBuildNumber, c.build) << c.name;
        EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_CE);
        EXPECT_EQ(v.dwOSVersionInfoSize, sizeof v);
    }
}

TEST(SystemInfo, CallsCheckTheirBuffers) {
    // Without a phone the profile's defaults apply.
    WCHAR text[64];
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof text, text, 0));
    EXPECT_EQ(std::u16string(text), u"PocketPC");
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof text, text, 0));
    EXPECT_EQ(std::u16string(text), u"Emulated Phone");
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETOEMINFO, 28, text, 0)); // 14 characters + 0
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_FALSE(SystemParametersInfoW(12345, 0, text, 0));
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.top, 52);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);

    OSVERSIONINFOW v{};
    // One byte short must fail, and the same record is then used again with the right size.
    v.dwOSVersionInfoSize = sizeof v - 1;
    EXPECT_FALSE(GetVersionExW(&v));
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExW(&v));
    EXPECT_EQ(v.dwBuildNumber, 21234u);

    MEMORYSTATUS m;
    GlobalMemoryStatus(&m);
    EXPECT_EQ(m.dwLength, sizeof m);
    EXPECT_GT(m.dwAvailPhys, 0u);
    EXPECT_LT(m.dwAvailPhys, m.dwTotalPhys);
    // Dividing the total first keeps this within 32 bits: 54525952 / 1342177 is 40, which gives
    // the same 60 as the 64-bit sum in GlobalMemoryStatus.
    EXPECT_EQ(m.dwMemoryLoad, 100 - m.dwAvailPhys / (m.dwTotalPhys / 100));
}

TEST(SystemInfo, FormatsErrorTexts) {
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    WCHAR buf[128];
    DWORD n = FormatMessageW(flags, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, 128, nullptr);
    EXPECT_EQ(std::u16string(buf), u"The system cannot find the file specified.\r\n");
    // The count leaves out the terminator: 42 characters of text plus CR and LF.
    EXPECT_EQ(n, 44u);
    EXPECT_EQ(FormatMessageW(flags, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(FormatMessageW(flags, nullptr, 99999, 0, buf, 128, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"x", 0, 0, buf, 128, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    // As the suite asks for it: the layer allocates, the caller frees.
    LPWSTR text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer that
    // receives the text, hence the cast. The size is then a minimum, so 0 will do.
    n = FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_MOD_NOT_FOUND, 0,
                       (LPWSTR)&text, 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"The specified module could not be found.\r\n");
    EXPECT_EQ(n, std::u16string(text).size());
    EXPECT_EQ(LocalFree(text), nullptr);
    // The display set-up's own codes have texts too.
    EXPECT_NE(SystemMessageText(100), nullptr);
    EXPECT_NE(SystemMessageText(102), nullptr);
}

} // namespace
