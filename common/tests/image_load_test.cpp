// Picture files into Images: the fit modes, PNG alpha, GIF strips and their delays,
// broken files, streams and the decoding of a kept picture.
#include "com/com.h"
#include "com/global_memory.h"
#include "common/dib_convert.h"
#include "common/draw.h"
#include "common/fuzz/image_input.h"
#include "common/image_load.h"
#include "imaging/emulation.h"
#include "ipc/link.h"
#include "picture_files.h"
#include "test_display.h"
#include "test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A phone's file system in a temporary folder (no phone needed for files).
struct LoadFixture : ::testing::Test {
    // Loads generated pictures through the real decoder path and compares the resulting Images
    // with expected sizes, pixels, alpha and frame delays. The fixture points the emulated phone
    // at a temporary folder, Put writes a picture there and returns the path the phone sees, and
    // the loaders then open that path. The Display d decides screen size and pixel format for
    // loading and for the expected pixels alike. Imaging objects are counted against the number
    // taken at the end of SetUp, so a test that ends above it has left one unreleased.
    Display d;
    std::string folder;
    int live = 0;

    void SetUp() override {
        folder = TestMakeTempFolder("load");
        ASSERT_FALSE(folder.empty());
        std::filesystem::create_directories(folder + "/fs/pics");
        // Phone paths resolve under the fs folder inside this one, so \pics\a.png is the file
        // fs/pics/a.png that Put writes.
        LinkSetDeviceFolder(folder);
        MakeTestDisplay(d, 480, 800);
        ASSERT_NE(GetImagingFactory(), nullptr);
        // Taken after the factory has been fetched, so whatever that call creates belongs to the
        // baseline and is not reported as a leak.
        live = ImagingLiveObjects();
    }
    void TearDown() override {
        // The pending count is global to the imaging emulation. Without this reset, a test that
        // sets it would change how decodes answer in the tests after it.
        ImagingSetPendingDecodes(0);
        std::filesystem::remove_all(folder);
    }
    // Writes a picture as \pics\name and returns its phone path.
    std::u16string Put(const std::string& name, const Bytes& bytes) {
        // EXPECT is needed here because the ASSERT macros return without a value and only compile
        // in functions returning void.
        EXPECT_TRUE(WriteBytes(folder + "/fs/pics/" + name, bytes));
        std::string phone = "\\pics\\" + name;
        // Widens the name character by character, which is right only for plain ASCII names.
        return std::u16string(phone.begin(), phone.end());
    }
    // Goes through the Display, so the expected value follows the pixel layout d has at the moment
    // of the call.
    WORD Pixel565(uint32_t argb) { return RgbToPixel(d, argb >> 16, argb >> 8, argb); }
};

// Red fills the left half, green the top half, and blue steps by 8 per column, repeating after 32.
// The channel values use only bits that a 5-6-5 pixel keeps, so nothing is lost to rounding. In an
// 8 by 6 picture, the pixel at x 5, y 1 is right of the middle and in the top half: no red, green
// 0xFC, blue 5 * 8 = 0x28.
TestPicture Quads(unsigned w, unsigned h) {
    TestPicture p = SolidPicture(w, h, 0xFF000000);
    for (unsigned y = 0; y < h; y++)
        for (unsigned x = 0; x < w; x++)
            p.argb[y * w + x] = 0xFF000000u | (x < w / 2 ? 0xF80000u : 0) |
                                (y < h / 2 ? 0x00FC00u : 0) | (x * 8 & 0xF8);
    return p;
}

} // namespace

