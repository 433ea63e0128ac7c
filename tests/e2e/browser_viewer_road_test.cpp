// End-to-end, as a user would go: the real service and lock screen, the browser started as
// the settings program starts it for the portrait wallpaper (the settings program's
// stand-in in its place), the way from the theme's folder to "My Pictures", a picture, or a
// zoomed crop of it, set as the wallpaper, the service restarted as the settings program
// restarts it, and the lock screen showing the new wallpaper.
#include "browser_taps.h"
#include "registry/state.h"
#include "screen_checks.h"
#include "test_pictures.h"
#include "window/message.h"
#include "window/window.h"

#include <sstream>

namespace {

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kYellow = 0xFFE0;
const std::string kPictures = "\\My Documents\\My Pictures";
constexpr int kBackX = 60, kBottomBarY = 750, kFirstRowY = 177, kArrowX = 460;
constexpr int kHeaderY = 50, kWallpaperRowY = 575, kChoiceY = 745, kPortraitX = 100;

size_t LogCount(const TestPhone& p, const std::string& line) {
    size_t n = 0;
    for (const std::string& l : BrowserLog(p))
        if (l == line) n++;
    return n;
}

std::string LastListed(const TestPhone& p) {
    std::string last;
    for (const std::string& l : BrowserLog(p))
        if (l.rfind("nF=", 0) == 0) last = l;
    return last;
}

struct RoadPhone {
    ScopedTestPhone scoped{"default", true};
    TestPhone& p = scoped.phone;
    bool ok = scoped.ok && InstallSettingsStandIn(p) && Preset();

    bool Preset() {
        PresetSetting(u"DebugOn", 1);
        PresetSetting(u"TopCurtain", 0);
        PresetSetting(u"OffLCD", 0);
        PresetSetting(u"ACOffLCD", 0);
        TestPicture quads = QuadrantPicture(480, 800, kRed, kGreen, kBlue, kYellow);
        return WritePhonePicture(p, kPictures + "\\red.png", SolidTestPicture(480, 800, kRed),
                                 PictureFormat::Png) &&
               WritePhonePicture(p, kPictures + "\\zquads.png", quads, PictureFormat::Png) &&
               StartService(p) == 0 &&
               WaitForPost(p, "veyra.exe", "Corvel2", WM_ResendCounts, 20000) &&
               StartSettingsStandIn(p);
    }
    bool Holds(int x, int y, uint16_t colour) {
        return WaitFor([&] {
            Shot shot;
            return TakeShot(p, shot) && shot.at(x, y) == colour;
        });
    }
    // A press and the folder list it loads.
    bool ToList(const std::function<bool()>& press) {
        size_t n = LogCount(p, "loaded folder");
        return WaitForStillScreen(p) && press() &&
               WaitFor([&] { return LogCount(p, "loaded folder") > n; });
    }
    // As the settings program's portrait-wallpaper row: the browser on the stored picture,
    // else on the theme's wallpaper.
    bool BrowseForWallpaper() {
        if (HWND browser = FindWindowW(u"VeyraC", u"VeyraC"))
            return PostMessageW(browser, WM_BrowseMode, RequestWallpaper, 0) &&
                   WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; });
        return StartBrowser(p, "\\Program Files\\Veyra\\gfx\\wallpaper.jpg") == 0 &&
               WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; });
    }
    // The bars, the header's menu, its wallpaper row and Portrait.
    bool SetAsPortrait(Shot* before_menu = nullptr) {
        if (!WaitForStillScreen(p) || !HeldTap(p, 240, 300, 250) || !WaitForStillScreen(p))
            return false;
        if (before_menu && !TakeShot(p, *before_menu)) return false;
        return Tap(p, 240, kHeaderY) && WaitForStillScreen(p) && Tap(p, 240, kWallpaperRowY) &&
               WaitForStillScreen(p) && Tap(p, kPortraitX, kChoiceY);
    }
    // The service and the lock screen ended as the settings program ends them.
    bool EndService() {
        PostMessageW(FindWindowW(LOCK_WINDOW, LOCK_WINDOW), WM_CLOSE, CLOSE_PLAIN, 0);
        PostMessageW(FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW), WM_CLOSE, CLOSE_PLAIN, 0);
        return WaitFor([&] { return !Running(p, "Corvel2.exe") && !Running(p, "veyra.exe"); });
    }
    // Started plainly again: unlocked, the lock screen hidden behind.
    bool Unlocked() {
        size_t counts = Posts(p, "veyra.exe", "Corvel2", WM_ResendCounts).size();
        return EndService() && StartService(p) == 0 && WaitFor([&] {
                   return Posts(p, "veyra.exe", "Corvel2", WM_ResendCounts).size() > counts;
               });
    }
    // As the settings program restarts the service after a save, then the phone locked as
    // the service's "-show" start locks it.
    bool RestartAndLock() {
        if (!EndService()) return false;
        size_t locked = Posts(p, "veyra.exe", "Corvel2", WM_Locked).size();
        if (TestPhoneCtl(p, {"clock", "freeze"}) != 0 || StartService(p, {"-show"}) != 0)
            return false;
        bool done = WaitFor(
            [&] {
                if (Posts(p, "veyra.exe", "Corvel2", WM_Locked).size() > locked) return true;
                TestPhoneCtl(p, {"clock", "advance", "50"});
                return false;
            },
            20000);
        EXPECT_TRUE(done) << "the lock screen locked";
        return TestPhoneCtl(p, {"clock", "run"}) == 0 && done;
    }
};

