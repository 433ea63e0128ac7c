// Setting the viewed picture as the wallpaper: its own path, or the zoomed view cropped and
// saved as a 24-bit bitmap that looks like the screen; the bitmap's format; failures.
#include "viewer_fixture.h"

#include "common/tests/test_display.h"
#include "file/files.h"

#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Checks both ways a viewed picture becomes the wallpaper: by the path of its own file, or as a
// bitmap cut from the zoomed view. A test writes a picture to the phone, browses to it, opens it
// with View and, for a crop, zooms in, because the crop follows the zoom buffer's size and the
// current pan. CropToWallpaper leaves the cut image in g.images.ScratchImage, saves it in the
// install folder and stores that path under the given value name, and the tests compare these with
// the screen, the file's bytes and the registry.
class CropTest : public ViewerTest {
  protected:
    std::string Bitmap(const char* name = "lumop.bmp") {
        return PhoneInstall(phone.phone) + "/" + name;
    }
    std::vector<uint8_t> Bytes(const std::string& host) {
        std::ifstream in(host, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
        // The top byte is widened to unsigned before its shift, since 0x80 or more shifted by 24
        // does not fit a signed int.
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
    }
    static uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
        return (uint16_t)(b[at] | b[at + 1] << 8);
    }
    std::u16string Value(LPCWSTR name) {
        // Zeroed first, so a read that writes nothing gives an empty string.
        WCHAR text[MAX_PATH] = {};
        RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, text, MAX_PATH);
        return text;
    }
    void Picture(const std::string& path, const TestPicture& picture, PictureFormat format) {
        ASSERT_TRUE(WritePhonePicture(phone.phone, path, picture, format));
        Browse();
    }
    void ZoomTo(bool full) {
        StartZoom(VK_UP_KEY);
        ASSERT_EQ(g.ViewMode, ViewZoom);
        // With full unset the loop does not run and the first zoom step stays. The limit of 100
        // ends the loop even if the width stops growing short of its maximum.
        for (int i = 0; full && i < 100 && g.viewer.ZoomWidth < g.viewer.ZoomMaxWidth; i++)
            StepZoom(VK_UP_KEY);
    }
};

TEST_F(CropTest, TheBitmapFormat) {
    Image image;
    ASSERT_TRUE(CreateBlankImage(image, g.display, 3, 2, 0, FALSE, 0));
    // Pixels are stored top row first, at y * 3 + x, so index 3 starts the bottom row.
    image.pixels[0] = 0xFFFF; // top row
    image.pixels[3] = 0xF800; // bottom row, first pixel: red
    image.pixels[4] = 0x07E0; // green
    image.pixels[5] = 0x001F; // blue
    std::string host = PhoneInstall(phone.phone) + "/t.bmp";
    ASSERT_EQ(SaveImageBmp(image, u"\\Program Files\\Veyra\\t.bmp"), 1);
    std::vector<uint8_t> b = Bytes(host);
    // A row of three pixels takes 9 bytes, padded to 12, after 54 bytes of headers: 78 in all.
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    struct Field {
        size_t at, size;
        uint32_t value;
    } fields[] = {{2, 4, 0},  {6, 2, 0},  {8, 2, 0},  {10, 4, 54}, {14, 4, 40},
                  {18, 4, 3}, {22, 4, 2}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0},
                  {34, 4, 0}, {38, 4, 0}, {42, 4, 0}, {46, 4, 0},  {50, 4, 0}};
    for (const Field& f : fields)
        EXPECT_EQ(f.size == 4 ? U32(b, f.at) : U16(b, f.at), f.value) << "offset " << f.at;
    // The bottom row first, B G R, padded to 12 bytes.
    const std::vector<uint8_t> bottom = {0, 0, 0xF8, 0, 0xFC, 0, 0xF8, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 54, b.begin() + 66), bottom);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 66, b.begin() + 69),
              (std::vector<uint8_t>{0xF8, 0xFC, 0xF8}));
    // On an RGB555 Display white is 0x7FFF and every field has five bits.
    g.display.green_mask = 0x3E0;
    image.pixels[0] = 0x7FFF;
    ASSERT_EQ(SaveImageBmp(image, u"\\Program Files\\Veyra\\t.bmp"), 1);
    b = Bytes(host);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 66, b.begin() + 69),
              (std::vector<uint8_t>{0xF8, 0xF8, 0xF8}));
    g.display.green_mask = 0x7E0;
    // Nothing to write, or nowhere to write it.
    Image empty;
    EXPECT_EQ(SaveImageBmp(empty, u"\\Program Files\\Veyra\\e.bmp"), 0);
    EXPECT_EQ(SaveImageBmp(image, u"\\No Such Folder\\e.bmp"), 0);
}

