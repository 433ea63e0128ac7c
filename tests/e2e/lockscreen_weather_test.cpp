// The weather block on a locked phone: a weather value another program writes reaches the
// screen through the service, the icon at its place at the lower left; and the home
// screen's databases read on the same road.
#include "common/helpers.h"
#include "image_read.h"
#include "lockscreen_phone.h"
#include "screen_checks.h"
#include "weather_fixtures.h"

#include <gtest/gtest.h>

namespace {

// The opaque pixels of the theme picture show at (x0, y0) of the screen.
bool PictureShown(TestPhone& p, const std::string& picture, int x0, int y0) {
    Shot shot;
    if (!TakeShot(p, shot)) return false;
    theme::DecodedImage icon;
    std::string error;
    if (!theme::read_png(p.folder + "/fs/Program Files/Veyra/gfx/weather/" + picture, icon, error))
        return false;
    int opaque = 0, same = 0;
    for (int y = 0; y < icon.height; y++)
        for (int x = 0; x < icon.width; x++) {
            const uint8_t* px = icon.pixel(x, y);
            if (px[3] < 248 || x0 + x < 0 || x0 + x >= shot.width || y0 + y >= shot.height)
                continue;
            opaque++;
            same += Rgb565(px[0], px[1], px[2]) == shot.at(x0 + x, y0 + y);
        }
    return opaque > 0 && same * 10 >= opaque * 9;
}

struct WeatherPhone : ::testing::Test {
    LockPhone lp;
    TestPhone& p = lp.phone;
    void Lock(BYTE source) {
        ASSERT_TRUE(lp.ok());
        PresetSetting(u"ShowWeather", source);
        PresetDword(u"OffLCD", 0);
        PresetDword(u"ACOffLCD", 0);
        ASSERT_EQ(TestPhoneCtl(p, {"clock", "set", "2026-03-13T09:05:00"}), 0);
        ASSERT_EQ(TestPhoneCtl(p, {"clock", "freeze"}), 0);
        ASSERT_EQ(StartService(p, {"-show"}), 0);
        ASSERT_TRUE(AdvanceUntilLocked(p)); // the curtains close on the frozen clock
    }
    // Frames are drawn on the phone's clock: step it until the picture shows.
    bool ShowsWithin(const std::string& picture, int x, int y) {
        return WaitFor([&] {
            if (PictureShown(p, picture, x, y)) return true;
            TestPhoneCtl(p, {"clock", "advance", "66"});
            return false;
        });
    }
};

TEST_F(WeatherPhone, UserWeatherReachesTheLowerLeft) {
    Lock(5);
    ASSERT_EQ(TestPhoneCtl(p, {"reg", "set", "HKCU\\Software\\Kestrin\\Veyra", "UserWeather", "sz",
                               "W|3|20|12"}),
              0);
    char name[16];
    snprintf(name, sizeof name, "%d.png", MapWeatherIcon(3));
    EXPECT_TRUE(ShowsWithin(name, 10, 600));
    EXPECT_TRUE(HasLine(VeyraLog(p), "Update Weather 5"));
}

TEST_F(WeatherPhone, TheHomeScreensDatabases) {
    WriteManilaWeather(p, u"AAA001,O'HARE,CCC003", 2, 1, {{"O'HARE", "17"}},
                       {{"17", "Friday", "7", "68", "50", "20", "10"},
                        {"17", "Saturday", "12", "59", "41", "15", "5"}},
                       {});
    Lock(7);
    ASSERT_EQ(TestPhoneCtl(p, {"reg", "set", "HKCU\\Software\\HTC\\Manila",
                               "Weather.LastUpdateTime", "dword", "1"}),
              0);
    EXPECT_TRUE(ShowsWithin("HH_WEATHER_07.png", -2, 588));
    // A new day: the lock screen reads Saturday's forecast by itself, no service message.
    ASSERT_EQ(TestPhoneCtl(p, {"clock", "set", "2026-03-13T23:59:59"}), 0);
    EXPECT_TRUE(ShowsWithin("HH_WEATHER_12.png", -2, 588));
}

} // namespace

namespace {

TEST_F(WeatherPhone, TouchFlo2DIsReadWhenTheLockScreenGetsTheFocus) {
    WriteManila2DWeather(1, 0, {{u"fri", u"12", u"68", u"50"}});
    Lock(6);
    // Nothing of the service: the lock screen's wake timer reads it a second after focus.
    EXPECT_TRUE(ShowsWithin("HH_WEATHER_12.png", 0, 584));
}

} // namespace
