// End-to-end: the browser's thumbnail grid on the default phone (480 x 800, four cells of
// 116 pixels a row, cell (c, r) at (2 + 120c, 100 + 120r)): the pictures in name order,
// damaged files shown as such, the grid following files that come and go, the way back
// to the folder list, the corner that minimises, the menu's sorts and wallpaper folder, and
// a fling.
#include "browser_taps.h"
#include "file/files.h"
#include "screen_checks.h"
#include "test_pictures.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kYellow = 0xFFE0,
                   kMagenta = 0xF81F;
const std::string kPictures = "\\My Documents\\My Pictures";
constexpr int kFirstFolderRowY = 177; // the middle of the folder list's first row

int CellX(int index) {
    return 2 + 120 * (index % 4);
}
int CellY(int index) {
    return 100 + 120 * (index / 4);
}

// Channel by channel within a step or two: a JPEG's solid colour comes back close.
bool Near(uint16_t a, uint16_t b) {
    int d[3] = {(a >> 11) - (b >> 11), ((a >> 5) & 63) - ((b >> 5) & 63), (a & 31) - (b & 31)};
    return std::abs(d[0]) <= 2 && std::abs(d[1]) <= 4 && std::abs(d[2]) <= 2;
}

// Waits until every listed cell shows its colour at its centre.
bool WaitForCells(TestPhone& p, const std::vector<std::pair<int, uint16_t>>& cells) {
    return WaitFor([&] {
        Shot shot;
        if (!TakeShot(p, shot)) return false;
        for (auto [index, colour] : cells)
            if (!Near(shot.at(CellX(index) + 58, CellY(index) + 58), colour)) return false;
        return true;
    });
}

bool Picture(TestPhone& p, const std::string& name, uint16_t colour, PictureFormat format,
             const std::string& folder = kPictures) {
    return WritePhonePicture(p, folder + "\\" + name, SolidTestPicture(200, 200, colour), format);
}

struct GridPhone {
    BrowserPhone b;
    TestPhone& p = b.phone;
    bool ok = b.ok;

    bool Start(const std::string& folder) {
        if (!StartSettingsStandIn(p)) return false;
        if (StartBrowser(p, folder + "\\") != 0) return false;
        // The watch is registered before the pictures are listed.
        std::string registered = "RD(" + folder + ") 1";
        return WaitFor([&] { return HasLine(BrowserLog(p), registered); }) &&
               WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; });
    }
};

TEST(BrowserGrid, CellsInNameOrderWithDamagedFilesMarked) {
    GridPhone g;
    ASSERT_TRUE(g.ok);
    TestPhone& p = g.p;
    ASSERT_TRUE(Picture(p, "red.png", kRed, PictureFormat::Png));
    ASSERT_TRUE(Picture(p, "green.jpg", kGreen, PictureFormat::Jpeg));
    ASSERT_TRUE(Picture(p, "blue.gif", kBlue, PictureFormat::Gif));
    ASSERT_TRUE(Picture(p, "yellow.bmp", kYellow, PictureFormat::Bmp));
    ASSERT_TRUE(WriteDamagedPicture(p, kPictures + "\\broken.jpg", DamagedPicture::CutShort));
    ASSERT_TRUE(WriteDamagedPicture(p, kPictures + "\\empty.png", DamagedPicture::ZeroBytes));
    ASSERT_TRUE(g.Start(kPictures));

    // blue, broken, empty, green, red, yellow.
    ASSERT_TRUE(WaitForCells(p, {{0, kBlue}, {3, kGreen}, {4, kRed}, {5, kYellow}}));
    Shot shot;
    ASSERT_TRUE(TakeShot(p, shot));
    for (int damaged : {1, 2}) {
        int x = CellX(damaged), y = CellY(damaged);
        // "file corrupted." in white on black in the cell's top band...
        int white = 0, black = 0;
        for (int yy = y; yy < y + 20; yy++)
            for (int xx = x; xx < x + 116; xx++) {
                uint16_t px = shot.at(xx, yy);
                white += px == 0xFFFF;
                black += px == 0x0000;
            }
        EXPECT_GT(white, 20) << "cell " << damaged;
        EXPECT_GT(black, 200) << "cell " << damaged;
        // ...and the grid's background below it, as between the cells.
        uint16_t background = shot.at(x + 117, y + 110);
        EXPECT_EQ(shot.at(x + 58, y + 110), background) << "cell " << damaged;
        EXPECT_NE(background, 0x0000);
    }
}