TEST(FitModes, SizesByModeAndBox) {
    Display d;
    MakeTestDisplay(d, 480, 800);
    // Each row is the mode, the box, the picture's size, the size wanted and the thumbnail flag.
    // Mode 3 only shrinks: 400x300 stays, while 1600x1200 in 480x800 takes the width, 480, and
    // 1200 * 480 / 1600 = 360. Mode 4 also enlarges, so 100x50 becomes 480x240. In mode 2 the last
    // row stays unscaled because its width of 80 is already within the box.
    const struct {
        BYTE mode;
        LONG bw, bh, w, h;
        LONG want_w, want_h;
        bool thumbnail;
    } cases[] = {
        {0, 100, 100, 400, 300, 400, 300, false},
        {3, 480, 800, 400, 300, 400, 300, false},
        {3, 480, 800, 1600, 1200, 480, 360, false},
        {4, 480, 800, 100, 50, 480, 240, false},
        {1, 800, 480, 1600, 1200, 800, 600, false},
        {1, 800, 480, 900, 400, 900, 400, false}, // 400 is within 800: not scaled
        {1, 240, 240, 481, 961, 120, 240, false},
        {1, 800, 480, 1600, 962, 800, 480, false},  // 481 is one off the short side
        {9, 800, 480, 1600, 1200, 800, 600, false}, // any other value acts as 1
        {2, 100, 100, 400, 200, 200, 100, true},    // wider than the box, as it always was
        {2, 100, 120, 400, 200, 120, 60, true},
        {2, 120, 100, 400, 200, 240, 120, true},
        {2, 100, 100, 200, 400, 100, 200, true},
        {2, 100, 100, 80, 400, 80, 400, false},
    };
    for (auto& c : cases) {
        // Names the row in a failure message. The cast matters, since a BYTE would be streamed as
        // a character.
        SCOPED_TRACE(testing::Message() << "mode " << (int)c.mode << " " << c.w << "x" << c.h);
        LONG w, h;
        bool thumb;
        FitModeSize(d, c.mode, c.bw, c.bh, c.w, c.h, &w, &h, &thumb);
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
        EXPECT_EQ(thumb, c.thumbnail);
    }
    // A 0 × 0 box is what the Display draws: its logical size, turned with the screen.
    LONG w, h;
    bool thumb;
    // A square scaled into 480 by 800 is limited by the width, so it becomes 480 by 480.
    FitModeSize(d, 4, 0, 0, 100, 100, &w, &h, &thumb);
    EXPECT_EQ(w, 480);
    MakeTestDisplay(d, 480, 800, 1);
    FitModeSize(d, 4, 0, 0, 100, 100, &w, &h, &thumb);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 480);
    // The square gives 480 on both the upright and the turned screen, so this wide picture is what
    // proves the turn: it takes the full 800, where an upright screen would allow 480.
    FitModeSize(d, 4, 0, 0, 1000, 100, &w, &h, &thumb);
    EXPECT_EQ(w, 800);
}

// TEST_F uses the fixture's name as the suite name, so the alias gives these tests a suite of
// their own while sharing the one fixture class.
typedef LoadFixture LoadImage;

TEST_F(LoadImage, EveryModeGivesItsSizeAndKeepsTheColour) {
    const uint32_t colour = 0xFF3366CC;
    // In 5-6-5 the colour is red 0x33 >> 3 = 6, green 0x66 >> 2 = 25 and blue 0xCC >> 3 = 25.
    const WORD want = Pixel565(colour);
    const struct {
        const char* name;
        Bytes bytes;
        BYTE mode;
        LONG bw, bh, w, h;
    } cases[] = {
        {"big.png", PngBytes(SolidPicture(1600, 1200, colour), false), 3, 480, 800, 480, 360},
        {"small.bmp", BmpBytes(SolidPicture(100, 50, colour)), 4, 480, 800, 480, 240},
        {"wide.jpg", JpegBytes(SolidPicture(1600, 1200, colour), 100), 1, 800, 480, 800, 600},
        {"thumb.png", PngBytes(SolidPicture(400, 200, colour), false), 2, 100, 100, 200, 100},
        {"same.gif", GifBytes(50, 40, {{SolidPicture(50, 40, colour)}}), 0, 10, 10, 50, 40},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        ASSERT_TRUE(LoadImageFile(img, d, Put(c.name, c.bytes).c_str(), c.mode, c.bw, c.bh, FALSE));
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
        EXPECT_EQ(img.alpha_bytes, 0u);
        // Samples the first, a middle and the last pixel. A strip left unfilled at the end of the
        // buffer, or a wrong row length in the conversion, tends to show in the last one.
        for (size_t i :
             {(size_t)0, (size_t)img.width * img.height / 2, (size_t)img.width * img.height - 1}) {
            int r = img.pixels[i] >> 11, g = (img.pixels[i] >> 5) & 63, b = img.pixels[i] & 31;
            // One step of tolerance per channel covers JPEG loss and the arithmetic of scaling;
            // the exact comparison is made on unscaled lossless files in the next test.
            EXPECT_NEAR(r, want >> 11, 1);
            EXPECT_NEAR(g, (want >> 5) & 63, 1);
            EXPECT_NEAR(b, want & 31, 1);
        }
    }
    EXPECT_EQ(ImagingLiveObjects(), live) << "an imaging object was not released";
}

