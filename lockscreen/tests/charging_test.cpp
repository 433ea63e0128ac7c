// The charging screen with the theme's battery pictures: how the fill grows and restarts,
// the still fill on battery, the fades, and the pictures per ten percent.
#include "lock_content.h"
#include "lock_screen_draw.h"
#include "phone_theme.h"
#include "picture_files.h"

#include <cmath>

namespace {

// Feeds battery levels to UpdateBattery and then draws frame by frame, since the fill and the fade
// advance with each DrawChargingBattery call. The tests read BatteryFillWidth and ChargeFade after
// a known number of frames. The alias adds nothing to the fixture and only gives the suite its
// name.
typedef PhoneTheme Charging;

TEST_F(Charging, FillGrowsToTheLevelAndStartsAgain) {
    struct Row {
        const char* name;
        BYTE percent, on_ac, show_battery;
        int frames;
        // In pixels, or a marker: -1 stands for the whole body and -50 for half of it. At 15 % a
        // frame adds 15 * S(1) / 50, so ten frames make 3 * S(1).
        double fill; // after the frames
    } rows[] = {
        {"15 % grows", 15, 1, 1, 10, 10 * 15 * S(1) / 50.0},
        {"100 % is full and stays", 100, 1, 1, 10, -1},
        {"unknown level drawn full", 255, 1, 1, 10, -1},
        {"still fill on battery", 50, 0, 2, 3, -50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LockGlobals& g = Start();
        g.settings.ShowBattery = r.show_battery;
        g.settings.BatteryOnTop = 0;
        if (r.show_battery == 2) LoadBatteryImages(g);
        UpdateBattery(g, r.percent, r.on_ac);
        ASSERT_TRUE(IsChargingBatteryShown(g));
        const LONG body = g.gfx.BatteryBodyImage.width;
        ASSERT_GT(body, 0);
        for (int i = 0; i < r.frames; i++)
            DrawChargingBattery(g, 32);
        const double want = r.fill == -1 ? body : r.fill == -50 ? 50 * body / 100 : r.fill;
        EXPECT_NEAR(g.status.BatteryFillWidth, want, 1e-6);
        // The fade gains 4 a frame up to 32: three frames give 12, ten give 32 and not 40.
        EXPECT_EQ(g.content.ChargeFade, std::min(4 * r.frames, 32));
    }
}

TEST_F(Charging, FillRestartsPastTheLevel) {
    LockGlobals& g = Start();
    g.settings.BatteryOnTop = 0;
    UpdateBattery(g, 15, 1);
    const LONG limit = 15 * g.gfx.BatteryBodyImage.width / 100;
    double last = 0;
    int restarts = 0;
    // At the 15 % rate 200 frames would add 60 * S(1) without a restart, enough to pass the limit.
    for (int i = 0; i < 200; i++) {
        DrawChargingBattery(g, 32);
        const double now = g.status.BatteryFillWidth;
        EXPECT_LE(now, limit);
        // A smaller fill than in the last frame can only be a restart, and that has to begin at
        // exactly 0.
        if (now < last) {
            restarts++;
            EXPECT_EQ(now, 0.0);
        }
        last = now;
    }
    EXPECT_GT(restarts, 0);
}

TEST_F(Charging, FadesOutOnBatteryAndFreesItsPictures) {
    LockGlobals& g = Start();
    g.settings.ShowBattery = 1;
    g.settings.BatteryOnTop = 0;
    UpdateBattery(g, 50, 1);
    for (int i = 0; i < 8; i++)
        DrawChargingBattery(g, 32);
    EXPECT_EQ(g.content.ChargeFade, 32);
    EXPECT_GT(g.status.BatteryPlugImage.width, 0);
    UpdateBattery(g, 50, 0);
    EXPECT_EQ(g.content.ChargingBatteryLoaded, 0);
    // Fading out takes 8 a frame, twice the step of fading in. The pictures must outlive the
    // unplugging, as these frames still draw them; the fourth frame reaches 0 and frees them.
    for (int want : {24, 16, 8}) {
        DrawChargingBattery(g, 32);
        EXPECT_EQ(g.content.ChargeFade, want);
        EXPECT_GT(g.gfx.BatteryLeftImage.width, 0);
    }
    DrawChargingBattery(g, 32);
    EXPECT_EQ(g.content.ChargeFade, 0);
    EXPECT_EQ(g.gfx.BatteryLeftImage.width, 0) << "freed with the fade";
    EXPECT_FALSE(IsChargingBatteryShown(g));
}

TEST_F(Charging, PicturesPerTenPercent) {
    WriteBytes(Gfx("battery0.png"), PngBytes(SolidPicture(30, 20, 0xFF00FF00), true));
    WriteBytes(Gfx("battery10.png"), PngBytes(SolidPicture(31, 20, 0xFF00FF00), true));
    LockGlobals& g = Start();
    UpdateBattery(g, 15, 1);
    // 15 % rounds down to battery10.png; the widths 30 and 31 tell which file was taken.
    EXPECT_EQ(g.gfx.BatteryLeftImage.width, 31);
    EXPECT_EQ(g.gfx.BatteryBodyImage.width, 0);
    EXPECT_EQ(g.layout.BatteryScreenX1, (480 - 31) / 2);
    // The checks above are all EXPECTs, which do not return, so the removal is reached even after
    // a failure and later tests do not find these files.
    std::filesystem::remove(Gfx("battery0.png"));
    std::filesystem::remove(Gfx("battery10.png"));
}

} // namespace