TEST(BrowserGrid, TheGridFollowsFilesThatComeAndGo) {
    GridPhone g;
    ASSERT_TRUE(g.ok);
    TestPhone& p = g.p;
    ASSERT_TRUE(Picture(p, "blue.png", kBlue, PictureFormat::Png));
    ASSERT_TRUE(Picture(p, "green.png", kGreen, PictureFormat::Png));
    ASSERT_TRUE(Picture(p, "red.png", kRed, PictureFormat::Png));
    ASSERT_TRUE(g.Start(kPictures));
    ASSERT_TRUE(WaitForCells(p, {{0, kBlue}, {1, kGreen}, {2, kRed}}));

    // Renamed into the folder from outside it: a cell of its own.
    ASSERT_TRUE(Picture(p, "magenta.png", kMagenta, PictureFormat::Png, "\\My Documents"));
    std::filesystem::rename(PhoneHostPath(p, "\\My Documents\\magenta.png"),
                            PhoneHostPath(p, kPictures + "\\magenta.png"));
    EXPECT_TRUE(WaitForCells(p, {{0, kBlue}, {1, kGreen}, {2, kMagenta}, {3, kRed}}));

    // Deleted: the cells after it close up.
    std::filesystem::remove(PhoneHostPath(p, kPictures + "\\green.png"));
    EXPECT_TRUE(WaitForCells(p, {{0, kBlue}, {1, kMagenta}, {2, kRed}}));
}

TEST(BrowserGrid, APictureCopiedIntoAnEmptyFolderAppears) {
    GridPhone g;
    ASSERT_TRUE(g.ok);
    TestPhone& p = g.p;
    std::filesystem::create_directories(PhoneHostPath(p, kPictures));
    ASSERT_TRUE(g.Start(kPictures));
    Shot before;
    ASSERT_TRUE(TakeShot(p, before));
    EXPECT_FALSE(Near(before.at(CellX(0) + 58, CellY(0) + 58), kYellow));
    ASSERT_TRUE(Picture(p, "yellow.png", kYellow, PictureFormat::Png));
    EXPECT_TRUE(WaitForCells(p, {{0, kYellow}}));
}

TEST(BrowserGrid, BackFromTheGridListsTheParentsVisibleFolders) {
    GridPhone g;
    ASSERT_TRUE(g.ok);
    TestPhone& p = g.p;
    PresetSetting(u"DebugOn", 1);
    ASSERT_TRUE(Picture(p, "red.png", kRed, PictureFormat::Png));
    std::filesystem::create_directories(PhoneHostPath(p, "\\My Documents\\Secret"));
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\Secret", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(g.Start(kPictures));
    ASSERT_TRUE(WaitForCells(p, {{0, kRed}}));

    // The bottom bar's left button: the folder list of "\My Documents", one row long.
    size_t lines = BrowserLog(p).size();
    ASSERT_EQ(TestPhoneCtl(p, {"touch", "60", "750"}), 0);
    auto listed = [&] {
        std::vector<std::string> log = BrowserLog(p);
        return std::find(log.begin() + (long)std::min(lines, log.size()), log.end(),
                         "loaded folder") != log.end();
    };
    ASSERT_TRUE(WaitFor(listed));
    std::vector<std::string> log = BrowserLog(p);
    EXPECT_TRUE(std::find(log.begin() + (long)lines, log.end(), "nF=1 mc=0") != log.end());
    // The list's white page has slid over the whole screen.
    EXPECT_TRUE(WaitFor([&] {
        Shot shot;
        return TakeShot(p, shot) && shot.at(470, 400) == 0xFFFF && shot.at(10, 400) == 0xFFFF;
    }));

    // The "My Pictures" row held 120 ms: its grid again.
    ASSERT_TRUE(HeldTap(p, 100, kFirstFolderRowY));
    EXPECT_TRUE(WaitForCells(p, {{0, kRed}}));
}