TEST_F(LoadImage, UnscaledPicturesArePixelExact) {
    // Eight columns in two vertical halves make at most 16 colours, which fit a GIF palette, so
    // the GIF can be held to exact pixels like the PNG and the BMP.
    TestPicture p = Quads(8, 6);
    for (auto& [name, bytes] : {std::pair<std::string, Bytes>{"q.png", PngBytes(p, false)},
                                {"q.bmp", BmpBytes(p)},
                                {"q.gif", GifBytes(8, 6, {{p}})}}) {
        SCOPED_TRACE(name);
        Image img;
        ASSERT_TRUE(LoadImageFile(img, d, Put(name, bytes).c_str(), 0, 0, 0, FALSE));
        // Must stop the test on failure, because the loop below indexes the pixels by the size of
        // the source picture.
        ASSERT_EQ(img.width, 8);
        for (size_t i = 0; i < p.argb.size(); i++)
            ASSERT_EQ(img.pixels[i], Pixel565(p.argb[i])) << i;
    }
}

// A picture with every kind of colour change: noise over gradients.
TestPicture Noise(unsigned w, unsigned h, bool alpha) {
    TestPicture p = SolidPicture(w, h, 0xFF000000);
    // A fixed seed makes the same picture on each run, so a failing pixel index can be reproduced.
    uint32_t seed = 12345;
    for (unsigned i = 0; i < w * h; i++) {
        seed = seed * 1103515245u + 12345u;
        // Red rises from left to right, green from top to bottom, and blue is the top byte of the
        // generator.
        uint32_t rgb = ((i % w) * 255 / w) << 16 | ((i / w) * 255 / h) << 8 | (seed >> 24);
        uint32_t a = alpha ? (seed >> 8) & 0xFF : 0xFF;
        // The mask confines this second noise to the low four bits of each channel. The gradients
        // survive, while the bits dropped or rounded in the step to five or six bits vary from
        // pixel to pixel.
        p.argb[i] = a << 24 | (rgb ^ ((seed >> 4) & 0x0F0F0F));
    }
    return p;
}

// Switches a Display to five bits per channel. The fields describe one layout and have to change
// together: 0x3E0 covers green at bits 5 to 9, and moving it up by 15 puts it at bits 20 to 24,
// the top group of 0x01F07C1F, clear of red at bits 10 to 14 and blue at 0 to 4.
void TakeRgb555(Display& d) {
    d.spread_shift = 15;
    d.red_shift = 10;
    d.green_input_shift = 3;
    d.spread_mask = 0x01F07C1F;
    d.green_mask = 0x3E0;
    d.imaging_format = 0x21005;
}

