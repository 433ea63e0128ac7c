// Pen points and arrow keys turned from the device's orientation into the drawn one.
#include "common/host.h"
#include "common/scale.h"

#include <gtest/gtest.h>

namespace {

// Turns arrow keys and pen points in place, by the orientations that g_common_host points to. The
// record holds addresses of this object's fields, so a test may change them after construction and
// the next call sees the new values. The destructor resets the record, which would otherwise keep
// pointers to a dead object.
struct Host {
    LONG w = 480, h = 800;
    BYTE device = 0, drawn = 0;
    Host() {
        g_common_host.screen_width = &w;
        g_common_host.screen_height = &h;
        g_common_host.device_orientation = &device;
        g_common_host.draw_orientation = &drawn;
    }
    ~Host() { g_common_host = CommonHost{}; }
};

constexpr UINT kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kEnter = 0x0D;

TEST(Remap, TurnsByOrientationDifference) {
    struct Case {
        BYTE device, drawn;
        UINT key_in, key_out;
        LONG x, y; // pen (10, 20) becomes
    } cases[] = {
        {0, 1, kLeft, kUp, 480 - 20, 10},
        {1, 0, kLeft, kDown, 20, 800 - 10},
        {2, 0, kUp, kDown, 480 - 10, 800 - 20},
        {4, 1, kRight, kLeft, 480 - 10, 800 - 20},
        {2, 2, kUp, kUp, 10, 20},
        {0, 3, kUp, kUp, 10, 20}, // an unknown code changes nothing
        {0, 1, kEnter, kEnter, 480 - 20, 10},
    };
    // Codes 1, 2 and 4 are one, two and three quarter turns. From 4 to 1 is therefore a half turn,
    // like 2 to 0: on 480 by 800, (10, 20) becomes (470, 780).
    for (const Case& c : cases) {
        Host host;
        host.device = c.device;
        host.drawn = c.drawn;
        UINT key = c.key_in;
        RemapArrowKey(key);
        EXPECT_EQ(key, c.key_out) << (int)c.device << "->" << (int)c.drawn;
        LONG x = 10, y = 20;
        RemapTouchPoint(x, y);
        EXPECT_EQ(x, c.x) << (int)c.device << "->" << (int)c.drawn;
        EXPECT_EQ(y, c.y) << (int)c.device << "->" << (int)c.drawn;
    }
}

TEST(Remap, AllFourKeysForAQuarterTurn) {
    Host host;
    host.drawn = 1;
    const UINT in[] = {kUp, kRight, kDown, kLeft}, out[] = {kRight, kDown, kLeft, kUp};
    // Each expected key is the next one clockwise, so out is in moved on by one place.
    for (int i = 0; i < 4; i++) {
        UINT key = in[i];
        RemapArrowKey(key);
        EXPECT_EQ(key, out[i]);
    }
}

TEST(Remap, NothingWithoutAHostRecord) {
    g_common_host = CommonHost{};
    UINT key = kLeft;
    RemapArrowKey(key);
    EXPECT_EQ(key, kLeft);
    LONG x = 1, y = 2;
    RemapTouchPoint(x, y);
    EXPECT_EQ(x, 1);
}

} // namespace