TEST(BrowserGrid, TheTopRightCornerMinimisesAndChangesNothing) {
    GridPhone g;
    ASSERT_TRUE(g.ok);
    TestPhone& p = g.p;
    ASSERT_TRUE(Picture(p, "red.png", kRed, PictureFormat::Png));
    ASSERT_TRUE(g.Start(kPictures));
    ASSERT_TRUE(WaitForCells(p, {{0, kRed}}));
    std::string before;
    TestPhoneCtl(p, {"reg", "dump", "HKCU\\Software\\Kestrin\\Veyra"}, &before);

    ASSERT_EQ(TestPhoneCtl(p, {"touch", "470", "10"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(p, "VeyraC").visible; }));
    EXPECT_TRUE(Running(p, "VeyraC.exe"));
    std::string after;
    TestPhoneCtl(p, {"reg", "dump", "HKCU\\Software\\Kestrin\\Veyra"}, &after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(RecordHolds(p, "Watch"));
}

// The grid's menu on this screen: its rows' middles.
constexpr int kMenuButtonX = 240, kBottomBarY = 750;
constexpr int kWallpaperFolderRowY = 415, kSortByTimeRowY = 575;
// The choice bar's buttons.
constexpr int kPortraitX = 100, kLandscapeX = 240;

void SetModified(TestPhone& p, const std::string& name, int minutes_ago) {
    std::filesystem::last_write_time(PhoneHostPath(p, kPictures + "\\" + name),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::minutes(minutes_ago));
}

bool TapMenuRow(TestPhone& p, int y) {
    if (!WaitForStillScreen(p)) return false;
    if (TestPhoneCtl(p, {"touch", std::to_string(kMenuButtonX), std::to_string(kBottomBarY)}) != 0)
        return false;
    return WaitForStillScreen(p) && TestPhoneCtl(p, {"touch", "240", std::to_string(y)}) == 0;
}

TEST(BrowserGrid, MenuSortsByTimeAndSetsTheWallpaperFolder) {
    GridPhone g;
    ASSERT_TRUE(g.ok);
    TestPhone& p = g.p;
    ASSERT_TRUE(Picture(p, "blue.png", kBlue, PictureFormat::Png));
    ASSERT_TRUE(Picture(p, "green.png", kGreen, PictureFormat::Png));
    ASSERT_TRUE(Picture(p, "red.png", kRed, PictureFormat::Png));
    SetModified(p, "red.png", 30);
    SetModified(p, "blue.png", 20);
    SetModified(p, "green.png", 10);
    ASSERT_TRUE(g.Start(kPictures));
    ASSERT_TRUE(WaitForCells(p, {{0, kBlue}, {1, kGreen}, {2, kRed}}));

    // By time, oldest first; again, newest first.
    ASSERT_TRUE(TapMenuRow(p, kSortByTimeRowY));
    EXPECT_TRUE(WaitForCells(p, {{0, kRed}, {1, kBlue}, {2, kGreen}}));
    ASSERT_TRUE(TapMenuRow(p, kSortByTimeRowY));
    EXPECT_TRUE(WaitForCells(p, {{0, kGreen}, {1, kBlue}, {2, kRed}}));

    // The folder as the portrait wallpaper: written once, and the browser steps aside.
    ASSERT_TRUE(TapMenuRow(p, kWallpaperFolderRowY));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_EQ(TestPhoneCtl(p, {"touch", std::to_string(kPortraitX), std::to_string(kBottomBarY)}),
              0);
    ASSERT_TRUE(WaitFor([&] { return RecordHolds(p, "WatchWallpaper "); }));
    EXPECT_EQ(Setting(p, "Wallpaper"), R"(sz "\\My Documents\\My Pictures\\\0")");
    EXPECT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraSettings").foreground; }));
    EXPECT_TRUE(WaitFor([&] { return !FlagsOf(p, "VeyraC").visible; }));
    EXPECT_EQ(CountRecorded(p, "WatchWallpaper "), 1);
    EXPECT_EQ(CountRecorded(p, "WatchWallpaperL "), 0);

    // Asked for the landscape wallpaper, the browser comes back on the folder of the
    // stored one (none yet: the theme's gfx folder); Landscape writes WallpaperL.
    HWND settings = FindWindowW(u"VeyraSettings", u"VeyraSettings");
    ASSERT_TRUE(PostMessageW(settings, STANDIN_BROWSE_REQUEST, RequestWallpaperL, 0));
    ASSERT_TRUE(WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; }));
    ASSERT_TRUE(TapMenuRow(p, kWallpaperFolderRowY));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_EQ(TestPhoneCtl(p, {"touch", std::to_string(kLandscapeX), std::to_string(kBottomBarY)}),
              0);
    ASSERT_TRUE(WaitFor([&] { return RecordHolds(p, "WatchWallpaperL "); }));
    EXPECT_EQ(Setting(p, "WallpaperL"), R"(sz "\\Program Files\\Veyra\\gfx\\\0")");
    EXPECT_EQ(CountRecorded(p, "WatchWallpaper "), 1);
}

