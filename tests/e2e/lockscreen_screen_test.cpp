// What the phone's screen shows once the service has locked it with the real lock
// screen: the knob and track at their places, the wallpaper centred on black, the
// curtains and the status band, on a high-resolution and on a small phone.
#include "image_read.h"
#include "service_phone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A screenshot in RGB565, as the screen memory holds it.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    uint16_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

uint16_t To565(const uint8_t* rgb) {
    return (uint16_t)(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}

bool TakeShot(TestPhone& p, Shot& shot) {
    const std::string file = p.folder + "/shot.png";
    if (TestPhoneCtl(p, {"screenshot", file}) != 0) return false;
    theme::DecodedImage png;
    std::string error;
    if (!theme::read_png(file, png, error)) return false;
    shot.width = png.width;
    shot.height = png.height;
    shot.pixels.resize((size_t)png.width * png.height);
    for (int y = 0; y < png.height; y++)
        for (int x = 0; x < png.width; x++)
            shot.pixels[(size_t)y * png.width + x] = To565(png.pixel(x, y));
    return true;
}

bool Near(uint16_t a, uint16_t b, int tolerance) {
    auto far = [&](int shift, int mask) {
        return std::abs(((a >> shift) & mask) - ((b >> shift) & mask)) > tolerance;
    };
    return !far(11, 31) && !far(5, 63) && !far(0, 31);
}

struct Screen {
    const char* profile;
    int w, h;
    int knob_x, knob_y, knob_width;
    int track_x, track_y, track_mid; // the track's middle row
    int status_rows;                 // black rows at the top (0: the wallpaper fills the screen)
};

// The opaque pixels of the knob's first frame equal the knob picture's own colour.
bool KnobShown(const Shot& shot, const theme::DecodedImage& knob, const Screen& s) {
    int opaque = 0;
    for (int y = 0; y < knob.height; y++)
        for (int x = 0; x < s.knob_width; x++) {
            const uint8_t* p = knob.pixel(x, y);
            if (p[3] != 255) continue;
            opaque++;
            if (shot.at(s.knob_x + x, s.knob_y + y) != To565(p)) return false;
        }
    return opaque > 0;
}

void CheckLockScreen(const Screen& s) {
    ServicePhone sp(s.profile);
    ASSERT_TRUE(sp.scoped.ok);
    TestPhone& p = sp.phone;
    const std::string gfx = InstallDir(p) + "/gfx/";
    // The real lock screen, not the service's stand-in.
    std::filesystem::remove(InstallDir(p) + "/veyra.exe");
    std::filesystem::create_symlink(TestBinDir() + "/veyra", InstallDir(p) + "/veyra.exe");
    PresetSetting(u"CallerID", 1);
    ASSERT_EQ(StartService(p, {"-show"}), 0);

    theme::DecodedImage knob, wallpaper;
    std::string error;
    ASSERT_TRUE(theme::read_png(gfx + "arrows.png", knob, error)) << error;
    ASSERT_TRUE(theme::read_jpeg(gfx + "wallpaper.jpg", wallpaper, error)) << error;
    ASSERT_EQ(knob.width / 2, s.knob_width);

    // The knob fades in over its first frames: wait for the whole of it.
    Shot shot;
    ASSERT_TRUE(WaitFor([&] { return TakeShot(p, shot) && KnobShown(shot, knob, s); }, 10000))
        << "the knob at (" << s.knob_x << ", " << s.knob_y << ")";
    ASSERT_EQ(shot.width, s.w);
    ASSERT_EQ(shot.height, s.h);

    // The track's frame stands out from the curtain just left of it.
    const int mid = s.track_y + s.track_mid;
    EXPECT_NE(shot.at(s.track_x, mid), shot.at(s.track_x - 1, mid));

    // The wallpaper's centre at the screen's centre, the picture centred on black.
    const uint8_t* centre = wallpaper.pixel(wallpaper.width / 2, wallpaper.height / 2);
    EXPECT_TRUE(Near(shot.at(s.w / 2, s.h / 2), To565(centre), 2));
    const int top = (s.h - wallpaper.height) / 2;
    for (int y = 0; y < s.status_rows; y++)
        for (int x = 0; x < s.w; x++)
            ASSERT_EQ(shot.at(x, y), 0) << "status band " << x << "," << y;
    if (top > s.status_rows) {
        // Below the status band the top curtain lies over the black margin: a row of one
        // colour that is not black.
        bool curtain = false;
        for (int y = s.status_rows; y < top && !curtain; y++) {
            bool even = shot.at(0, y) != 0;
            for (int x = 1; x < s.w && even; x++)
                even = shot.at(x, y) == shot.at(0, y);
            curtain = even;
        }
        EXPECT_TRUE(curtain) << "a curtain row over black";
    }
}

TEST(LockScreenScreen, LockedOnAHighResolutionPhone) {
    CheckLockScreen({"default", 480, 800, 40, 696, 96, 38, 692, 48, 32});
}

TEST(LockScreenScreen, LockedOnASmallPhone) {
    CheckLockScreen({"qvga", 240, 320, 20, 268, 48, 19, 266, 24, 0});
}

} // namespace
