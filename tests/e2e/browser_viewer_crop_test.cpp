// End-to-end: zooming a 480 x 800 picture of four coloured quadrants to its limit, panning
// it and setting what the screen shows as the portrait wallpaper; the bitmap is read by an
// independent reader (tests/tools/bmp_probe.py with the system's Python and PIL).
#include "browser_taps.h"
#include "file/files.h"
#include "registry/state.h"
#include "screen_checks.h"
#include "test_pictures.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kYellow = 0xFFE0;
const std::string kPictures = "\\My Documents\\My Pictures";
constexpr int kHeaderY = 50, kWallpaperRowY = 575, kChoiceY = 745, kPortraitX = 100,
              kLandscapeX = 240;

int KeysDelivered(const TestPhone& p) {
    int n = 0;
    for (const std::string& line : TestPhoneJournal(p))
        if (line.find(" input ") != std::string::npos &&
            line.find(" VeyraC 0x100 ") != std::string::npos)
            n++;
    return n;
}

// The reader's answer: header fields by name, pixels as RGB565 by "x,y".
struct Probe {
    std::map<std::string, long long> fields;
    std::map<std::string, uint16_t> pixels;
    bool ok = false;
};

Probe ReadBitmap(const std::string& host, const std::vector<std::pair<int, int>>& points) {
    std::string command = "/usr/bin/python3 " + std::string(VEYRA_SOURCE_DIR) +
                          "/tests/tools/bmp_probe.py '" + host + "'";
    for (auto [x, y] : points)
        command += " " + std::to_string(x) + "," + std::to_string(y);
    Probe probe;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return probe;
    char line[256];
    while (fgets(line, sizeof line, out)) {
        std::istringstream in(line);
        std::string name;
        in >> name;
        if (name == "pixel") {
            int x, y, r, g, b;
            in >> x >> y >> r >> g >> b;
            probe.pixels[std::to_string(x) + "," + std::to_string(y)] = Rgb565(r, g, b);
        } else if (name == "type") {
            std::string value;
            in >> value;
            probe.fields[name] = value == "BM";
        } else {
            long long value = 0;
            in >> value;
            probe.fields[name] = value;
        }
    }
    probe.ok = pclose(out) == 0;
    return probe;
}

struct CropPhone {
    BrowserPhone b;
    TestPhone& p = b.phone;
    bool ok = b.ok;

    // With quads, the picture of four quadrants is the folder's first.
    bool Start(bool quads_first = true) {
        PresetSetting(u"DebugOn", 1);
        // Four quadrants with a white square in the middle of each, so that every zoom
        // step shows.
        TestPicture quads = QuadrantPicture(480, 800, kRed, kGreen, kBlue, kYellow);
        for (unsigned cy : {200u, 600u})
            for (unsigned cx : {120u, 360u})
                for (unsigned y = cy - 20; y < cy + 20; y++)
                    for (unsigned x = cx - 20; x < cx + 20; x++)
                        quads.argb[y * 480 + x] = 0xFFFFFFFF;
        if (!WritePhonePicture(p, kPictures + "\\quads.png", quads, PictureFormat::Png))
            return false;
        if (!StartSettingsStandIn(p) || StartBrowser(p, kPictures + "\\") != 0) return false;
        // The cell shows the picture's middle: its top-left corner is red.
        if (!WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; })) return false;
        if (!quads_first) return Holds(60, 160, kGreen) && HeldTap(p, 60, 160);
        return Holds(12, 110, kRed) && HeldTap(p, 12, 110) && Holds(100, 100, kRed) &&
               Holds(400, 700, kYellow);
    }
    bool Holds(int x, int y, uint16_t colour) {
        return WaitFor([&] {
            Shot shot;
            return TakeShot(p, shot) && shot.at(x, y) == colour;
        });
    }
    // Up until a press changes nothing more; the number of presses that zoomed.
    int ZoomToTheLimit() {
        for (int presses = 0; presses < 40; presses++) {
            Shot before, after;
            if (!WaitForStillScreen(p) || !TakeShot(p, before)) return -1;
            int delivered = KeysDelivered(p);
            if (TestPhoneCtl(p, {"key", "up"}) != 0) return -1;
            if (!WaitFor([&] { return KeysDelivered(p) > delivered; })) return -1;
            if (!WaitForStillScreen(p) || !TakeShot(p, after)) return -1;
            if (after.pixels == before.pixels) return presses;
        }
        return -1;
    }
};

