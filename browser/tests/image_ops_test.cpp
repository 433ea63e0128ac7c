// The browser's image operations on small hand-made Images: the Image blit's clipping, key
// and plane rules, the physical blit, the turns and the dimming.
#include "browser/image_ops.h"
#include "common/blend.h"
#include "common/draw.h"
#include "test_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs each image operation on Images of a few pixels and compares single pixels or the whole
// buffer with values worked out by hand. Fill gives an Image its pixels and, when alpha values are
// passed, its plane; one value alone covers the whole Image. Numbered makes pixels that tell where
// they came from, so a wrong offset shows up as a wrong number. The blits take the destination
// corner, the size (0, 0 for the whole source), the source corner, the mode and an alpha from 0 to
// 32.
void Fill(Image& i, LONG w, LONG h, std::vector<WORD> px, std::vector<BYTE> alpha = {}) {
    ASSERT_TRUE(FillImage(i, w, h, std::move(px), std::move(alpha)));
}

// Pixel values that name their column and row: 100 × row + column.
void Numbered(Image& i, LONG w, LONG h) {
    // Row 2, column 3 becomes 203. The numbers stay distinct only while the width is at most 100.
    std::vector<WORD> px;
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++)
            px.push_back((WORD)(100 * y + x));
    Fill(i, w, h, px);
}

std::vector<WORD> Pixels(const Image& i) {
    return std::vector<WORD>(i.pixels, i.pixels + (size_t)i.width * i.height);
}

// The expected blends are computed with this format while the drawing uses the Display's own, so
// the two must agree. The mask leaves gaps between the colour fields, with green moved up by 16,
// so that one multiplication can scale all three.
constexpr PixelFormat k565{16, 0x07E0F81F};

struct ImageOps : ::testing::Test {
    Display d; // RGB565 unless a case sets RGB555
};

TEST_F(ImageOps, ClippingSkipsWhatLiesOutside) {
    Image source, dest;
    Numbered(source, 10, 10);
    Fill(dest, 5, 5, {0xFFFF});
    // The destination is 5 wide and starts at column 3 of the source, so columns 3 to 7 fill it
    // and columns 8 and 9 fall off the right edge.
    ASSERT_TRUE(DrawImageIntoImage(dest, d, source, -3, 0, 0, 0, 0, 0, BlitSrcCopy, 32));
    for (LONG x = 0; x < 5; x++)
        EXPECT_EQ(dest.pixels[x], 3 + x) << "source columns 3 to 7";
    Fill(dest, 5, 5, {0xFFFF});
    ASSERT_TRUE(DrawImageIntoImage(dest, d, source, 0, -2, 0, 0, 0, 0, BlitSrcCopy, 32));
    EXPECT_EQ(dest.pixels[0], 200) << "the first two rows skipped";
    // A negative source corner counts as 0: nothing is read before the source.
    Fill(dest, 5, 5, {0xFFFF});
    // The 3 × 3 rectangle starts two columns left of the source and one row above it. Only its
    // last column and its last two rows hold pixels, so drawing starts at destination (2, 1), not
    // at (0, 0).
    ASSERT_TRUE(DrawImageIntoImage(dest, d, source, 0, 0, 3, 3, -2, -1, BlitSrcCopy, 32));
    EXPECT_EQ(dest.pixels[0], 0xFFFF);
    EXPECT_EQ(dest.pixels[1 * 5 + 2], 0) << "source (0, 0) lands where it would have";
    EXPECT_EQ(dest.pixels[2 * 5 + 2], 100);
    // Entirely outside: nothing drawn, still a success; no destination pixels: 0.
    EXPECT_TRUE(DrawImageIntoImage(dest, d, source, 9, 9, 0, 0, 0, 0, BlitSrcCopy, 32));
    Image empty;
    EXPECT_FALSE(DrawImageIntoImage(empty, d, source, 0, 0, 0, 0, 0, 0, BlitSrcCopy, 32));
}

