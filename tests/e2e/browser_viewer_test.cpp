// End-to-end: the browser's picture viewer on the default phone (480 x 800). Pictures of one
// colour with a white marker square in their top-left corner, 480 x 360 (shown as they are,
// from y 220): moving between them, the bounce at the end, turns by a vertical swipe, the
// screen's rotation, and deleting the viewed picture.
#include "browser_taps.h"
#include "file/files.h"
#include "screen_checks.h"
#include "test_pictures.h"

#include <cstdlib>

namespace {

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;
const std::string kPictures = "\\My Documents\\My Pictures";
constexpr int kMarker = 60;
// The picture's menu, opened from the header's middle button; the choice bar's buttons.
constexpr int kHeaderY = 50, kWallpaperRowY = 575, kDeleteRowY = 655, kChoiceY = 745, kOkX = 140;

int CellX(int index) {
    return 2 + 120 * (index % 4) + 58;
}
int CellY(int index) {
    return 100 + 120 * (index / 4) + 58;
}

bool Picture(TestPhone& p, const std::string& name, uint16_t colour, unsigned w = 480,
             unsigned h = 360) {
    return WritePhonePicture(p, kPictures + "\\" + name,
                             MarkerPicture(w, h, colour, kWhite, 0, 0, kMarker),
                             PictureFormat::Png);
}

bool ShotHolds(TestPhone& p, const std::vector<std::tuple<int, int, uint16_t>>& points) {
    return WaitFor([&] {
        Shot shot;
        if (!TakeShot(p, shot)) return false;
        for (auto [x, y, colour] : points)
            if (x >= shot.width || y >= shot.height || shot.at(x, y) != colour) return false;
        return true;
    });
}

struct ViewerPhone {
    BrowserPhone b;
    TestPhone& p = b.phone;
    bool ok = b.ok;

    bool Start() {
        PresetSetting(u"DebugOn", 1);
        if (!StartSettingsStandIn(p) || StartBrowser(p, kPictures + "\\") != 0) return false;
        return WaitFor([&] { return FlagsOf(p, "VeyraC").foreground; });
    }
    // A held tap on the cell opens the viewer; its picture's colour at the centre.
    bool Open(int index, uint16_t colour) {
        return ShotHolds(p, {{CellX(index), CellY(index), colour}}) &&
               HeldTap(p, CellX(index), CellY(index)) && ShotHolds(p, {{240, 400, colour}});
    }
    bool Drag(int x1, int y1, int x2, int y2) {
        return TestPhoneCtl(p, {"drag", std::to_string(x1), std::to_string(y1), std::to_string(x2),
                                std::to_string(y2)}) == 0;
    }
    // The bars (a tap held past 200 ms), the header's menu, and a row of it.
    bool MenuRow(int y) {
        return WaitForStillScreen(p) && HeldTap(p, 240, 400, 250) && WaitForStillScreen(p) &&
               Tap(p, 240, kHeaderY) && WaitForStillScreen(p) && Tap(p, 240, y) &&
               WaitForStillScreen(p);
    }
};

TEST(BrowserViewer, MovesToTheNeighboursAndBouncesAtTheEnd) {
    ViewerPhone v;
    ASSERT_TRUE(v.ok);
    TestPhone& p = v.p;
    ASSERT_TRUE(Picture(p, "a-red.png", kRed));
    ASSERT_TRUE(Picture(p, "b-green.png", kGreen));
    ASSERT_TRUE(Picture(p, "c-blue.png", kBlue));
    ASSERT_TRUE(v.Start());
    ASSERT_TRUE(v.Open(1, kGreen));
    EXPECT_TRUE(ShotHolds(p, {{30, 250, kWhite}, {240, 210, 0}}));
    ASSERT_TRUE(v.Drag(400, 400, 100, 400));
    EXPECT_TRUE(ShotHolds(p, {{240, 400, kBlue}, {30, 250, kWhite}}));
    // The last picture: the drag bounces it and it stays.
    ASSERT_TRUE(v.Drag(400, 400, 100, 400));
    ASSERT_TRUE(WaitForStillScreen(p));
    EXPECT_TRUE(ShotHolds(p, {{240, 400, kBlue}, {30, 250, kWhite}}));
    ASSERT_EQ(TestPhoneCtl(p, {"key", "left"}), 0);
    EXPECT_TRUE(ShotHolds(p, {{240, 400, kGreen}}));
}

TEST(BrowserViewer, AVerticalSwipeInTheRightThirdTurnsThePicture) {
    ViewerPhone v;
    ASSERT_TRUE(v.ok);
    TestPhone& p = v.p;
    ASSERT_TRUE(Picture(p, "red.png", kRed));
    ASSERT_TRUE(v.Start());
    ASSERT_TRUE(v.Open(0, kRed));
    // Downward: a quarter turn to the right. The picture stands 360 x 480 from (60, 160);
    // its marker is now at the top-right.
    ASSERT_TRUE(v.Drag(400, 200, 400, 600));
    EXPECT_TRUE(ShotHolds(p, {{390, 190, kWhite}, {90, 190, kRed}, {240, 150, 0}}));
    // Upward there: back.
    ASSERT_TRUE(v.Drag(400, 600, 400, 200));
    EXPECT_TRUE(ShotHolds(p, {{30, 250, kWhite}, {450, 250, kRed}}));
}

TEST(BrowserViewer, TheGridAndTheViewerFollowTheScreensTurns) {
    ViewerPhone v;
    ASSERT_TRUE(v.ok);
    TestPhone& p = v.p;
    const std::vector<uint16_t> colours = {kRed, kGreen, kBlue, kRed, kGreen, kBlue, kRed};
    for (size_t i = 0; i < colours.size(); i++)
        ASSERT_TRUE(Picture(p, "p" + std::to_string(i) + ".png", colours[i], 960, 720));
    ASSERT_TRUE(v.Start());
    ASSERT_TRUE(ShotHolds(p, {{CellX(6), CellY(6), kRed}}));
    // Landscape: six columns of 133 pixels; the seventh picture starts the second row.
    ASSERT_EQ(TestPhoneCtl(p, {"rotate", "90"}), 0);
    std::vector<std::tuple<int, int, uint16_t>> cells;
    for (size_t i = 0; i < colours.size(); i++)
        cells.push_back(
            {(int)(2 + 133 * (i % 6) + 65), (int)(100 + 133 * (i / 6) + 65), colours[i]});
    EXPECT_TRUE(ShotHolds(p, cells));
    // The viewer fits the picture to 800 x 480: 640 x 480 from x 80, its marker 40 wide.
    ASSERT_TRUE(HeldTap(p, 2 + 65, 100 + 65));
    EXPECT_TRUE(ShotHolds(p, {{400, 240, kRed}, {100, 36, kWhite}, {170, 36, kRed}, {60, 240, 0}}));
    // Upside down: the marker stays at the top-left of what the user sees.
    ASSERT_EQ(TestPhoneCtl(p, {"rotate", "270"}), 0);
    EXPECT_TRUE(ShotHolds(p, {{400, 240, kRed}, {100, 36, kWhite}, {700, 440, kRed}}));
    ASSERT_EQ(TestPhoneCtl(p, {"rotate", "0"}), 0);
    EXPECT_TRUE(ShotHolds(p, {{240, 400, kRed}, {15, 235, kWhite}}));
}

TEST(BrowserViewer, DeletingShowsTheNextPictureAndClosesTheGrid) {
    ViewerPhone v;
    ASSERT_TRUE(v.ok);
    TestPhone& p = v.p;
    ASSERT_TRUE(Picture(p, "a-red.png", kRed));
    ASSERT_TRUE(Picture(p, "b-green.png", kGreen));
    ASSERT_TRUE(Picture(p, "c-blue.png", kBlue));
    ASSERT_TRUE(v.Start());
    ASSERT_TRUE(v.Open(0, kRed));
    ASSERT_TRUE(v.MenuRow(kDeleteRowY));
    ASSERT_TRUE(Tap(p, kOkX, kChoiceY));
    EXPECT_TRUE(WaitFor(
        [&] { return !std::filesystem::exists(PhoneHostPath(p, kPictures + "\\a-red.png")); }));
    EXPECT_TRUE(ShotHolds(p, {{240, 400, kGreen}}));
    // Back in the grid (the header's left button) the cells have closed up.
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(HeldTap(p, 240, 400, 250));
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, 60, kHeaderY));
    EXPECT_TRUE(ShotHolds(p, {{CellX(0), CellY(0), kGreen}, {CellX(1), CellY(1), kBlue}}));
}