// Brings up the bars with a held tap at (240, held_y), keeps the screen as it is then
// (when shot is given), and chooses Set as wallpaper in the menu, then the choice at x.
void ChooseWallpaper(TestPhone& p, int held_y, int choice_x, Shot* shot = nullptr) {
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(HeldTap(p, 240, held_y, 250));
    ASSERT_TRUE(WaitForStillScreen(p));
    if (shot) {
        ASSERT_TRUE(TakeShot(p, *shot));
    }
    ASSERT_TRUE(Tap(p, 240, kHeaderY));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, 240, kWallpaperRowY));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, choice_x, kChoiceY));
}

TEST(BrowserViewerCrop, TheZoomedViewBecomesTheWallpaperBitmap) {
    CropPhone c;
    ASSERT_TRUE(c.ok);
    TestPhone& p = c.p;
    ASSERT_TRUE(c.Start());
    EXPECT_GT(c.ZoomToTheLimit(), 10);
    // Twice the size, centred: the quadrants meet at the centre; a drag moves them.
    ASSERT_TRUE(c.Holds(230, 390, kRed));
    ASSERT_TRUE(c.Holds(250, 410, kYellow));
    ASSERT_EQ(TestPhoneCtl(p, {"drag", "100", "400", "200", "450"}), 0);
    ASSERT_TRUE(c.Holds(330, 440, kRed));
    ASSERT_TRUE(c.Holds(350, 460, kYellow));
    // The bars, then the screen as the menu is about to open.
    Shot screen;
    ASSERT_NO_FATAL_FAILURE(ChooseWallpaper(p, 300, kPortraitX, &screen));
    ASSERT_TRUE(WaitFor([&] { return CountRecorded(p, "WatchWallpaper ") >= 2; }));
    EXPECT_EQ(Setting(p, "Wallpaper"), R"(sz "\\Program Files\\Veyra\\lumop.bmp\0")");
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(p, "VeyraC").visible; }));

    std::vector<std::pair<int, int>> points;
    for (int y = 150; y < 650; y += 37)
        for (int x = 5; x < 480; x += 43)
            points.push_back({x, y});
    Probe probe = ReadBitmap(InstallDir(p) + "/lumop.bmp", points);
    ASSERT_TRUE(probe.ok);
    const std::map<std::string, long long> expected = {
        {"type", 1},     {"file_size", 0}, {"offset", 54}, {"header_size", 40}, {"width", 480},
        {"height", 800}, {"planes", 1},    {"bits", 24},   {"compression", 0},  {"image_size", 0}};
    for (auto [name, value] : expected)
        EXPECT_EQ(probe.fields[name], value) << name;
    for (auto [x, y] : points)
        EXPECT_EQ(probe.pixels[std::to_string(x) + "," + std::to_string(y)], screen.at(x, y))
            << x << "," << y;
}

