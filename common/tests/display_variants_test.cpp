// The Display in programs started on phones of different kinds: GX.dll present, partial
// or absent, the device table through the OEM text, and the dpi read before main.
#include "screen/screen.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

// The default phone with some lines of its profile replaced.
std::string Profile(const std::string& name, const std::string& oem, const std::string& gx,
                    int dpi = 192) {
    std::string path = std::string(testing::TempDir()) + name + ".ini";
    std::ofstream(path) << "[screen]\nwidth = 480\nheight = 800\ndpi = " << dpi
                        << "\norientation = 0\n[system]\noem = " << oem
                        << "\nplatform = PocketPC\nos = 6.1\n[modules]\nddraw.dll = 1\nGX.dll = "
                        << gx << "\n";
    return path;
}

std::map<std::string, long> Probe(const std::string& profile, int mode) {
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
    auto r = Probe(Profile("gx_full", "Emulated Phone", "1"), 2);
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
    auto r = Probe(Profile("gx_open", "Emulated Phone", "open-only"), 1);
    ASSERT_EQ(r["result"], 1);
    EXPECT_EQ(r["gx"], 1);
    EXPECT_EQ(r["gx_open"], 1);
    EXPECT_EQ(r["gx_close"], 0);
    EXPECT_EQ(r["gx_open_calls"], 1);
    EXPECT_EQ(r["gx_close_calls"], 0);
    EXPECT_EQ(r["capture_after"], 0);
}

TEST(DisplayVariants, NoGx) {
    auto r = Probe(Profile("gx_none", "Emulated Phone", "0"), 3);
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
    int n = 0;
    for (const Case& c : cases) {
        auto r = Probe(Profile("oem" + std::to_string(n++), c.oem, "0"), c.request);
        EXPECT_EQ(r["result"], 1) << c.oem;
        EXPECT_EQ(r["mode"], c.mode) << c.oem;
    }
}

TEST(DisplayVariants, HighDpiIsKnownBeforeMain) {
    struct Case {
        int dpi, high, scaled;
    } cases[] = {{192, 1, 96}, {191, 0, 48}, {96, 0, 48}};
    for (const Case& c : cases) {
        auto r = Probe(Profile("dpi" + std::to_string(c.dpi), "Emulated Phone", "0", c.dpi), 3);
        EXPECT_EQ(r["dpi"], c.dpi);
        EXPECT_EQ(r["highdpi"], c.high) << c.dpi;
        EXPECT_EQ(r["scale48"], c.scaled) << c.dpi;
    }
}

} // namespace