TEST_F(ImageOps, TheKeyIsTheRectanglesCorner) {
    Image source, dest;
    Numbered(source, 6, 6);
    // This is source (4, 3). With the rectangle starting at (2, 2) it lands on destination (2, 1),
    // which must stay untouched like the corner.
    source.pixels[3 * 6 + 4] = 202; // the key's value again, further in
    Fill(dest, 4, 4, {0xFFFF});
    ASSERT_TRUE(DrawImageIntoImage(dest, d, source, 0, 0, 4, 4, 2, 2, BlitColorKey, 32));
    EXPECT_EQ(dest.pixels[0], 0xFFFF) << "(2, 2) is the key";
    EXPECT_EQ(dest.pixels[1 * 4 + 2], 0xFFFF) << "as is every pixel equal to it";
    EXPECT_EQ(dest.pixels[1], 203);
    // With rows skipped above the destination, the key is the first row drawn.
    Fill(dest, 4, 4, {0xFFFF});
    // Moving up by one drops source row 2, so the key is read from (2, 3), which is 302. Its
    // neighbour 303 is then drawn at destination pixel 1.
    ASSERT_TRUE(DrawImageIntoImage(dest, d, source, 0, -1, 4, 4, 2, 2, BlitColorKey, 32));
    EXPECT_EQ(dest.pixels[0], 0xFFFF) << "(2, 3) is the key now";
    EXPECT_EQ(dest.pixels[1], 303);
}

TEST_F(ImageOps, PlanesDecideBeforeTheMode) {
    const WORD kDest = 0x0000, kSrc = 0xFFFF, kKey = 0x1234;
    // Worked example: a source plane of 20 with alpha 16 gives 20 × 16 >> 5 = 10, so the pixel
    // moves 10/32 of the way to the source. Without planes, BlitSrcCopy at alpha 0 still copies in
    // full, because that mode does not use the alpha, and the modes 1003 and 7 draw nothing.
    struct Case {
        bool dest_plane, source_plane;
        DWORD mode;
        BYTE alpha;
        WORD want;           // pixel 1 (pixel 0 is the key)
        int want_dest_alpha; // -1: no plane
    } cases[] = {
        // both planes (source plane 20): A = 20 × alpha >> 5; mode ignored
        {true, true, 1003, 32, BlendPixel(kDest, kSrc, 20, k565), 20},
        {true, true, BlitColorKey, 16, BlendPixel(kDest, kSrc, 10, k565), 10},
        {true, true, BlitCopy, 0, kDest, 9}, // A = 0: skipped, plane untouched
        // destination plane only: key skipped, alpha written
        {true, false, BlitSrcCopy, 32, kSrc, 32},
        {true, false, 1003, 16, BlendPixel(kDest, kSrc, 16, k565), 16},
        {true, false, BlitCopy, 0, kDest, 9},
        // source plane only
        {false, true, 1003, 32, BlendPixel(kDest, kSrc, 20, k565), -1},
        {false, true, BlitCopy, 16, BlendPixel(kDest, kSrc, 10, k565), -1},
        // no planes: the mode
        {false, false, BlitCopy, 16, BlendPixel(kDest, kSrc, 16, k565), -1},
        {false, false, BlitCopy, 32, kSrc, -1},
        {false, false, BlitColorKey, 16, BlendPixel(kDest, kSrc, 16, k565), -1},
        {false, false, BlitSrcCopy, 0, kSrc, -1},
        {false, false, 1003, 32, kDest, -1},
        {false, false, 7, 32, kDest, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dest_plane << c.source_plane << " mode " << c.mode
                                        << " alpha " << (int)c.alpha);
        // New Images for each case, so a plane from the case before cannot change which rule
        // applies.
        Image source, dest;
        if (c.source_plane)
            Fill(source, 2, 1, {kKey, kSrc}, {20, 20});
        else
            Fill(source, 2, 1, {kKey, kSrc});
        if (c.dest_plane)
            Fill(dest, 2, 1, {kDest}, {9});
        else
            Fill(dest, 2, 1, {kDest});
        // The result is true even where nothing is drawn, as with alpha 0 or a mode that has no
        // rule.
        ASSERT_TRUE(DrawImageIntoImage(dest, d, source, 0, 0, 0, 0, 0, 0, c.mode, c.alpha));
        EXPECT_EQ(dest.pixels[1], c.want);
        if (c.want_dest_alpha >= 0) {
            EXPECT_EQ(dest.alpha[1], c.want_dest_alpha);
        }
        if (c.dest_plane && !c.source_plane) {
            EXPECT_EQ(dest.alpha[0], 9) << "the key is skipped";
        }
    }
}

