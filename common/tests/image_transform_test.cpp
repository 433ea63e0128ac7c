// Drawing into Images and the transforms, on small hand-made Images.
#include "common/blend.h"
#include "common/draw.h"
#include "common/image_transform.h"
#include "test_display.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

void Fill(Image& i, LONG w, LONG h, std::vector<WORD> px, std::vector<BYTE> alpha = {}) {
    ASSERT_TRUE(FillImage(i, w, h, std::move(px), std::move(alpha)));
}

std::vector<WORD> Pixels(const Image& i) {
    return std::vector<WORD>(i.pixels, i.pixels + (size_t)i.width * i.height);
}

std::vector<BYTE> Alpha(const Image& i) {
    if (!i.alpha_bytes) return {};
    return std::vector<BYTE>(i.alpha, i.alpha + i.alpha_bytes);
}

// Pixels numbered by position, so that where each one went can be read back.
void Numbered(Image& i, LONG w, LONG h, bool alpha = false) {
    std::vector<WORD> px;
    std::vector<BYTE> a;
    for (LONG k = 0; k < w * h; k++) {
        px.push_back((WORD)(k + 1));
        a.push_back((BYTE)(k + 1));
    }
    Fill(i, w, h, px, alpha ? a : std::vector<BYTE>{});
}

struct DisplayFixture : ::testing::Test {
    Display d;
    void SetUp() override { MakeTestDisplay(d, 8, 8); }
};

} // namespace

typedef DisplayFixture DrawIntoImage;