TEST(BrowserGrid, AFlingKeepsTheGridMovingAfterThePenLifts) {
    GridPhone g;
    ASSERT_TRUE(g.ok);
    TestPhone& p = g.p;
    // The first two rows red and green, the rest blue and yellow.
    for (int i = 0; i < 100; i++) {
        char name[16];
        snprintf(name, sizeof name, "p%03d.png", i);
        uint16_t colour = i < 8 ? (i % 2 ? kGreen : kRed) : (i % 2 ? kYellow : kBlue);
        ASSERT_TRUE(WritePhonePicture(p, kPictures + "\\" + name, SolidTestPicture(64, 64, colour),
                                      PictureFormat::Png));
    }
    ASSERT_TRUE(g.Start(kPictures));
    ASSERT_TRUE(WaitForCells(p, {{0, kRed}, {1, kGreen}, {4, kRed}, {7, kGreen}}));
    ASSERT_TRUE(WaitForStillScreen(p));

    // A fast upward drag, released at once: the grid goes on moving by itself.
    ASSERT_EQ(TestPhoneCtl(p, {"drag", "240", "600", "240", "250", "60"}), 0);
    Shot first, later;
    ASSERT_TRUE(TakeShot(p, first));
    EXPECT_TRUE(WaitFor([&] { return TakeShot(p, later) && later.pixels != first.pixels; }));
    // It comes to rest more than two rows down, where only blue and yellow cells are.
    ASSERT_TRUE(WaitForStillScreen(p));
    Shot rest;
    ASSERT_TRUE(TakeShot(p, rest));
    for (int cell = 0; cell < 8; cell++) {
        uint16_t px = rest.at(CellX(cell) + 58, CellY(cell) + 58);
        EXPECT_FALSE(Near(px, kRed) || Near(px, kGreen)) << cell;
    }
    // The fling ran past the end and sprang back onto it: the scroll limit (half a screen
    // above the last row's bottom, 400 - 25 * 120) puts the last row at y 380, the grid's
    // background below it.
    constexpr int kLastRowY = 380;
    for (int column = 0; column < 4; column++) {
        uint16_t colour = column % 2 ? kYellow : kBlue;
        int x = CellX(column) + 58;
        EXPECT_TRUE(Near(rest.at(x, kLastRowY + 58), colour)) << column;
        EXPECT_TRUE(Near(rest.at(x, kLastRowY - 120 + 58), colour)) << column;
        uint16_t below = rest.at(x, kLastRowY + 120 + 58);
        EXPECT_FALSE(Near(below, kBlue) || Near(below, kYellow)) << column;
    }
}

TEST(BrowserGrid, AProgramsEndDropsItsFolderWatch) {
    GridPhone g;
    ASSERT_TRUE(g.ok);
    TestPhone& p = g.p;
    ASSERT_TRUE(g.Start(kPictures));
    EXPECT_EQ(TestPhoneStatusCount("folder-watches"), 1);
    // Killed, the browser cannot deregister: the phone drops the watch at its end.
    int host_pid = 0;
    for (const std::string& line : CtlLines(p, {"processes"}))
        if (line.find("VeyraC.exe") != std::string::npos &&
            line.find("running") != std::string::npos)
            host_pid = std::stoi(line.substr(line.find('\t') + 1));
    ASSERT_GT(host_pid, 0);
    ASSERT_EQ(kill(host_pid, SIGKILL), 0);
    EXPECT_TRUE(WaitFor([] { return TestPhoneStatusCount("folder-watches") == 0; }));
}

} // namespace