TEST_F(ImageOps, Rgb555BlendsWithItsOwnSpread) {
    // The Display must carry the 555 spread before the blit: green has five bits here, not six,
    // and the 565 mask would cut the fields in the wrong places.
    d.spread_shift = 15;
    d.spread_mask = 0x01F07C1F;
    Image source, dest;
    Fill(source, 2, 1, {0x001F, 0x03E0}); // the key, then green
    Fill(dest, 2, 1, {0x7C00});           // red
    ASSERT_TRUE(DrawImageIntoImage(dest, d, source, 0, 0, 0, 0, 0, 0, BlitColorKey, 16));
    EXPECT_EQ(dest.pixels[0], 0x7C00);
    // Red falls from 31 and green rises from 0. Both end at 15, since half of 31 is 15.5 and the
    // fraction is dropped.
    EXPECT_EQ(dest.pixels[1], (WORD)(15 << 10 | 15 << 5)) << "each field moved halfway";
}

TEST_F(ImageOps, PhysicalDrawingIgnoresTheRotation) {
    Image source;
    Numbered(source, 3, 2);
    std::vector<WORD> first;
    // The same call is made under each turn code. The first buffer is kept and the later ones must
    // equal it pixel for pixel, so a blit that followed the rotation would fail on the second
    // pass.
    for (BYTE turn : {0, 1, 2, 4}) {
        Display screen;
        MakeTestDisplay(screen, 8, 6, turn);
        ASSERT_TRUE(DrawImagePhysical(source, screen, 2, 1, 0, 0, 0, 0, BlitSrcCopy, 32));
        std::vector<WORD> bytes(screen.back_buffer, screen.back_buffer + 48);
        EXPECT_EQ(PhysicalPixel(screen, 2, 1), 0);
        // Source pixel (2, 1), numbered 102, drawn from the corner (2, 1), lands at (4, 2).
        EXPECT_EQ(PhysicalPixel(screen, 4, 2), 102);
        if (first.empty())
            first = bytes;
        else
            EXPECT_EQ(bytes, first) << "turn " << (int)turn;
    }
    Display screen;
    MakeTestDisplay(screen, 8, 6);
    Image empty;
    EXPECT_FALSE(DrawImagePhysical(empty, screen, 0, 0, 0, 0, 0, 0, BlitSrcCopy, 32));
    // Clipped to the physical screen.
    EXPECT_TRUE(DrawImagePhysical(source, screen, 7, 5, 0, 0, 0, 0, BlitSrcCopy, 32));
    EXPECT_EQ(PhysicalPixel(screen, 7, 5), 0);
}