TEST_F(DrawIntoImage, ThePlanesAndModesDecide) {
    const PixelFormat f{16, 0x07E0F81F};
    const WORD half = BlendPixel(kBlack, kWhite, 16, f), half_red = BlendPixel(kBlack, kRed, 16, f);
    struct Case {
        const char* name;
        bool dest_plane, source_plane;
        DWORD mode;
        BYTE alpha;
        WORD want_key, want_other; // the source's key pixel and an other one, drawn on black
        BYTE want_dest_alpha;      // for the other pixel (dest plane only)
    };
    const Case cases[] = {
        {"planes, half alpha: half blend", true, true, BlitAlphaKey, 16, half_red, half, 16},
        {"dest plane, SRCCOPY copies all", true, false, BlitSrcCopy, 7, kRed, kWhite, 7},
        {"dest plane, keyed whatever the mode", true, false, BlitCopy, 32, kBlack, kWhite, 32},
        {"source plane only", false, true, BlitColorKey, 32, kRed, kWhite, 0},
        {"BlitCopy blends every pixel", false, false, BlitCopy, 32, kRed, kWhite, 0},
        {"BlitColorKey skips the key", false, false, BlitColorKey, 16, kBlack, half, 0},
        {"SRCCOPY copies", false, false, BlitSrcCopy, 0, kRed, kWhite, 0},
        {"BlitAlphaKey without planes draws nothing", false, false, BlitAlphaKey, 32, kBlack,
         kBlack, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image dest, source;
        Fill(dest, 2, 1, {kBlack}, c.dest_plane ? std::vector<BYTE>{0} : std::vector<BYTE>{});
        // The first pixel of the source rectangle is its key.
        Fill(source, 2, 1, {kRed, kWhite},
             c.source_plane ? std::vector<BYTE>{32} : std::vector<BYTE>{});
        ASSERT_TRUE(DrawImageOnImage(dest, d, source, 0, 0, 0, 0, 0, 0, c.mode, c.alpha));
        EXPECT_EQ(dest.pixels[0], c.want_key);
        EXPECT_EQ(dest.pixels[1], c.want_other);
        if (c.dest_plane) {
            EXPECT_EQ(dest.alpha[1], c.want_dest_alpha);
        }
    }
}

TEST_F(DrawIntoImage, BlendsInTheDisplaysFormat) {
    // RGB555: the same blend as drawing on the back buffer uses, in that format's spread.
    d.spread_shift = 15;
    d.spread_mask = 0x01F07C1F;
    Image dest, source;
    Fill(dest, 2, 1, {0x7C00});           // red
    Fill(source, 2, 1, {0x001F, 0x03E0}); // the key, then green
    ASSERT_TRUE(DrawImageOnImage(dest, d, source, 0, 0, 0, 0, 0, 0, BlitColorKey, 16));
    EXPECT_EQ(dest.pixels[0], 0x7C00);
    EXPECT_EQ(dest.pixels[1], BlendPixel(0x7C00, 0x03E0, 16, PixelFormat{15, 0x01F07C1F}));
    EXPECT_EQ(dest.pixels[1], (WORD)(15 << 10 | 15 << 5)) << "each field moved halfway";
}

TEST_F(DrawIntoImage, ClipsAgainstBothImages) {
    Image dest, source;
    Fill(dest, 4, 4, {kBlack});
    Numbered(source, 3, 3);
    // A negative position skips source rows and columns; the far edges clip too.
    ASSERT_TRUE(DrawImageOnImage(dest, d, source, -1, -2, 0, 0, 0, 0, BlitSrcCopy, 32));
    EXPECT_EQ(Pixels(dest), (std::vector<WORD>{8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Fill(dest, 4, 4, {kBlack});
    ASSERT_TRUE(DrawImageOnImage(dest, d, source, 3, 3, 0, 0, 1, 1, BlitSrcCopy, 32));
    EXPECT_EQ(dest.pixels[15], 5);
    // A source rectangle outside the source draws nothing, and reads nothing outside it.
    Fill(dest, 4, 4, {kBlack});
    EXPECT_TRUE(DrawImageOnImage(dest, d, source, 0, 0, 5, 5, 7, 0, BlitSrcCopy, 32));
    EXPECT_TRUE(DrawImageOnImage(dest, d, source, 0, 0, 0, 0, -4, -4, BlitSrcCopy, 32));
    EXPECT_EQ(dest.pixels[0], 1); // negative source coordinates count from 0
    EXPECT_EQ(dest.pixels[1 + 4], 5);
    Image empty;
    EXPECT_FALSE(DrawImageOnImage(dest, d, empty, 0, 0, 0, 0, 0, 0, BlitSrcCopy, 32));
}

TEST(ImageTransforms, QuarterTurnsAndMirror) {
    Image src, out;
    Numbered(src, 3, 2, true); // 1 2 3 / 4 5 6
    const struct {
        BYTE turn;
        LONG w, h;
        std::vector<WORD> px;
    } cases[] = {
        {1, 2, 3, {4, 1, 5, 2, 6, 3}},
        {2, 3, 2, {6, 5, 4, 3, 2, 1}},
        {4, 2, 3, {3, 6, 2, 5, 1, 4}},
        {3, 3, 2, {1, 2, 3, 4, 5, 6}}, // any other code copies
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.turn);
        ASSERT_TRUE(RotateImage(out, src, c.turn));
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_EQ(Pixels(out), c.px);
        EXPECT_EQ(Alpha(out), std::vector<BYTE>(c.px.begin(), c.px.end()))
            << "the plane turns along";
    }
    // A picture may be turned into itself.
    ASSERT_TRUE(RotateImage(src, src, 1));
    EXPECT_EQ(Pixels(src), cases[0].px);
    Numbered(src, 3, 2);
    ASSERT_TRUE(MirrorImage(out, src));
    EXPECT_EQ(Pixels(out), (std::vector<WORD>{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(out.alpha_bytes, 0u) << "no plane in, none out";
}

TEST(ImageTransforms, CropFillsWhatTheSourceDoesNotCover) {
    Image src, out;
    std::vector<WORD> rows;
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 100; x++)
            rows.push_back((WORD)(y * 100 + x));
    Fill(src, 100, 80, rows);
    ASSERT_TRUE(CropImage(out, src, 50, 50, 10, 60, 0xFF));
    ASSERT_EQ(out.width, 50);
    ASSERT_EQ(out.height, 50);
    EXPECT_EQ(out.pixels[0], 6010);
    EXPECT_EQ(out.pixels[19 * 50 + 49], 7959);
    EXPECT_EQ(out.pixels[20 * 50], 0xFFFF);
    // Past the source's right edge nothing is read: those columns keep the fill.
    ASSERT_TRUE(CropImage(out, src, 30, 2, 90, 0, 0x10));
    EXPECT_EQ(out.pixels[9], 99);
    EXPECT_EQ(out.pixels[10], 0x1010);
    ASSERT_TRUE(CropImage(out, src, 0, 0, 0, 0, 0));
    EXPECT_EQ(Pixels(out), rows);
}

TEST(ImageTransforms, ResizeSamplesAndReflectionMirrors) {
    Display d;
    Image src, out;
    Numbered(src, 4, 4, true);
    ASSERT_TRUE(ResizeImage(out, d, src, 2, 2));
    EXPECT_EQ(Pixels(out), (std::vector<WORD>{1, 3, 9, 11})); // (0,0) (2,0) (0,2) (2,2)
    EXPECT_EQ(Alpha(out), (std::vector<BYTE>{1, 3, 9, 11}));
    Numbered(src, 3, 1);
    ASSERT_TRUE(ResizeImage(out, d, src, 2, 1));
    EXPECT_EQ(Pixels(out), (std::vector<WORD>{1, 2})); // fx 384
    ASSERT_TRUE(ResizeImage(out, d, src, 0, 3));
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.alpha_bytes, 0u);

    std::vector<WORD> rows;
    for (int y = 0; y < 61; y++)
        for (int x = 0; x < 100; x++)
            rows.push_back((WORD)y);
    Fill(src, 100, 61, rows);
    ASSERT_TRUE(MakeReflection(out, src, 0));
    ASSERT_EQ(out.height, 30);
    EXPECT_EQ(out.pixels[0], 60);
    EXPECT_EQ(out.pixels[29 * 100], 31);
    EXPECT_EQ(Alpha(out), std::vector<BYTE>(3000, 20));
    ASSERT_TRUE(MakeReflection(out, src, 500)); // never more rows than the source has
    EXPECT_EQ(out.height, 61);
    EXPECT_EQ(out.pixels[60 * 100], 0);
}

TEST(ImageTransforms, BlurAveragesInsideTheBorderAndClampsEvenKernels) {
    Display d;
    MakeTestDisplay(d, 8, 8);
    Image src, out;
    std::vector<WORD> px(100, kBlack);
    px[5 * 10 + 5] = (WORD)(9 << 11 | 18 << 5 | 27); // one coloured pixel
    Fill(src, 10, 10, px, {32});
    ASSERT_TRUE(BlurImage(out, d, src, 3));
    EXPECT_EQ(out.pixels[5 * 10 + 5], (WORD)(1 << 11 | 2 << 5 | 3)); // a ninth of each field
    EXPECT_EQ(out.pixels[4 * 10 + 6], (WORD)(1 << 11 | 2 << 5 | 3));
    EXPECT_EQ(out.pixels[3 * 10 + 3], kBlack);
    // The coverage lies r down and right; the border shows the source.
    EXPECT_EQ(out.alpha[1 * 10 + 1], 0);
    EXPECT_EQ(out.alpha[2 * 10 + 2], 32);
    EXPECT_EQ(out.alpha[9 * 10 + 9], 32);
    EXPECT_EQ(out.pixels[0], kBlack);
    // An even kernel sums (k + 1)² pixels over k²: white stays white, not a colour that
    // spilled from one field into the next.
    Fill(src, 10, 10, {kWhite});
    ASSERT_TRUE(BlurImage(out, d, src, 2));
    EXPECT_EQ(Pixels(out), std::vector<WORD>(100, kWhite));
    EXPECT_EQ(out.alpha_bytes, 0u);
    EXPECT_FALSE(BlurImage(out, d, src, 0));
    // RGB555: green is a 5-bit field too.
    d.red_shift = 10;
    d.green_mask = 0x3E0;
    Fill(src, 4, 4, {0x7FFF});
    ASSERT_TRUE(BlurImage(out, d, src, 2));
    EXPECT_EQ(out.pixels[5], 0x7FFF);
}

TEST(ImageTransforms, ShineBand) {
    Image img;
    Fill(img, 100, 2, {kWhite});
    ASSERT_TRUE(ApplyShineBand(img, 10, 30));
    std::vector<BYTE> row(img.alpha, img.alpha + 100);
    std::vector<BYTE> want(100, 0);
    for (int i = 0; i < 10; i++) {
        want[10 + i] = (BYTE)(3 * (i + 1));
        want[20 + i] = 32;
        want[30 + i] = (BYTE)(29 - 3 * i);
    }
    EXPECT_EQ(row, want);
    EXPECT_EQ(std::vector<BYTE>(img.alpha + 100, img.alpha + 200), want);
    // Counted from a negative start; cut at the right edge.
    ASSERT_TRUE(ApplyShineBand(img, -15, 30));
    EXPECT_EQ(img.alpha[0], 32); // the plateau runs from column -5 to 4
    EXPECT_EQ(img.alpha[5], 29);
    EXPECT_EQ(img.alpha[14], 2);
    EXPECT_EQ(img.alpha[15], 0);
    ASSERT_TRUE(ApplyShineBand(img, 95, 30));
    EXPECT_EQ(img.alpha[99], 15);
    EXPECT_EQ(img.alpha[0], 0);
    // Beyond the width, or a band too narrow to divide: nothing changes.
    EXPECT_FALSE(ApplyShineBand(img, 100, 30));
    EXPECT_FALSE(ApplyShineBand(img, 10, 2));
    EXPECT_EQ(img.alpha[99], 15);
}