TEST_F(CropTest, TheCropLooksLikeTheScreenInEveryTurn) {
    // A portrait picture of four colours; sampled where the screen is one colour around.
    Picture("\\P\\q.png", QuadrantPicture(480, 640, kRed, kGreen, kBlue, kYellow),
            PictureFormat::Png);
    for (BYTE turn : {0, 1, 2, 4}) {
        for (bool full : {true, false}) {
            // The previous pass ended zoomed, so it is left before the turn changes and the layout
            // is computed again.
            LeaveZoom();
            g.RotationQuadrant = turn;
            LayoutBrowserScreen();
            View(0);
            ZoomTo(full);
            if (full) {
                // A negative minimum means the picture is wider than the screen, and a third of
                // the way, such as -80 of -240, puts the crop's corner inside the picture.
                // Otherwise the pan stays as the zoom set it.
                g.PanX = g.PanMinX < 0 ? g.PanMinX / 3 : g.PanX;
                g.PanY = g.PanMinY < 0 ? g.PanMinY / 3 : g.PanY;
            }
            // The pan was changed by hand, so the screen must be drawn again before its pixels can
            // be compared with the crop.
            RedrawScreen();
            ASSERT_TRUE(CropToWallpaper(u"lumop.bmp", u"Wallpaper")) << (int)turn;
            EXPECT_EQ(Value(u"Wallpaper"), u"\\Program Files\\Veyra\\lumop.bmp");
            const Image& crop = g.images.ScratchImage;
            SIZE zoom = GetImageSize(g.images.ZoomBuffer);
            // The crop is the visible part: the smaller of the zoomed picture and the screen on
            // each axis.
            LONG vw = zoom.cx < 240 ? zoom.cx : 240, vh = zoom.cy < 320 ? zoom.cy : 320;
            EXPECT_EQ(crop.width, vw) << (int)turn << full;
            EXPECT_EQ(crop.height, vh) << (int)turn << full;
            // A positive pan is the margin beside a picture smaller than the screen, so the crop's
            // first pixel lies that far in; with a negative pan it lies at the screen's edge.
            LONG ox = g.PanX > 0 ? g.PanX : 0, oy = g.PanY > 0 ? g.PanY : 0;
            int compared = 0;
            for (LONG y = 4; y < crop.height - 4; y += 9)
                for (LONG x = 4; x < crop.width - 4; x += 9) {
                    WORD screen = LogicalPixel(g.display, ox + x, oy + y);
                    // Samples within four pixels of a colour change are skipped, because scaling
                    // may blend the colours there.
                    bool plain = true;
                    for (LONG d : {-4, 4})
                        plain = plain && LogicalPixel(g.display, ox + x + d, oy + y) == screen &&
                                LogicalPixel(g.display, ox + x, oy + y + d) == screen;
                    if (!plain) continue;
                    compared++;
                    EXPECT_EQ(crop.pixels[y * crop.width + x], screen)
                        << (int)turn << " " << full << " at " << x << "," << y;
                }
            // A full 240 x 320 crop offers 26 * 35 = 910 samples; this catches a run in which
            // nearly all were skipped.
            EXPECT_GT(compared, 100);
        }
    }
    std::vector<uint8_t> b = Bytes(Bitmap());
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(U32(b, 18), (uint32_t)g.images.ScratchImage.width);
}