TEST(BrowserViewer, AReadOnlyPictureStaysWithAMessage) {
    ViewerPhone v;
    ASSERT_TRUE(v.ok);
    TestPhone& p = v.p;
    ASSERT_TRUE(Picture(p, "a-red.png", kRed));
    ASSERT_TRUE(Picture(p, "b-green.png", kGreen));
    ASSERT_TRUE(
        SetFileAttributesW(u"\\My Documents\\My Pictures\\a-red.png", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(v.Start());
    ASSERT_TRUE(v.Open(0, kRed));
    ASSERT_TRUE(v.MenuRow(kDeleteRowY));
    ASSERT_TRUE(Tap(p, kOkX, kChoiceY));
    std::string boxes;
    ASSERT_TRUE(WaitFor([&] {
        TestPhoneCtl(p, {"msgbox"}, &boxes);
        return boxes.find("Deletion Failed - ") != std::string::npos;
    })) << boxes;
    EXPECT_NE(boxes.find("Message"), std::string::npos) << boxes;
    std::string id = boxes.substr(0, boxes.find_first_of(" \t"));
    ASSERT_EQ(TestPhoneCtl(p, {"msgbox", "answer", id, "ok"}), 0);
    EXPECT_TRUE(std::filesystem::exists(PhoneHostPath(p, kPictures + "\\a-red.png")));
    EXPECT_TRUE(ShotHolds(p, {{240, 400, kRed}, {30, 250, kWhite}}));
    // The bars are still shown: the header's left button leads back to the grid.
    ASSERT_TRUE(WaitForStillScreen(p));
    ASSERT_TRUE(Tap(p, 60, kHeaderY));
    EXPECT_TRUE(ShotHolds(p, {{CellX(0), CellY(0), kRed}, {CellX(1), CellY(1), kGreen}}));
    SetFileAttributesW(u"\\My Documents\\My Pictures\\a-red.png", FILE_ATTRIBUTE_NORMAL);
}

} // namespace
