// End-to-end: the vendor's extras on the extras phone (480 x 800 with the G-sensor and the
// navigation wheel). A 480 x 360 red picture with a white marker square in its top-left
// corner, shown from y 220: the sensor's reports turn it against the phone's turn, the
// wheel zooms it, and the sensor reports only while the browser runs.
#include "browser_taps.h"
#include "screen_checks.h"
#include "test_pictures.h"
#include "window/message.h"
#include "window/window.h"

namespace {

constexpr uint16_t kRed = 0xF800, kWhite = 0xFFFF;
const std::string kPictures = "\\My Documents\\My Pictures";

struct ExtrasPhone {
    ServicePhone service{"extras"};
    TestPhone& p = service.phone;
    bool ok = service.ok && InstallSettingsStandIn(service.phone) && BrowserPhone::PresetKey();

    bool Start() {
        PresetSetting(u"DebugOn", 1);
        if (!WritePhonePicture(p, kPictures + "\\red.png",
                               MarkerPicture(480, 360, kRed, kWhite, 0, 0, 60), PictureFormat::Png))
            return false;
        if (!StartSettingsStandIn(p) || StartBrowser(p, kPictures + "\\") != 0) return false;
        return WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; }) &&
               Holds({{60, 160, kRed}}) && HeldTap(p, 60, 160) && Holds({{240, 400, kRed}});
    }
    bool Holds(const std::vector<std::tuple<int, int, uint16_t>>& points) {
        return WaitFor([&] {
            Shot shot;
            if (!TakeShot(p, shot)) return false;
            for (auto [x, y, colour] : points)
                if (shot.at(x, y) != colour) return false;
            return true;
        });
    }
    std::string Ctl(const std::vector<std::string>& args) {
        std::string out;
        TestPhoneCtl(p, args, &out);
        return out;
    }
    // The browser's log has the line once more than it had.
    bool Taken(const std::string& line, size_t before) {
        return WaitFor([&] {
            size_t n = 0;
            for (const std::string& l : BrowserLog(p))
                if (l == line) n++;
            return n > before;
        });
    }
    size_t Count(const std::string& line) {
        size_t n = 0;
        for (const std::string& l : BrowserLog(p))
            if (l == line) n++;
        return n;
    }
};

TEST(BrowserViewerExtras, TheGSensorTurnsThePictureAgainstThePhone) {
    ExtrasPhone e;
    ASSERT_TRUE(e.ok);
    TestPhone& p = e.p;
    ASSERT_TRUE(e.Start());
    EXPECT_TRUE(
        WaitFor([&] { return e.Ctl({"gsensor"}).find("reporting 1") != std::string::npos; }));
    // The first report is only stored.
    Shot before;
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(TakeShot(p, before));
    size_t n = e.Count("GSensor 13 2");
    ASSERT_EQ(TestPhoneCtl(p, {"gsensor", "90"}), 0);
    ASSERT_TRUE(e.Taken("GSensor 13 2", n));
    ASSERT_TRUE(WaitForStillScreen(p));
    Shot after;
    ASSERT_TRUE(TakeShot(p, after));
    for (int y = 160; y < 640; y += 7)
        for (int x = 0; x < 480; x += 7)
            ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
    // Turned further clockwise: the picture turns left, its marker to the bottom-left.
    ASSERT_EQ(TestPhoneCtl(p, {"gsensor", "180"}), 0);
    EXPECT_TRUE(e.Holds({{90, 610, kWhite}, {90, 190, kRed}, {30, 400, 0}}));
    ASSERT_EQ(TestPhoneCtl(p, {"gsensor", "90"}), 0);
    EXPECT_TRUE(e.Holds({{30, 250, kWhite}, {450, 250, kRed}}));
    // The program's end stops the reports.
    HWND browser = FindWindowW(u"VeyraC", u"VeyraC");
    ASSERT_NE(browser, 0u);
    ASSERT_TRUE(PostMessageW(browser, WM_CLOSE, 0, 0));
    EXPECT_TRUE(
        WaitFor([&] { return e.Ctl({"gsensor"}).find("reporting 0") != std::string::npos; }));
}

TEST(BrowserViewerExtras, TheWheelZoomsInTheViewerOnly) {
    ExtrasPhone e;
    ASSERT_TRUE(e.ok);
    TestPhone& p = e.p;
    ASSERT_TRUE(e.Start());
    ASSERT_TRUE(WaitForStillScreen(p));
    // Clockwise: 494 x 370 from (-7, 215), so the row above the former top edge turns red.
    ASSERT_TRUE(e.Holds({{240, 217, 0}}));
    ASSERT_EQ(TestPhoneCtl(p, {"wheel", "cw"}), 0);
    EXPECT_TRUE(e.Holds({{240, 217, kRed}, {240, 400, kRed}}));
    // Three steps anticlockwise: 410 wide from x 35, smaller than it was at first.
    ASSERT_EQ(TestPhoneCtl(p, {"wheel", "ccw", "3"}), 0);
    EXPECT_TRUE(e.Holds({{240, 225, 0}, {10, 400, 0}, {240, 400, kRed}}));
    // Back in the grid the wheel does nothing.
    ASSERT_EQ(TestPhoneCtl(p, {"key", "enter"}), 0);
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(HeldTap(p, 240, 400, 250));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, 60, 50));
    ASSERT_TRUE(e.Holds({{60, 160, kRed}}));
    ASSERT_TRUE(WaitForStillScreen(p));
    Shot before, after;
    ASSERT_TRUE(TakeShot(p, before));
    size_t n = e.Count("Rotate Clockwise");
    ASSERT_EQ(TestPhoneCtl(p, {"wheel", "cw"}), 0);
    ASSERT_TRUE(e.Taken("Rotate Clockwise", n));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(TakeShot(p, after));
    for (int y = 100; y < 700; y += 5)
        for (int x = 0; x < 480; x += 5)
            ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
}

} // namespace