// Opaque pictures at their own size are converted straight from the decoder's pixels:
// they must equal the picture drawn onto a 24-bit section and converted from there, and
// a PNG's alpha must equal the conversion of its pixels one by one; in both formats.
TEST_F(LoadImage, DirectConversionMatchesTheDrawnPicture) {
    // Odd widths exercise row padding: 37 pixels of 24 bits are 111 bytes, which a DIB section
    // pads to 112. The GIF has 84 pixels, so its noise cannot need more colours than a palette
    // holds.
    const struct {
        const char* name;
        Bytes bytes;
        unsigned w, h;
    } cases[] = {
        {"n.jpg", JpegBytes(Noise(37, 23, false), 80), 37, 23},
        {"n.png", PngBytes(Noise(53, 9, false), false), 53, 9},
        {"n.bmp", BmpBytes(Noise(16, 5, false)), 16, 5},
        {"n.gif", GifBytes(21, 4, {{Noise(21, 4, false)}}), 21, 4},
        {"a.png", PngBytes(Noise(45, 7, true), true), 45, 7},
    };
    // The 5-6-5 round has to come first, because TakeRgb555 is not undone. The change ends with
    // this test, as each test gets a fresh fixture.
    for (bool rgb555 : {false, true}) {
        if (rgb555) TakeRgb555(d);
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (rgb555 ? " 555" : " 565"));
            std::u16string path = Put(c.name, c.bytes);
            Image img;
            ASSERT_TRUE(LoadImageFile(img, d, path.c_str(), 0, 0, 0, FALSE));
            ASSERT_EQ(img.width, (LONG)c.w);
            // Opens the file a second time through the factory, so the reference pixels do not
            // depend on what the loader did.
            IImage* picture = nullptr;
            ASSERT_TRUE(
                SUCCEEDED(GetImagingFactory()->CreateImageFromFile(path.c_str(), &picture)));
            // The loader's own result picks the reference: pictures with an alpha plane are
            // checked pixel by pixel, the others against a drawn copy.
            if (img.alpha_bytes) {
                IBitmapImage* bitmap = nullptr;
                ASSERT_TRUE(SUCCEEDED(GetImagingFactory()->CreateBitmapFromImage(
                    picture, c.w, c.h, PixelFormat32bppARGB, InterpolationHintDefault, &bitmap)));
                BitmapData data{};
                RECT all{0, 0, (LONG)c.w, (LONG)c.h};
                ASSERT_TRUE(SUCCEEDED(
                    bitmap->LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data)));
                for (unsigned i = 0; i < c.w * c.h; i++) {
                    // Rows are found through Stride, which may be larger than four bytes per
                    // pixel. A 32-bit ARGB pixel lies in memory as blue, green, red, alpha, hence
                    // q[2], q[1], q[0] for the colour and q[3] for the alpha.
                    const BYTE* q =
                        (const BYTE*)data.Scan0 + (i / c.w) * data.Stride + 4 * (i % c.w);
                    ASSERT_EQ(img.pixels[i], RgbToPixel(d, q[2], q[1], q[0])) << i;
                    ASSERT_EQ(img.alpha[i], (BYTE)((q[3] + 1) >> 3)) << i;
                }
                // The lock has to end before the bitmap is released; data.Scan0 is not valid after
                // it.
                bitmap->UnlockBits(&data);
                bitmap->Release();
            } else {
                Image want;
                // Only provides pixels of the right size and format; ConvertSectionToImage
                // overwrites the fill.
                ASSERT_TRUE(CreateBlankImage(want, d, c.w, c.h, 0, FALSE, 0));
                SectionDc s;
                ASSERT_TRUE(CreateSectionDc(c.w, c.h, &s));
                RECT r{0, 0, (LONG)c.w, (LONG)c.h};
                ASSERT_TRUE(SUCCEEDED(picture->Draw(s.dc, &r, nullptr)));
                ConvertSectionToImage(s.bits, c.w, c.h, want, 0, d);
                DeleteSectionDc(s);
                EXPECT_EQ(std::vector<WORD>(img.pixels, img.pixels + c.w * c.h),
                          std::vector<WORD>(want.pixels, want.pixels + c.w * c.h));
            }
            // Each path ends here, so the picture opened for the reference does not upset the
            // object count below.
            picture->Release();
        }
    }
    EXPECT_EQ(ImagingLiveObjects(), live) << "an imaging object was not released";
}

