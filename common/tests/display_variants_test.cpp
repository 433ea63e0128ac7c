// The Display in programs started on phones of different kinds: GX.dll present, partial
// or absent, the device table through the OEM text, and the dpi read before main.
#include "screen/screen.h"
#include "test_files.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

// The default phone's profile with some lines replaced.
std::string Profile(const std::string& oem, const std::string& gx, int dpi = 192) {
    std::ostringstream text;
    text << "[screen]\nwidth = 480\nheight = 800\ndpi = " << dpi
         << "\norientation = 0\n[system]\noem = " << oem
         << "\nplatform = PocketPC\nos = 6.1\n[modules]\nddraw.dll = 1\nGX.dll = " << gx << "\n";
    return text.str();
}

// Runs the probe on a phone made from the profile text (written to a folder of the test's
// own: runs at once must not rewrite one file while a phone copies it).
std::map<std::string, long> Probe(const std::string& profile_text, int mode) {
    ScopedTempFolder temp("profile");
    std::string profile = temp.File("profile.ini");
    std::ofstream(profile) << profile_text;
    TestPhone phone;
    std::map<std::string, long> out;
    if (!TestPhoneStart(phone, profile)) return out;
    // The program reads the screen before its main: the phone's screen must be there.
    EXPECT_TRUE(WaitFor([] { return ScreenMap() != nullptr; }));
    std::string file = phone.folder + "/probe.txt";
    int pid = TestPhoneSpawn(phone, TestBinDir() + "/display_probe",
                             {"report", file, std::to_string(mode)});
    EXPECT_EQ(TestPhoneWaitExit(pid, 20000), 0);
    std::ifstream f(file);
    std::string key;
    long value;
    while (f >> key >> value)
        out[key] = value;
    TestPhoneStop(phone);
    return out;
}

TEST(DisplayVariants, GxWithBothExports) {
    auto r = Probe(Profile("Emulated Phone", "1"), 2);
    ASSERT_EQ(r["result"], 1);
    EXPECT_EQ(r["gx"], 1);
    EXPECT_EQ(r["gx_open"], 1);
    EXPECT_EQ(r["gx_close"], 1);
    EXPECT_EQ(r["capture"], r["pid"]);
    EXPECT_EQ(r["capture_after"], 0);
    EXPECT_EQ(r["gx_open_calls"], 1);
    EXPECT_EQ(r["gx_close_calls"], 1);
}

// A GX.dll without GXCloseInput: the keys go back through AllKeys, not a null pointer.
TEST(DisplayVariants, GxWithoutCloseInput) {
    auto r = Probe(Profile("Emulated Phone", "open-only"), 1);
    ASSERT_EQ(r["result"], 1);
    EXPECT_EQ(r["gx"], 1);
    EXPECT_EQ(r["gx_open"], 1);
    EXPECT_EQ(r["gx_close"], 0);
    EXPECT_EQ(r["gx_open_calls"], 1);
    EXPECT_EQ(r["gx_close_calls"], 0);
    EXPECT_EQ(r["capture_after"], 0);
}

TEST(DisplayVariants, NoGx) {
    auto r = Probe(Profile("Emulated Phone", "0"), 3);
    ASSERT_EQ(r["result"], 1);
    EXPECT_EQ(r["gx"], 0);
    EXPECT_EQ(r["capture"], r["pid"]); // AllKeys
    EXPECT_EQ(r["capture_after"], 0);
}

TEST(DisplayVariants, TheDeviceTableThroughTheOemText) {
    struct Case {
        const char* oem;
        int request, mode;
    } cases[] = {{"HTC Touch HD2", 2, 2}, {"htc diamond", 2, 1}, {"Palm Treo 800w", 1, 3}};
    for (const Case& c : cases) {
        auto r = Probe(Profile(c.oem, "0"), c.request);
        EXPECT_EQ(r["result"], 1) << c.oem;
        EXPECT_EQ(r["mode"], c.mode) << c.oem;
    }
}

TEST(DisplayVariants, HighDpiIsKnownBeforeMain) {
    struct Case {
        int dpi, high, scaled;
    } cases[] = {{192, 1, 96}, {191, 0, 48}, {96, 0, 48}};
    for (const Case& c : cases) {
        auto r = Probe(Profile("Emulated Phone", "0", c.dpi), 3);
        EXPECT_EQ(r["dpi"], c.dpi);
        EXPECT_EQ(r["highdpi"], c.high) << c.dpi;
        EXPECT_EQ(r["scale48"], c.scaled) << c.dpi;
    }
}

} // namespace
