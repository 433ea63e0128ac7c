// End-to-end: the browser's status bar on the 480 x 800 phone shows the battery, the
// signal bars, flight mode and the clock as the phone's state changes.
#include "browser_phone.h"
#include "image_read.h"
#include "screen_checks.h"

namespace {

constexpr int kS = 1; // the default phone is a high-resolution screen

struct StatusScreen : ::testing::Test {
    BrowserPhone b;
    TestPhone& p = b.phone;
    std::string gfx = InstallDir(b.phone) + "/gfx/";
    Shot shot;

    void Open() {
        ASSERT_TRUE(b.ok);
        StartServiceWithLockScreen(p);
        ASSERT_TRUE(StartSettingsStandIn(p));
        ASSERT_EQ(StartBrowser(p, "\\Program Files\\Veyra\\gfx\\wallpaper.jpg"), 0);
        ASSERT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; }));
        ASSERT_TRUE(WaitForPost(p, "VeyraC.exe", "Corvel2", WM_AddClient));
    }
    // Waits for a screenshot on which check is "".
    std::string WaitForScreen(const std::function<std::string()>& check) {
        std::string last = "no screenshot";
        WaitFor([&] {
            if (!TakeShot(p, shot)) return false;
            last = check();
            return last.empty();
        });
        return last;
    }
    // A signal bar k filled from its full height (the pixel above the stubs differs from
    // the bar's background).
    bool BarFull(int k) {
        int x = (1 << kS) + k * (4 << kS);
        return shot.at(x, (11 << kS) - 1) != shot.at(x + (3 << kS), (11 << kS) - 1);
    }
    bool BarStub(int k) {
        int x = (1 << kS) + k * (4 << kS);
        return shot.at(x, (11 << kS)) != shot.at(x + (3 << kS), (11 << kS)) && !BarFull(k);
    }
};

TEST_F(StatusScreen, LowBatteryFillRows) {
    ASSERT_EQ(TestPhoneCtl(p, {"battery", "15"}), 0);
    Open();
    PictureCheck low;
    low.png = gfx + "stsystem.png";
    low.x = 442;
    low.y = 8;
    low.source_x = 132 << kS;
    low.source_y = 8 << kS;
    low.width = 5;
    low.height = 16;
    low.clear = false;
    EXPECT_EQ(WaitForScreen([&] { return CheckPicture(shot, low); }), "");
}

TEST_F(StatusScreen, SignalBarsFollowTheSignal) {
    Open();
    ASSERT_EQ(TestPhoneCtl(p, {"state", "set", "signal", "40"}), 0);
    EXPECT_EQ(
        WaitForScreen([&] { return BarFull(0) && BarFull(1) && BarStub(2) ? "" : "bars not 2"; }),
        "");
}

TEST_F(StatusScreen, FlightModeShowsItsPictureAndNoBars) {
    Open();
    ASSERT_EQ(TestPhoneCtl(p, {"state", "set", "phone-status", "16"}), 0);
    PictureCheck flight;
    flight.png = gfx + "stflight.png";
    flight.x = 1 << kS;
    flight.clear = false;
    std::string error;
    theme::DecodedImage picture;
    ASSERT_TRUE(theme::read_png(flight.png, picture, error)) << error;
    flight.y = ((16 << kS) - (int)picture.height) / 2;
    // The bars would be drawn over the picture's left end.
    ASSERT_GT(picture.width, 5 * (4 << kS));
    EXPECT_EQ(WaitForScreen([&] { return CheckPicture(shot, flight); }), "");
}

TEST_F(StatusScreen, TheClockFollowsTheMinute) {
    Open();
    ASSERT_EQ(TestPhoneCtl(p, {"clock", "set", "2026-03-02T10:15:00"}), 0);
    auto clock_band = [&] {
        std::vector<uint16_t> band;
        for (int y = 0; y < (16 << kS); y++)
            for (int x = 240 - 40; x < 240 + 40; x++)
                band.push_back(shot.at(x, y));
        return band;
    };
    std::vector<uint16_t> first;
    ASSERT_EQ(WaitForScreen([&] {
                  std::vector<uint16_t> now = clock_band();
                  bool same = now == first;
                  first = now;
                  return same ? "" : "moving";
              }),
              "");
    ASSERT_EQ(TestPhoneCtl(p, {"clock", "set", "2026-03-02T11:47:00"}), 0);
    EXPECT_EQ(WaitForScreen([&] { return clock_band() != first ? "" : "same clock"; }), "");
}

} // namespace
