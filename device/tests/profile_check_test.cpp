// Every number of profile.ini is checked before the phone starts: out of range, it is
// refused with its key and range.
#include "ipc/profile.h"
#include "test_phone.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Feeds small profile texts through ProfileParse and ProfileCheck, which answers with a bool and
// fills an error text on refusal. A table covers numbers inside and outside their ranges, then the
// profiles kept in the source tree must pass the same check. Last, the device program is run on a
// folder with a bad profile, to show that the refusal also ends a real start with exit code 1.
TEST(ProfileCheck, EachNumberOutOfItsRangeIsRefusedByName) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        {"leds", "count", "2000000000", "[leds] count = 2000000000 is out of range (0 to 32)"},
        {"leds", "count", "4", ""},
        {"screen", "width", "99999999999", "[screen] width = 99999999999 is out of range"},
        {"screen", "width", "480", ""},
        {"screen", "height", "10", "[screen] height = 10 is out of range (64 to 2048)"},
        {"screen", "dpi", "0", "[screen] dpi = 0 is out of range (48 to 640)"},
        {"screen", "dpi", "-96", "[screen] dpi = -96 is out of range"},
        {"screen", "dpi", "2147483647", "[screen] dpi = 2147483647 is out of range"},
        {"screen", "dpi", "0x60", ""},
        {"screen", "dpi", "96dpi", "[screen] dpi = 96dpi is out of range"},
        {"screen", "orientation", "45", "(0 to 270, a multiple of 90)"},
        {"screen", "orientation", "270", ""},
        {"clock", "utc_offset_minutes", "99999999999", "[clock] utc_offset_minutes"},
        {"clock", "utc_offset_minutes", "-300", ""},
        {"clock", "utc_offset_minutes", "", ""},
        {"battery", "percent", "101", "[battery] percent = 101 is out of range (0 to 100)"},
        {"battery", "ac", "256", "[battery] ac = 256"},
        {"system", "build", "-1", "[system] build = -1"},
        {"ddraw", "caps", "0x1C0", ""},
        {"ddraw", "caps", "0x100000000", "[ddraw] caps = 0x100000000"},
    };
    for (const Case& c : cases) {
        // Each case is a profile of one section and one key, so an error can only come from that
        // number. An empty value gives a line such as "utc_offset_minutes = ", which is accepted.
        std::string text = std::string("[") + c.section + "]\n" + c.key + " = " + c.value + "\n";
        std::string error;
        bool ok = ProfileCheck(ProfileParse(text), error);
        if (!*c.message) {
            EXPECT_TRUE(ok) << text << error;
        } else {
            EXPECT_FALSE(ok) << text;
            // The expected text is searched for inside the error, so a case may give just a part
            // of it, such as the key or the range.
            EXPECT_NE(error.find(c.message), std::string::npos) << text << error;
        }
    }
}

TEST(ProfileCheck, TheShippedProfilesPass) {
    for (const char* name : {"default", "wm65", "qvga"}) {
        PhoneProfile p;
        // A profile that does not load ends the test here, since checking a half-filled one would
        // tell nothing.
        ASSERT_TRUE(ProfileLoadFile(
            std::string(VEYRA_SOURCE_DIR) + "/device/profiles/" + name + ".ini", p));
        std::string error;
        EXPECT_TRUE(ProfileCheck(p, error)) << name << ": " << error;
    }
}

TEST(ProfileCheck, TheDeviceRefusesToStartWithTheMessageOnStderr) {
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/veyra-phone-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string folder = tmpl;
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the device reads it.
    std::ofstream(folder + "/profile.ini") << "[screen]\nwidth = 480\nheight = 800\n"
                                           << "[leds]\ncount = 2000000000\n";
    std::string cmd = "'" + TestBinDir() + "/device' '" + folder + "' 2>&1";
    std::string out;
    EXPECT_EQ(RunShellCommand(cmd, &out), 1) << out;
    EXPECT_NE(out.find("device: profile.ini: [leds] count = 2000000000 is out of range (0 to 32)"),
              std::string::npos)
        << out;
    // The refusal comes before the device's socket exists, so no program could have connected to
    // it.
    EXPECT_FALSE(std::filesystem::exists(folder + "/run/device.sock"));
    std::filesystem::remove_all(folder);
}

} // namespace
