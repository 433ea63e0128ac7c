// What the phone's screen shows once the service has locked it with the real lock
// screen: the knob and track at their places, the wallpaper centred on black, the
// curtains and the status band, on a high-resolution and on a small phone; what an
// unread SMS and a turn of the phone change.
#include "lockscreen_shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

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

// A phone with the suite installed and the real lock screen, locked by the service.
struct LockedPhone {
    LockPhone lock;
    TestPhone& p = lock.phone;
    std::string gfx;
    theme::DecodedImage knob;

    explicit LockedPhone(const char* profile) : lock(profile) {
        EXPECT_TRUE(lock.ok());
        gfx = InstallDir(p) + "/gfx/";
        std::string error;
        EXPECT_TRUE(theme::read_png(gfx + "arrows.png", knob, error)) << error;
        PresetSetting(u"CallerID", 1);
        EXPECT_EQ(StartService(p, {"-show"}), 0);
    }
    // Waits for a screen on which cond holds and that stays as it is from one look to
    // the next (fades done). The credit line scrolls along the bottom edge on its own for
    // a while after start: its rows do not count.
    bool WaitForStill(Shot& shot, const std::function<bool(const Shot&)>& cond) {
        Shot last;
        return WaitFor(
            [&] {
                if (!TakeShot(p, shot)) return false;
                // Above the slider's band: its label's highlight and the credit line below
                // it move on their own.
                const size_t rows = (size_t)LabelBandTop(shot.height);
                bool still =
                    cond(shot) && last.pixels.size() == shot.pixels.size() &&
                    std::equal(shot.pixels.begin(), shot.pixels.begin() + rows * shot.width,
                               last.pixels.begin());
                last = shot;
                return still;
            },
            10000);
    }
    // The credit line's first row: 13 design pixels above the bottom.
    static int CreditTop(int height) { return height - (height >= 800 ? 26 : 13); }
    // The slider's band (its label sweeps there): 60 design pixels above the bottom.
    static int LabelBandTop(int height) { return height - (height >= 800 ? 120 : 60); }
};

void CheckLockScreen(const Screen& s) {
    LockedPhone lp(s.profile);
    ASSERT_FALSE(::testing::Test::HasFailure());
    theme::DecodedImage wallpaper;
    std::string error;
    ASSERT_TRUE(theme::read_jpeg(lp.gfx + "wallpaper.jpg", wallpaper, error)) << error;
    ASSERT_EQ(lp.knob.width / 2, s.knob_width);

    // The knob fades in over its first frames: wait for the whole of it.
    Shot shot;
    ASSERT_TRUE(lp.WaitForStill(
        shot, [&](const Shot& sh) { return KnobShown(sh, lp.knob, s.knob_x, s.knob_y); }))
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
    // The status bar: its icons and texts on a black band.
    int lit = 0;
    for (int y = 0; y < s.status_rows; y++)
        for (int x = 0; x < s.w; x++)
            lit += shot.at(x, y) != 0;
    if (s.status_rows > 0) {
        EXPECT_GT(lit, 0) << "the status bar's icons";
        EXPECT_LT(lit, s.w * s.status_rows / 3) << "on black";
    }
    if (top > s.status_rows) {
        // Under the clock and date the top curtain reaches over the wallpaper's top edge:
        // the picture shows through it changed.
        const int x = 5, y = top + 5;
        EXPECT_FALSE(Near(shot.at(x, y), To565(wallpaper.pixel(x, 5)), 1)) << "a curtain over it";
    }
}

TEST(LockScreenScreen, LockedOnAHighResolutionPhone) {
    CheckLockScreen({"default", 480, 800, 40, 696, 96, 38, 692, 48, 32});
}

TEST(LockScreenScreen, LockedOnASmallPhone) {
    CheckLockScreen({"qvga", 240, 320, 20, 268, 48, 19, 266, 24, 0});
}

TEST(LockScreenScreen, UnreadSmsChangesOnlyItsIconAndBadge) {
    LockedPhone lp("default");
    ASSERT_FALSE(::testing::Test::HasFailure());
    Shot before, after;
    ASSERT_TRUE(
        lp.WaitForStill(before, [&](const Shot& s) { return KnobShown(s, lp.knob, 40, 696); }));
    ASSERT_EQ(TestPhoneCtl(lp.p, {"state", "set", "sms", "3"}), 0);
    // The icon's cell changed (the label's highlight may change the screen meanwhile).
    auto icon_changed = [&](const Shot& s) {
        for (int y = 632; y < 680; y++)
            for (int x = 420; x < 468; x++)
                if (s.at(x, y) != before.at(x, y)) return true;
        return false;
    };
    ASSERT_TRUE(lp.WaitForStill(after, icon_changed));
    // The rightmost notice cell (48 × 48 at 420, 632) and its badge circle below right;
    // the clock and date above 240 follow the time, the credit line moves on its own.
    auto inside = [](int x, int y, int x0, int y0, int w, int h) {
        return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
    };
    int changed = 0;
    for (int y = 240; y < LockedPhone::CreditTop(800); y++)
        for (int x = 0; x < 480; x++) {
            if (after.at(x, y) == before.at(x, y)) continue;
            // The slider label's highlight sweeps over its band on its own.
            if (inside(x, y, 0, 680, 480, 90)) continue;
            changed++;
            EXPECT_TRUE(inside(x, y, 420, 632, 48, 48) || inside(x, y, 440, 666, 32, 28))
                << "changed at " << x << "," << y;
            if (::testing::Test::HasFailure()) return;
        }
    EXPECT_GT(changed, 100);
}

TEST(LockScreenScreen, TurnedPhoneDrawsTheLandscapeLayout) {
    LockedPhone lp("default");
    ASSERT_FALSE(::testing::Test::HasFailure());
    Shot shot;
    ASSERT_TRUE(
        lp.WaitForStill(shot, [&](const Shot& s) { return KnobShown(s, lp.knob, 40, 696); }));
    ASSERT_EQ(TestPhoneCtl(lp.p, {"rotate", "90"}), 0);
    // 800 × 480: the knob 100 s left of the centre, the bar 60 s high at the bottom.
    ASSERT_TRUE(lp.WaitForStill(
        shot, [&](const Shot& s) { return s.width == 800 && KnobShown(s, lp.knob, 200, 376); }));
    theme::DecodedImage landscape;
    std::string error;
    ASSERT_TRUE(theme::read_jpeg(lp.gfx + "wallpaperL.jpg", landscape, error)) << error;
    const uint8_t* centre = landscape.pixel(landscape.width / 2, landscape.height / 2);
    EXPECT_TRUE(Near(shot.at(400, 240), To565(centre), 2)) << "wallpaperL.jpg in the middle";
    const int left = (800 - landscape.width) / 2;
    ASSERT_GT(left, 0);
    EXPECT_EQ(shot.at(left - 1, 240), 0) << "centred on black";
    EXPECT_NE(shot.at(left, 240), 0);
}

} // namespace
