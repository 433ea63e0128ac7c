// The zoom's decoding on a phone: a picture whose pixels code their own coordinates, loaded
// with its decoder kept, read back through the kept bitmap and the turned crop.
#include "browser/image_ops.h"
#include "common/image_load.h"
#include "test_pictures.h"
#include "test_display.h"

#include <gtest/gtest.h>

namespace {

struct KeptPicture : ::testing::Test {
    ScopedTestPhone phone;
    Display d;
    Image slot;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        MakeTestDisplay(d, 480, 800);
        ASSERT_TRUE(WritePhonePicture(phone.phone, "\\My Pictures\\coded.png",
                                      CoordinatePicture(40, 30), PictureFormat::Png));
        ASSERT_TRUE(LoadImageFile(slot, d, u"\\My Pictures\\coded.png", FitNone, 0, 0, TRUE));
        ASSERT_NE(slot.kept_image, nullptr);
    }
};

TEST_F(KeptPicture, TheKeptBitmapGivesItsPixelsBack) {
    Image zoom;
    ASSERT_TRUE(CreateBitmapFromKeptImage(zoom, d, slot, 40, 30));
    ASSERT_TRUE(CopyKeptBitmapRect(zoom, d, 5, 4, 21, 16));
    ASSERT_EQ(zoom.width, 16);
    ASSERT_EQ(zoom.height, 12);
    EXPECT_EQ(zoom.alpha_bytes, 0u);
    for (LONG y = 0; y < 12; y++)
        for (LONG x = 0; x < 16; x++)
            ASSERT_EQ(zoom.pixels[y * 16 + x], CoordinatePixel(5 + x, 4 + y)) << x << "," << y;
    // Made again at twice the size (the old bitmap let go first), read whole.
    ResetImage(zoom, FALSE);
    ASSERT_TRUE(CreateBitmapFromKeptImage(zoom, d, slot, 80, 60));
    ASSERT_TRUE(CopyKeptBitmapRect(zoom, d, 0, 0, 80, 60));
    EXPECT_EQ(zoom.width, 80);
    EXPECT_EQ(zoom.height, 60);
    // A rectangle outside the bitmap fails and leaves the Image empty.
    EXPECT_FALSE(CopyKeptBitmapRect(zoom, d, 70, 50, 90, 61));
    EXPECT_EQ(zoom.width, 0);
    Image nothing_kept;
    EXPECT_FALSE(CreateBitmapFromKeptImage(zoom, d, nothing_kept, 10, 10));
}

TEST_F(KeptPicture, TheTurnedCropDecodesWhatTheScreenShows) {
    struct Case {
        BYTE code;
        LONG zw, zh, px, py, sw, sh;
        LONG want_w, want_h, first_x, first_y; // the picture pixel at the crop's (0, 0)
    } cases[] = {
        {0, 40, 30, -5, -4, 16, 12, 16, 12, 5, 4},  {2, 40, 30, -5, -4, 16, 12, 16, 12, 19, 14},
        {1, 30, 40, -5, -4, 12, 16, 16, 12, 4, 13}, {4, 30, 40, -5, -4, 12, 16, 16, 12, 20, 5},
        {0, 40, 30, 10, -4, 60, 12, 40, 12, 0, 4}, // narrower than the screen: all of its width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << (int)c.code << " px " << c.px);
        Image crop;
        ASSERT_TRUE(CropImageTurned(crop, d, slot, c.zw, c.zh, c.px, c.py, c.sw, c.sh, c.code));
        ASSERT_EQ(crop.width, c.want_w);
        ASSERT_EQ(crop.height, c.want_h);
        for (LONG y = 0; y < crop.height; y++)
            for (LONG x = 0; x < crop.width; x++)
                ASSERT_EQ(crop.pixels[y * crop.width + x],
                          CoordinatePixel(c.first_x + x, c.first_y + y))
                    << x << "," << y;
    }
    // Panned past the picture: the rectangle would leave the decoded picture.
    Image crop;
    EXPECT_FALSE(CropImageTurned(crop, d, slot, 40, 30, -50, -4, 16, 12, 0));
    EXPECT_EQ(crop.width, 0);
    EXPECT_FALSE(CropImageTurned(crop, d, slot, 40, 30, -5, -4, 16, 12, 3));
}

} // namespace