TEST_F(CropTest, TheFullZoomCropHoldsTheVisiblePart) {
    Picture("\\P\\c.png", CoordinatePicture(480, 640), PictureFormat::Png);
    View(0);
    ZoomTo(true);
    g.PanX = -100;
    g.PanY = -200;
    ASSERT_TRUE(CropToWallpaper(u"lumol.bmp", u"WallpaperL"));
    EXPECT_EQ(Value(u"WallpaperL"), u"\\Program Files\\Veyra\\lumol.bmp");
    const Image& crop = g.images.ScratchImage;
    ASSERT_EQ(crop.width, 240);
    ASSERT_EQ(crop.height, 320);
    // At full zoom one buffer pixel is one picture pixel, so a pan of (-100, -200) puts (100, 200)
    // in the first corner and (100 + 239, 200 + 319) in the last.
    EXPECT_EQ(crop.pixels[0], CoordinatePixel(100, 200));
    EXPECT_EQ(crop.pixels[319 * 240 + 239], CoordinatePixel(339, 519));
    std::vector<uint8_t> b = Bytes(Bitmap("lumol.bmp"));
    // A row is 240 * 3 = 720 bytes, already a multiple of four, so it has no padding.
    ASSERT_EQ(b.size(), 54u + 320 * 720);
    // The last image row is stored first.
    WORD p = CoordinatePixel(100, 519);
    // Bytes are in B G R order, so red is the third byte after the headers.
    EXPECT_EQ(b[54 + 2], ((p >> 11) & 0x1F) << 3);
    EXPECT_FALSE(std::filesystem::exists(Bitmap("lumol.bmp.tmp")));
}

TEST_F(CropTest, APictureIsHandedOverByItsPath) {
    struct Case {
        const char* path;
        PictureFormat format;
        bool zoom;
    } cases[] = {{"\\P\\a.png", PictureFormat::Png, false},
                 {"\\P\\b.gif", PictureFormat::Gif, true},
                 {"\\P\\b.gif", PictureFormat::Gif, false}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(Host("\\P"));
        // Removed before each case, so a bitmap found afterwards could only come from this call.
        std::filesystem::remove(Bitmap());
        Picture(c.path, SolidTestPicture(200, 100, kRed), c.format);
        View(0);
        if (c.zoom) ZoomTo(false);
        SetAsWallpaper(u"lumop.bmp", u"Wallpaper");
        std::string path = c.path;
        EXPECT_EQ(Value(u"Wallpaper"), std::u16string(path.begin(), path.end())) << c.path;
        EXPECT_FALSE(std::filesystem::exists(Bitmap())) << c.path;
        LeaveZoom();
    }
}

TEST_F(CropTest, AFailedWriteKeepsTheOldBitmapAndStoresNothing) {
    Picture("\\P\\q.png", QuadrantPicture(480, 640, kRed, kGreen, kBlue, kYellow),
            PictureFormat::Png);
    {
        std::ofstream old(Bitmap(), std::ios::binary);
        old << "the previous wallpaper";
    }
    // The read-only mark makes replacing the old bitmap fail.
    ASSERT_TRUE(SetFileAttributesW(u"\\Program Files\\Veyra\\lumop.bmp", FILE_ATTRIBUTE_READONLY));
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"Wallpaper", u"\\old.png");
    View(0);
    ZoomTo(true);
    std::string shown;
    // The crop call waits in its message box, so another thread must already be there to answer
    // it.
    std::thread answer([&] { shown = TestPhoneAnswerBox(phone.phone, "Image Crop Failed - "); });
    EXPECT_FALSE(CropToWallpaper(u"lumop.bmp", u"Wallpaper"));
    // The join comes before shown is read, since the other thread writes it.
    answer.join();
    EXPECT_NE(shown, "");
    EXPECT_NE(shown.find("Message"), std::string::npos) << shown;
    EXPECT_EQ(Value(u"Wallpaper"), u"\\old.png");
    std::vector<uint8_t> b = Bytes(Bitmap());
    EXPECT_EQ(std::string(b.begin(), b.end()), "the previous wallpaper");
    // The failed save must also leave no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(Bitmap("lumop.bmp.tmp")));
    SetFileAttributesW(u"\\Program Files\\Veyra\\lumop.bmp", FILE_ATTRIBUTE_NORMAL);
}

} // namespace