TEST_F(LoadImage, PngAlphaBecomesAPlaneOfThirtyThirds) {
    TestPicture p = SolidPicture(5, 1, 0xFFFFFFFF);
    // The plane holds (a + 1) >> 3, from 0 to 32. 255 gives 256 >> 3 = 32, 127 gives 16, 6 gives 7
    // >> 3 = 0, and 7 gives 8 >> 3 = 1, the smallest alpha that is not fully transparent.
    const BYTE alphas[5] = {255, 0, 127, 6, 7};
    for (int i = 0; i < 5; i++)
        p.argb[i] = (uint32_t)alphas[i] << 24 | 0x00FF0000;
    Image img;
    ASSERT_TRUE(LoadImageFile(img, d, Put("a.png", PngBytes(p, true)).c_str(), 0, 0, 0, FALSE));
    ASSERT_EQ(img.alpha_bytes, 5u);
    EXPECT_EQ(std::vector<BYTE>(img.alpha, img.alpha + 5), (std::vector<BYTE>{32, 0, 16, 0, 1}));
    EXPECT_EQ(img.pixels[0], Pixel565(0xFFFF0000));
    // Scaled in a mode that shrinks it, the plane comes along at the new size.
    ASSERT_TRUE(LoadImageFile(
        img, d, Put("big.png", PngBytes(SolidPicture(1000, 1000, 0x80FFFFFF), true)).c_str(), 3,
        100, 100, FALSE));
    EXPECT_EQ(img.width, 100);
    EXPECT_EQ(img.alpha_bytes, 10000u);
    // Index 5050 is row 50, column 50, the middle of the plane. The source alpha 0x80 is 128, and
    // 129 >> 3 is 16.
    EXPECT_EQ(img.alpha[5050], 16);
    // Alpha only from PNG names: the same file named .gif has none; nor has a PNG without.
    ASSERT_TRUE(LoadImageFile(img, d, Put("a.gif", PngBytes(p, true)).c_str(), 0, 0, 0, FALSE));
    // The bytes are those of a PNG with alpha, so it is the name that decides whether a plane is
    // made.
    EXPECT_EQ(img.alpha_bytes, 0u);
    ASSERT_TRUE(
        LoadImageFile(img, d, Put("opaque.png", PngBytes(p, false)).c_str(), 0, 0, 0, FALSE));
    EXPECT_EQ(img.alpha_bytes, 0u);
    TestPicture holes = SolidPicture(4, 4, 0xFF00FF00);
    holes.argb[0] = 0;
    ASSERT_TRUE(
        LoadImageFile(img, d, Put("holes.gif", GifBytes(4, 4, {{holes}})).c_str(), 0, 0, 0, FALSE));
    EXPECT_EQ(img.alpha_bytes, 0u);
    EXPECT_EQ(img.pixels[0], 0) << "a transparent GIF pixel is drawn on black";
}

TEST_F(LoadImage, BrokenAndMissingFilesLeaveTheImageEmpty) {
    TestPicture p = Quads(40, 30);
    Bytes png = PngBytes(p, true), jpg = JpegBytes(p),
          gif = GifBytes(40, 30, {{SolidPicture(40, 30, 0xFFFF0000)}}), bmp = BmpBytes(p);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut.png", Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"cut.jpg", Bytes(jpg.begin(), jpg.begin() + jpg.size() / 2)},
        {"cut.gif", Bytes(gif.begin(), gif.begin() + gif.size() / 2)},
        {"cut.bmp", Bytes(bmp.begin(), bmp.begin() + bmp.size() / 2)},
        {"text.png", Bytes{'n', 'o', 'p', 'e'}},
        {"empty.jpg", Bytes{}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        // Starts from a filled 10 by 10 picture, so the zero sizes below prove that a failed load
        // empties an Image that was in use, and not merely that it left an empty one alone.
        ASSERT_TRUE(CreateBlankImage(img, d, 10, 10, 0x55, FALSE, 0));
        // Tries the picture's own size and a scaled one, as opaque pictures at their own size are
        // converted by a different route.
        for (BYTE mode : {0, 3}) {
            EXPECT_FALSE(LoadImageFile(img, d, Put(c.name, c.bytes).c_str(), mode, 20, 20, FALSE));
            EXPECT_EQ(img.width, 0);
            EXPECT_EQ(img.height, 0);
        }
        // Starts at a value no failed load should leave, so the 0 below must have been written by
        // the call.
        UINT frames = 7;
        EXPECT_FALSE(LoadAnimatedGif(img, d, Put(c.name, c.bytes).c_str(), &frames));
        EXPECT_EQ(frames, 0u);
        EXPECT_EQ(img.frame_delays, nullptr);
    }
    Image img;
    EXPECT_FALSE(LoadImageFile(img, d, u"\\pics\\missing.png", 0, 0, 0, FALSE));
    EXPECT_EQ(ImagingLiveObjects(), live);
}