TEST_F(ImageOps, QuarterTurns) {
    Image i;
    Numbered(i, 3, 2); // 0 1 2 / 100 101 102
    // Turn code 1 puts at new (x, y) the old pixel of column y, counted from the bottom row up:
    // new (0, 0) is the old (0, 1), which is 100. Width and height change places.
    ASSERT_TRUE(RotateImageInPlace(i, 1));
    EXPECT_EQ(i.width, 2);
    EXPECT_EQ(i.height, 3);
    EXPECT_EQ(Pixels(i), (std::vector<WORD>{100, 0, 101, 1, 102, 2}))
        << "the top row is the old left column read bottom to top";
    Numbered(i, 3, 2);
    ASSERT_TRUE(RotateImageInPlace(i, 2));
    // A half turn keeps the 3 × 2 shape and reverses the order of the pixels.
    EXPECT_EQ(Pixels(i), (std::vector<WORD>{102, 101, 100, 2, 1, 0}));
    Numbered(i, 3, 2);
    ASSERT_TRUE(RotateImageInPlace(i, 4));
    // Code 4 turns the other way from code 1: the top row is the old right column read from top to
    // bottom, 2 then 102.
    EXPECT_EQ(Pixels(i), (std::vector<WORD>{2, 102, 1, 101, 0, 100}));
    Numbered(i, 3, 2);
    ASSERT_TRUE(RotateImageInPlace(i, 3)); // not a turn code: unchanged
    EXPECT_EQ(Pixels(i), (std::vector<WORD>{0, 1, 2, 100, 101, 102}));

    // Four quarter turns restore pixels and plane.
    Fill(i, 3, 2, {1, 2, 3, 4, 5, 6}, {10, 11, 12, 13, 14, 15});
    // The shape alternates between 3 × 2 and 2 × 3, so the turn runs on both, and the alpha plane
    // has to move along with its pixels.
    for (int k = 0; k < 4; k++)
        ASSERT_TRUE(RotateImageInPlace(i, 1));
    EXPECT_EQ(Pixels(i), (std::vector<WORD>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(std::vector<BYTE>(i.alpha, i.alpha + 6), (std::vector<BYTE>{10, 11, 12, 13, 14, 15}));
    Image empty;
    EXPECT_FALSE(RotateImageInPlace(empty, 1));
    EXPECT_EQ(empty.width, 0);
}

TEST_F(ImageOps, FreeTurnInFixedPoint) {
    Image source, dest;
    Fill(source, 240, 180, {0xFFFF}, {32});
    ASSERT_TRUE(RotateImageByAngle(dest, source, 30, 0));
    // With the factors 221 and 128 over 256, the width is 240 × 221 / 256 + 180 × 128 / 256 =
    // 207.2 + 90, cut to 297. The height is 120 + 155.4, cut to 275. Exact sines would give nearly
    // 298 and 276.
    EXPECT_EQ(dest.width, 297);
    EXPECT_EQ(dest.height, 275);
    EXPECT_EQ(dest.pixels[0], 0) << "a black corner";
    EXPECT_EQ(dest.alpha_bytes, 297u * 275u);
    // The source's top-left corner lands at (-minX, 0) = (90, 0).
    EXPECT_EQ(dest.pixels[90], 0xFFFF);

    // Cosine and sine times 256, cut toward zero: 0.866 × 256 = 221.7 becomes 221, and -221.7
    // becomes -221, not -222. The cosine of 60 is pinned at 127 although the exact product is 128,
    // so a change of rounding shows here.
    struct Case {
        int angle, c8, s8;
    } cases[] = {{30, 221, 128}, {60, 127, 221}, {300, 127, -221}, {330, 221, -128}};
    for (const Case& c : cases) {
        int c8 = 0, s8 = 0;
        TurnFactors(c.angle, &c8, &s8);
        EXPECT_EQ(c8, c.c8) << c.angle;
        EXPECT_EQ(s8, c.s8) << c.angle;
    }

    // The plane outside the source keeps what it held.
    Image small, out;
    // The turned square is about 5.7 on a side, smaller than the 6 × 6 Image it goes into. The old
    // alpha of 7 differs from the source's 32, so bytes that were not written can be told apart.
    Fill(small, 4, 4, {0xFFFF}, {32});
    Fill(out, 6, 6, {0x1111}, {7});
    ASSERT_TRUE(RotateImageByAngle(out, small, 45, 0));
    bool kept = false;
    for (DWORD k = 0; k < out.alpha_bytes; k++)
        if (out.pixels[k] == 0) kept = kept || out.alpha[k] == 7;
    EXPECT_TRUE(kept);
    Image empty;
    EXPECT_FALSE(RotateImageByAngle(out, empty, 30, 0));
}

TEST_F(ImageOps, ReserveLikeEmptiesAndMakesRoom) {
    Image source, dest;
    Fill(source, 20, 10, {1});
    Fill(dest, 2, 2, {5}, {3});
    ASSERT_TRUE(ReserveImageLike(dest, source));
    // The 2 × 2 picture is gone although the buffers were made ready: width 0 marks the Image as
    // empty until something is drawn into it.
    EXPECT_EQ(dest.width, 0);
    // 20 × 10 pixels of two bytes each make 400.
    EXPECT_GE(dest.pixel_capacity, 400u);
    Image empty;
    EXPECT_FALSE(ReserveImageLike(dest, empty));
}

TEST_F(ImageOps, DimmingTheBackBuffer) {
    struct Case {
        BYTE shift;
        DWORD mask;
        WORD white;
        BYTE level;
        WORD want;
    } cases[] = {
        {16, 0x07E0F81F, 0xFFFF, 16, (WORD)(15 << 11 | 31 << 5 | 15)},
        {16, 0x07E0F81F, 0xFFFF, 32, 0xFFFF},
        {16, 0x07E0F81F, 0xFFFF, 0, 0},
        {15, 0x01F07C1F, 0x7FFF, 16, (WORD)(15 << 10 | 15 << 5 | 15)},
        {15, 0x01F07C1F, 0x7FFF, 32, 0x7FFF},
        {15, 0x01F07C1F, 0x7FFF, 0, 0},
    };
    // At level 16, a field of 31 becomes 31 × 16 >> 5 = 15 and the six-bit green 63 becomes 31.
    // Level 32 must leave white exactly as it was, and level 0 must give black.
    for (const Case& c : cases) {
        Display screen;
        MakeTestDisplay(screen, 4, 3);
        screen.spread_shift = c.shift;
        screen.spread_mask = c.mask;
        for (int k = 0; k < 12; k++)
            screen.back_buffer[k] = c.white;
        DimBackBuffer(screen, c.level);
        for (int k = 0; k < 12; k++)
            ASSERT_EQ(screen.back_buffer[k], c.want) << (int)c.shift << " " << (int)c.level;
    }
}

} // namespace
