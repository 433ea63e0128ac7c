// Image: sizing, emptying with and without its buffers, the colour key and box fitting.
#include "common/image.h"
#include "test_display.h"

#include <gtest/gtest.h>

namespace {

// Covers how an Image gets its size and buffers, how it is emptied, and the arithmetic that fits
// one size to another. CreateBlankImage fills both bytes of a pixel with the given value and takes
// the Display's size when both sides are 0. An Image tracks the bytes in use apart from the bytes
// reserved, which lets ResetImage empty it while later calls reuse its memory.
TEST(Image, BlankImageTakesScreenSizeAndFill) {
    Display d;
    MakeTestDisplay(d, 480, 800);
    Image img;
    ASSERT_TRUE(CreateBlankImage(img, d, 0, 0, 0x10, FALSE, 0));
    EXPECT_EQ(GetImageSize(img).cx, 480);
    EXPECT_EQ(GetImageSize(img).cy, 800);
    EXPECT_EQ(img.pixels[0], 0x1010);
    EXPECT_EQ(img.pixels[480 * 800 - 1], 0x1010);
    EXPECT_EQ(img.alpha_bytes, 0u);
    ASSERT_TRUE(CreateBlankImage(img, d, 3, 2, 0xFF, TRUE, 7));
    EXPECT_EQ(img.pixels[5], 0xFFFF);
    EXPECT_EQ(img.alpha_bytes, 6u);
    EXPECT_EQ(img.alpha[5], 7);
}

TEST(Image, ResetKeepsBuffersForTheNextSizing) {
    Display d;
    MakeTestDisplay(d, 10, 10);
    Image img;
    ASSERT_TRUE(CreateBlankImage(img, d, 20, 20, 0, TRUE, 32));
    WORD* pixels = img.pixels;
    BYTE* alpha = img.alpha;
    ResetImage(img, FALSE);
    EXPECT_EQ(GetImageSize(img).cx, 0);
    EXPECT_EQ(img.alpha_bytes, 0u);
    // pixel_bytes is what the current picture uses and pixel_capacity what is allocated, here 20 *
    // 20 * 2 = 800. Code that walks the pixels must go by the first.
    EXPECT_EQ(img.pixel_bytes, 0u);
    EXPECT_EQ(img.pixel_capacity, 800u); // kept
    ASSERT_TRUE(CreateBlankImage(img, d, 20, 20, 0, TRUE, 32));
    EXPECT_EQ(img.pixels, pixels); // no new allocation
    EXPECT_EQ(img.alpha, alpha);
    // A smaller picture reuses the buffer; its bytes in use are its own size.
    ASSERT_TRUE(CreateBlankImage(img, d, 5, 5, 0, FALSE, 0));
    EXPECT_EQ(img.pixels, pixels);
    EXPECT_EQ(img.pixel_bytes, 50u);
    EXPECT_EQ(img.pixel_capacity, 800u);
    ResetImage(img, TRUE);
    EXPECT_EQ(img.pixels, nullptr);
    EXPECT_EQ(img.pixel_capacity, 0u);
}

TEST(Image, BadSizesFailAndKeepTheImage) {
    Display d;
    MakeTestDisplay(d, 10, 10);
    Image img;
    ASSERT_TRUE(CreateBlankImage(img, d, 4, 4, 0, FALSE, 0));
    EXPECT_FALSE(CreateBlankImage(img, d, -1, 4, 0, FALSE, 0));
    // The picture would need 20,000,000,000 bytes, more than 32 bits can count. Bad sizes are
    // refused before the Image is touched, so the 4 by 4 picture survives, whereas a failed file
    // load empties it.
    EXPECT_FALSE(CreateBlankImage(img, d, 100000, 100000, 0, FALSE, 0));
    EXPECT_EQ(GetImageSize(img).cx, 4);
    EXPECT_EQ(GetImageSize(img).cy, 4);
}

TEST(Image, AlphaFromColourKey) {
    Display d;
    MakeTestDisplay(d, 10, 10);
    Image img;
    ASSERT_TRUE(CreateBlankImage(img, d, 3, 1, 0, FALSE, 0));
    img.pixels[0] = 0xF81F; // magenta
    img.pixels[1] = 0x1234;
    img.pixels[2] = 0xF81F;
    // Pixels equal to the key get alpha 0 and the rest get the value passed in; an Image without
    // pixels is refused.
    ASSERT_TRUE(MakeAlphaFromColorKey(img, 32));
    EXPECT_EQ(img.alpha_bytes, 3u);
    EXPECT_EQ(img.alpha[0], 0);
    EXPECT_EQ(img.alpha[1], 32);
    EXPECT_EQ(img.alpha[2], 0);
    Image empty;
    EXPECT_FALSE(MakeAlphaFromColorKey(empty, 32));
}

TEST(Image, FitSizeToBox) {
    // Columns are the box, the size going in and the size expected. For 640x480 in 240x320 the
    // width limits: 480 * 240 / 640 = 180.
    struct Case {
        LONG bw, bh, w, h, ew, eh;
    } cases[] = {
        {240, 320, 640, 480, 240, 180}, {240, 320, 480, 640, 240, 320},
        {240, 320, 100, 0, 240, 0},    // first MulDiv is -1: the width takes the box's
        {100, 100, 199, 100, 100, 50}, // 50.25 rounds to 50
        {100, 100, 100, 199, 50, 100},
    };
    for (const Case& c : cases) {
        LONG w = c.w, h = c.h;
        FitSizeToBox(c.bw, c.bh, &w, &h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
    LONG w = 1;
    FitSizeToBox(10, 10, &w, nullptr); // nothing to do without both
    EXPECT_EQ(w, 1);
}

TEST(Image, FitSizeInBox) {
    LONG w = 100, h = 50;
    FitSizeInBox(96, 96, &w, &h);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 48);
    w = 100, h = 50;
    // The height takes the box's 120 and the width follows as 100 * 120 / 50 = 240, so the result
    // can be wider than the box.
    FitSizeInBox(96, 120, &w, &h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 120);
    w = 0, h = 0; // a side of 0 is left alone rather than divided by
    FitSizeInBox(96, 96, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(Image, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(MulDivRound(5, 1, 2), 3);
    EXPECT_EQ(MulDivRound(-5, 1, 2), -3);
    EXPECT_EQ(MulDivRound(7, 1, 0), -1);
    // The product is 2 to the power of 33, too large for a 32-bit result, and gives -1 just as a
    // zero divisor does.
    EXPECT_EQ(MulDivRound(0x40000000, 8, 1), -1);
}

} // namespace