TEST(BrowserViewerCrop, AReadOnlyBitmapKeepsTheWallpaper) {
    CropPhone c;
    ASSERT_TRUE(c.ok);
    TestPhone& p = c.p;
    std::string bitmap = InstallDir(p) + "/lumop.bmp";
    {
        std::ofstream old(bitmap, std::ios::binary);
        old << "the previous wallpaper";
    }
    ASSERT_TRUE(SetFileAttributesW(u"\\Program Files\\Veyra\\lumop.bmp", FILE_ATTRIBUTE_READONLY));
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"Wallpaper",
                      u"\\Program Files\\Veyra\\lumop.bmp");
    std::string stored = Setting(p, "Wallpaper");
    ASSERT_TRUE(c.Start());
    ASSERT_EQ(TestPhoneCtl(p, {"key", "up"}), 0);
    ASSERT_NO_FATAL_FAILURE(ChooseWallpaper(p, 300, kPortraitX));
    std::string boxes;
    ASSERT_TRUE(WaitFor([&] {
        TestPhoneCtl(p, {"msgbox"}, &boxes);
        return boxes.find("Image Crop Failed - ") != std::string::npos;
    })) << boxes;
    EXPECT_NE(boxes.find("Message"), std::string::npos) << boxes;
    std::string id = boxes.substr(0, boxes.find_first_of(" \t"));
    ASSERT_EQ(TestPhoneCtl(p, {"msgbox", "answer", id, "ok"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(p, "VeyraC").visible; }));
    EXPECT_EQ(Setting(p, "Wallpaper"), stored);
    std::ifstream in(bitmap, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the previous wallpaper");
    EXPECT_EQ(CountRecorded(p, "WatchWallpaper "), 0);
    SetFileAttributesW(u"\\Program Files\\Veyra\\lumop.bmp", FILE_ATTRIBUTE_NORMAL);
}

TEST(BrowserViewerCrop, ATurnedViewAsTheLandscapeWallpaper) {
    CropPhone c;
    ASSERT_TRUE(c.ok);
    TestPhone& p = c.p;
    ASSERT_TRUE(c.Start());
    // A downward swipe at the right: a quarter turn to the right, 480 x 288 on the screen.
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_EQ(TestPhoneCtl(p, {"drag", "400", "200", "400", "600"}), 0);
    ASSERT_TRUE(c.Holds(10, 300, kBlue)); // the bottom-left quadrant is now at the top-left
    EXPECT_GT(c.ZoomToTheLimit(), 10);
    Shot screen;
    ASSERT_NO_FATAL_FAILURE(ChooseWallpaper(p, 400, kLandscapeX, &screen));
    ASSERT_TRUE(WaitFor([&] { return CountRecorded(p, "WatchWallpaperL ") >= 2; }));
    EXPECT_EQ(Setting(p, "WallpaperL"), R"(sz "\\Program Files\\Veyra\\lumol.bmp\0")");
    EXPECT_EQ(CountRecorded(p, "WatchWallpaper "), 0);
    // Twice 480 x 288 is 960 x 576: the screen shows all of its height, from y 112.
    std::vector<std::pair<int, int>> points;
    for (int y = 60; y < 560; y += 31)
        for (int x = 5; x < 480; x += 43)
            points.push_back({x, y});
    Probe probe = ReadBitmap(InstallDir(p) + "/lumol.bmp", points);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.fields["width"], 480);
    EXPECT_EQ(probe.fields["height"], 576);
    for (auto [x, y] : points)
        EXPECT_EQ(probe.pixels[std::to_string(x) + "," + std::to_string(y)], screen.at(x, y + 112))
            << x << "," << y;
}

TEST(BrowserViewerCrop, AZoomedGifIsHandedOverByItsPath) {
    CropPhone c;
    ASSERT_TRUE(c.ok);
    TestPhone& p = c.p;
    ASSERT_TRUE(WritePhonePicture(p, kPictures + "\\a.gif", SolidTestPicture(480, 800, kGreen),
                                  PictureFormat::Gif));
    ASSERT_TRUE(c.Start(false));
    ASSERT_TRUE(c.Holds(240, 400, kGreen));
    ASSERT_EQ(TestPhoneCtl(p, {"key", "up"}), 0);
    ASSERT_NO_FATAL_FAILURE(ChooseWallpaper(p, 400, kPortraitX));
    ASSERT_TRUE(WaitFor([&] { return CountRecorded(p, "WatchWallpaper ") >= 2; }));
    EXPECT_EQ(Setting(p, "Wallpaper"), R"(sz "\\My Documents\\My Pictures\\a.gif\0")");
    EXPECT_FALSE(std::filesystem::exists(InstallDir(p) + "/lumop.bmp"));
}

} // namespace