TEST_F(LoadImage, WithoutAPathTheBackBuffer) {
    for (DWORD i = 0; i < d.pixel_count; i++)
        d.back_buffer[i] = (WORD)(i * 7);
    Image img;
    // A null path is a valid request here and copies the back buffer at screen size;
    // LoadAnimatedGif, by contrast, refuses one.
    ASSERT_TRUE(LoadImageFile(img, d, nullptr, 0, 0, 0, FALSE));
    EXPECT_EQ(img.width, 480);
    EXPECT_EQ(img.height, 800);
    EXPECT_EQ(memcmp(img.pixels, d.back_buffer, d.back_buffer_bytes), 0);
}

TEST_F(LoadImage, AKeptPictureDecodesAgainAtAnySize) {
    TestPicture p = Quads(64, 48);
    Image img;
    // The last argument asks the loader to keep the opened picture in kept_image, so it can be
    // decoded again without the file. The pixels themselves are still the 32 by 24 version.
    ASSERT_TRUE(LoadImageFile(img, d, Put("keep.png", PngBytes(p, true)).c_str(), 3, 32, 32, TRUE));
    ASSERT_NE(img.kept_image, nullptr);
    EXPECT_EQ(img.width, 32);
    // The browser's zoom: twice the size, one corner of it.
    Image zoom;
    // The decode calls below fill buffers that are already there, so the caller reserves them
    // first: two bytes per pixel, and one byte per pixel for alpha.
    ASSERT_TRUE(ReserveImagePixels(zoom, 16 * 16 * 2));
    ASSERT_TRUE(ReserveImageAlpha(zoom, 16 * 16));
    // The two sizes are the whole picture as scaled, 128 by 96, and the last four numbers are
    // left, top, right and bottom of the part wanted within it.
    ASSERT_TRUE(DecodeImageArgb(zoom, d, (IImage*)img.kept_image, 128, 96, 0, 0, 16, 16));
    EXPECT_EQ(zoom.pixels[0], Pixel565(p.argb[0]));
    EXPECT_EQ(zoom.alpha[0], 32);
    // Columns 112 to 127 and rows 80 to 95 are the last 16 by 16 block, well inside the half that
    // Quads leaves without red.
    ASSERT_TRUE(DecodeImageNative(zoom, d, (IImage*)img.kept_image, 128, 96, 112, 80, 128, 96));
    EXPECT_EQ(zoom.pixels[255] >> 11, 0) << "the bottom-right quarter has no red";
    // A rectangle larger than the buffers, or outside the decoded size, is refused.
    EXPECT_FALSE(DecodeImageNative(zoom, d, (IImage*)img.kept_image, 128, 96, 0, 0, 17, 16));
    // The bottom edge, 97, lies one row below the decoded height of 96, and the 17 rows would not
    // fit the buffer either.
    EXPECT_FALSE(DecodeImageArgb(zoom, d, (IImage*)img.kept_image, 128, 96, 100, 80, 116, 96 + 1));
    // This rectangle is 16 by 16 and would fit the buffer; it is refused for its left edge alone.
    EXPECT_FALSE(DecodeImageNative(zoom, d, (IImage*)img.kept_image, 128, 96, -1, 0, 15, 16));
    Image no_plane;
    ASSERT_TRUE(ReserveImagePixels(no_plane, 16 * 16 * 2));
    // Decoding with alpha needs both buffers, so enough pixel memory without a plane is not
    // sufficient.
    EXPECT_FALSE(DecodeImageArgb(no_plane, d, (IImage*)img.kept_image, 128, 96, 0, 0, 16, 16));
    // The next keep-load lets the previous picture go; so does a reset.
    ASSERT_TRUE(LoadImageFile(img, d, Put("keep2.bmp", BmpBytes(p)).c_str(), 0, 0, 0, TRUE));
    // One object above the baseline is the new kept picture; two would mean that the previous one
    // was still held.
    EXPECT_EQ(ImagingLiveObjects(), live + 1);
    // FALSE leaves the pixel buffers for reuse, but the kept picture is released all the same.
    ResetImage(img, FALSE);
    EXPECT_EQ(ImagingLiveObjects(), live);
}

