// devicectl takes numbers as its help says: decimal or 0x hex, within range; dates the
// phone can show; points of the screen.
#include "ipc/clock.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "test_phone.h"

#include <gtest/gtest.h>

namespace {

// Each row is a whole command for the control tool with the exit status it must give, 0 when taken
// and 1 when refused. The rows run in order on one phone, so what the accepted ones leave behind,
// two registry values and a clock moved on by 16 ms (0x10), can be checked afterwards.
TEST(ControlNumbers, AreStrictAndRangeChecked) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    const std::string key = "HKCU\\Test\\Numbers";
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Several refused numbers are chosen to look valid once they are cut to a smaller type:
    // 4294967297 is 2^32 + 1 and would become 1, 4294967296 would become 0, and
    // 18446744073709551616 is 2^64, which also wraps to 0. The touch and drag rows take the corner
    // 479,799 but refuse x 480 and y 800, one past the edge.
    const Case cases[] = {
        {{"clock", "advance", "99999999999999999999999"}, 1},
        {{"clock", "advance", "18446744073709551616"}, 1},
        {{"clock", "advance", "4000000000000"}, 1}, // past a hundred years
        {{"clock", "advance", "+5"}, 1},
        {{"clock", "advance", " 5"}, 1},
        {{"clock", "advance", "5ms"}, 1},
        {{"clock", "advance", "0x10"}, 0},
        {{"clock", "advance", "0"}, 0},
        {{"clock", "set", "0000-01-01T00:00:00"}, 1},
        {{"clock", "set", "99999-01-01T00:00:00"}, 1},
        {{"clock", "set", "2009-02-30T08:00:00"}, 1},
        {{"clock", "set", "2009-06-15T08:30:00x"}, 1},
        {{"clock", "set", "2009-06-15T24:00:00"}, 1},
        {{"clock", "set", "2024-02-29T23:59:59"}, 0},
        {{"alarm", "set", "2026-06-15T10:05"}, 0},
        {{"alarm", "set", "2026-06-15T10:05:30"}, 0},
        {{"alarm", "set", "2026-06-15T10:5"}, 1},
        {{"alarm", "set", "2026-06-15 10:05"}, 1},
        {{"alarm", "set", "2026-06-15T+1:05"}, 1},
        {{"alarm", "set", "2026-06-15"}, 1},
        {{"alarm", "set", "2026-04-31T10:05"}, 1},
        {{"reg", "set", key, "Octal", "dword", "010"}, 0},
        {{"reg", "set", key, "Hex", "dword", "0x1f4"}, 0},
        {{"reg", "set", key, "Bad", "dword", "0x"}, 1},
        {{"reg", "set", key, "Bad", "dword", "0x1G"}, 1},
        {{"reg", "set", key, "Bad", "dword", "4294967296"}, 1},
        {{"battery", "1e2"}, 1},
        {{"battery", "50"}, 0},
        {{"touch", "-1", "-1"}, 1},
        {{"touch", "100000", "100000"}, 1},
        {{"touch", "480", "10"}, 1},
        {{"touch", "10", "800"}, 1},
        {{"drag", "0", "0", "100", "900"}, 1},
        {{"drag", "0", "0", "100", "0", "-1"}, 1},
        {{"drag", "0", "0", "479", "799", "0"}, 0},
        {{"screen", "set", "raw.format", "4294967297"}, 1},
        {{"screen", "set", "raw.format", "1"}, 0},
        {{"msgbox", "answer", "4294967297", "ok"}, 1},
        {{"msgbox", "answer", "1", "4294967297"}, 1},
    };
    for (const Case& c : cases) {
        // Rebuilt only for the failure message, so that a wrong status names the command that gave
        // it.
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        EXPECT_EQ(TestPhoneCtl(p.phone, c.args), c.status) << line;
    }
    // An exit status of 0 shows only that the text was accepted; reading the values back shows
    // which number was stored. As octal, 010 would have come out as 8.
    DWORD v = 0;
    ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Test\\Numbers", u"Octal", &v), S_OK);
    EXPECT_EQ(v, 10u) << "decimal, not octal";
    ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Test\\Numbers", u"Hex", &v), S_OK);
    EXPECT_EQ(v, 500u);
    // The largest step that parses into 64 bits is the bound here. The steps that were accepted
    // add up to 16 ms, so a tick this high could only come from a refused row.
    EXPECT_LT(ClockTickMs(), 4000000000000ull) << "no refused step reached the clock";
}

} // namespace