TEST(BrowserViewerRoad, APictureAndThenAZoomedCropBecomeTheLockScreensWallpaper) {
    RoadPhone r;
    ASSERT_TRUE(r.ok);
    TestPhone& p = r.p;
    ASSERT_TRUE(r.BrowseForWallpaper());
    // The grid of the theme's wallpaper's folder.
    ASSERT_TRUE(
        WaitFor([&] { return HasLine(BrowserLog(p), "RD(\\Program Files\\Veyra\\gfx) 1"); }));
    // Back to the folder list, and up to the phone's root (four folders).
    ASSERT_TRUE(r.ToList([&] { return Tap(p, kBackX, kBottomBarY); }));
    for (int up = 0; up < 4 && LastListed(p) != "nF=4 mc=0"; up++)
        ASSERT_TRUE(r.ToList([&] { return Tap(p, kBackX, kBottomBarY); }));
    ASSERT_EQ(LastListed(p), "nF=4 mc=0");
    // "My Documents" by its arrow, then "My Pictures": its grid.
    ASSERT_TRUE(r.ToList([&] { return HeldTap(p, kArrowX, kFirstRowY); }));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(HeldTap(p, 100, kFirstRowY));
    ASSERT_TRUE(WaitFor([&] { return HasLine(BrowserLog(p), "RD(" + kPictures + ") 1"); }));
    ASSERT_TRUE(r.Holds(60, 160, kRed));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(HeldTap(p, 60, 160));
    ASSERT_TRUE(r.Holds(240, 400, kRed));
    ASSERT_TRUE(r.SetAsPortrait());
    ASSERT_TRUE(WaitFor([&] { return CountRecorded(p, "WatchWallpaper ") >= 2; }));
    EXPECT_EQ(Setting(p, "Wallpaper"), R"(sz "\\My Documents\\My Pictures\\red.png\0")");
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraSettings").foreground; }));
    ASSERT_TRUE(r.RestartAndLock());
    EXPECT_TRUE(r.Holds(240, 400, kRed));

    // Again, from the stored picture's folder: the second picture zoomed to its limit and
    // panned; the lock screen shows the bitmap of what the browser showed.
    ASSERT_TRUE(r.Unlocked());
    ASSERT_TRUE(r.BrowseForWallpaper());
    ASSERT_TRUE(r.Holds(132, 110, kRed)); // the quadrants' cell: its top-left is red
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(HeldTap(p, 132, 110));
    ASSERT_TRUE(r.Holds(100, 100, kRed));
    for (int i = 0; i < 30; i++)
        ASSERT_EQ(TestPhoneCtl(p, {"key", "up"}), 0);
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_EQ(TestPhoneCtl(p, {"drag", "100", "400", "200", "450"}), 0);
    ASSERT_TRUE(r.Holds(330, 440, kRed));
    ASSERT_TRUE(r.Holds(350, 460, kYellow));
    Shot shown;
    ASSERT_TRUE(r.SetAsPortrait(&shown));
    ASSERT_TRUE(WaitFor([&] { return CountRecorded(p, "WatchWallpaper ") >= 4; }));
    EXPECT_EQ(Setting(p, "Wallpaper"), R"(sz "\\Program Files\\Veyra\\lumop.bmp\0")");
    ASSERT_TRUE(r.RestartAndLock());
    // Sampled in the wallpaper's middle, clear of the clock and the slider.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{330, 440}, {350, 460}, {200, 300}})
        EXPECT_TRUE(r.Holds(x, y, shown.at(x, y))) << x << "," << y;
}

} // namespace