TEST_F(LoadImage, LoadsOnTwoThreadsAtOnce) {
    std::u16string a = Put("t1.png", PngBytes(Quads(300, 200), true));
    std::u16string b = Put("t2.jpg", JpegBytes(Quads(300, 200)));
    // Each thread has its own Image and its own result flag, while the Display and the imaging
    // factory are shared. The result goes into a flag, so the checking is left to the main thread.
    auto work = [&](const std::u16string& path, bool* ok) {
        *ok = true;
        // Twenty rounds make it likely that the two threads' decodes overlap.
        for (int i = 0; i < 20; i++) {
            Image img;
            *ok =
                *ok && LoadImageFile(img, d, path.c_str(), 3, 100, 100, FALSE) && img.width == 100;
        }
    };
    bool ok1 = false, ok2 = false;
    std::thread t1(work, a, &ok1), t2(work, b, &ok2);
    // The flags live on this stack and are written by the threads, so both joins must come before
    // they are read or go out of scope.
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1 && ok2);
}

typedef LoadFixture AnimatedGif;

TEST_F(AnimatedGif, FramesSideBySideWithTheirDelays) {
    const uint32_t colours[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFFFFFF};
    std::vector<GifFrameSpec> frames;
    for (int i = 0; i < 5; i++) {
        GifFrameSpec f;
        f.picture = SolidPicture(40, 30, colours[i]);
        // Delays run 5, 10, 15, 20, 25; the third is then set to 0 to reach the default.
        f.delay = (unsigned)(5 * (i + 1));
        frames.push_back(f);
    }
    frames[2].delay = 0;
    std::u16string path = Put("anim.gif", GifBytes(40, 30, frames));
    for (int pending : {0, 1}) {
        SCOPED_TRACE(pending);
        // Each round loads the same file, so waiting for a pending decode must give the same strip
        // as an immediate answer.
        ImagingSetPendingDecodes(pending); // the decoder answers E_PENDING first
        Image img;
        UINT count = 0;
        ASSERT_TRUE(LoadAnimatedGif(img, d, path.c_str(), &count));
        EXPECT_EQ(count, 5u);
        // The strip is as wide as all frames together, 5 * 40, and as high as one.
        EXPECT_EQ(img.width, 200);
        EXPECT_EQ(img.height, 30);
        // Looks at the middle of each frame: row 15 of a 200-pixel strip, column k * 40 + 20. For
        // k = 2 that is 3000 + 100 = 3100.
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(img.pixels[15 * 200 + k * 40 + 20], Pixel565(colours[k])) << k;
        // Frames are numbered from 1 here, while colours and frames above count from 0.
        EXPECT_EQ(GetGifFrameDelay(img, 1), 5);
        EXPECT_EQ(GetGifFrameDelay(img, 5), 25);
        // A zero delay, a frame the file has no delay for, and frame 0 all run at 10.
        EXPECT_EQ(GetGifFrameDelay(img, 3), 10);
        EXPECT_EQ(GetGifFrameDelay(img, 6), 10);
        EXPECT_EQ(GetGifFrameDelay(img, 0), 10);
    }
    // A property shorter than the frame count is not read past.
    Image img;
    ASSERT_TRUE(LoadAnimatedGif(img, d, path.c_str(), nullptr));
    ((PropertyItem*)img.frame_delays)->length = 8;
    EXPECT_EQ(GetGifFrameDelay(img, 3), 10);
    EXPECT_EQ(GetGifFrameDelay(img, 2), 10);
    // img still holds its strip and delays at this point, so neither may depend on a living
    // imaging object.
    EXPECT_EQ(ImagingLiveObjects(), live);
    EXPECT_EQ(GetGifFrameDelay(Image(), 1), 10);
}

TEST_F(AnimatedGif, OtherPicturesAndAbsurdStrips) {
    Image img;
    UINT count = 0;
    ASSERT_TRUE(LoadAnimatedGif(
        img, d, Put("still.jpg", JpegBytes(SolidPicture(30, 20, 0xFF808080))).c_str(), &count));
    // A still picture counts as one frame and has no delay property, so frame_delays can be null
    // after a successful load.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(img.width, 30);
    EXPECT_EQ(img.frame_delays, nullptr);
    EXPECT_FALSE(LoadAnimatedGif(img, d, nullptr, &count));
    // 300 tiny frames on a 16000-pixel-wide screen: the strip would need 96 MB.
    std::vector<GifFrameSpec> frames(300);
    // Each frame is a single pixel, but the strip reserves the full 16000 by 10 screen per frame:
    // 16000 * 10 * 300 * 2 bytes.
    for (auto& f : frames)
        f.picture = SolidPicture(1, 1, 0xFFFFFFFF);
    EXPECT_FALSE(
        LoadAnimatedGif(img, d, Put("wide.gif", GifBytes(16000, 10, frames)).c_str(), &count));
    // The image held the 30-pixel still before, so the refused strip has emptied it.
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.frame_delays, nullptr);
    EXPECT_EQ(GlobalLiveBlocks(), 0) << "the file's memory block was freed";
}

TEST_F(LoadImage, StreamsOfFilesAndTheirPictures) {
    Bytes png = PngBytes(SolidPicture(100, 50, 0xFF00FF00), false);
    IStream* s = nullptr;
    ASSERT_EQ(OpenFileStream(Put("s.png", png).c_str(), &s), S_OK);
    DWORD size = 0;
    ASSERT_EQ(GetStreamSize(s, &size), S_OK);
    EXPECT_EQ(size, png.size());
    Image img;
    // Goes in as the box and comes back as the size reached: 100 by 50 in a 48 by 48 box gives 48
    // by 24.
    LONG bw = 48, bh = 48;
    ASSERT_EQ(DecodeImageStream(img, d, s, &bw, &bh, TRUE), S_OK);
    EXPECT_EQ(img.width, 48);
    EXPECT_EQ(img.height, 24);
    EXPECT_EQ(bw, 48);
    EXPECT_EQ(bh, 24);
    HGLOBAL block = 0;
    // The handle has to be fetched while the stream exists. Releasing the stream does not free the
    // block, so whoever opened it must free it afterwards; GlobalFree returns 0 on success.
    ASSERT_EQ(GetHGlobalFromStream(s, &block), S_OK);
    s->Release();
    EXPECT_EQ(GlobalFree(block), 0u) << "the block stays the caller's";
    EXPECT_LT(OpenFileStream(u"\\pics\\none.png", &s), 0);
    EXPECT_EQ(GetStreamSize(nullptr, &size), E_POINTER);
}

// What the fuzz target found (fuzz/README.md), replayed as it ran each input: every file
// loads or fails cleanly and leaves no object behind.
TEST_F(LoadImage, FuzzFindingsFailCleanly) {
    // Stops with a plain failure if the folder is missing; the directory iterator would throw
    // instead.
    ASSERT_TRUE(std::filesystem::is_directory(VEYRA_FIXTURES));
    for (auto& entry : std::filesystem::directory_iterator(VEYRA_FIXTURES)) {
        if (entry.path().extension() != ".bin") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(RunImageInput(folder + "/fs", d, b.data(), b.size()));
    }
    EXPECT_EQ(ImagingLiveObjects(), live);
}
