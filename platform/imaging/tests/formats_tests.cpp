// Each format's header, reported format and exact pixels; broken files fail cleanly.
#include "imaging_test_util.h"

namespace {

TestPicture Pattern(unsigned w, unsigned h) {
    TestPicture p = SolidPicture(w, h, 0xFF000000);
    for (unsigned y = 0; y < h; y++)
        for (unsigned x = 0; x < w; x++)
            p.argb[y * w + x] =
                0xFF000000u | (x * 40 & 0xFF) << 16 | (y * 50 & 0xFF) << 8 | ((x + y) * 20 & 0xFF);
    return p;
}

struct FormatCase {
    const char* name;
    Bytes bytes;
    const GUID* raw;
    PixelFormatID format;
};

} // namespace

class Formats : public ImagingTest {};

TEST_F(Formats, HeadersAndReportedFormats) {
    TestPicture p = Pattern(5, 3);
    TestPicture holes = p;
    holes.argb[4] = 0x00000000;
    const FormatCase cases[] = {
        {"png rgb", PngBytes(p, false), &ImageFormatPNG, PixelFormat24bppRGB},
        {"png rgba", PngBytes(p, true), &ImageFormatPNG, PixelFormat32bppARGB},
        // Transparency from a palette's tRNS chunk counts as alpha.
        {"png palette trns", PalettePngBytes(holes), &ImageFormatPNG, PixelFormat32bppARGB},
        {"jpeg", JpegBytes(p), &ImageFormatJPEG, PixelFormat24bppRGB},
        {"bmp", BmpBytes(p), &ImageFormatBMP, PixelFormat24bppRGB},
        {"gif", GifBytes(5, 3, {{p}}), &ImageFormatGIF, PixelFormat24bppRGB},
        {"gif transparent", GifBytes(5, 3, {{holes}}), &ImageFormatGIF, PixelFormat32bppARGB},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        IImage* image = ImageOf(c.bytes);
        ASSERT_NE(image, nullptr);
        ImageInfo info{};
        ASSERT_EQ(image->GetImageInfo(&info), S_OK);
        EXPECT_TRUE(info.RawDataFormat == *c.raw);
        EXPECT_EQ(info.PixelFormat, c.format);
        EXPECT_EQ(info.Width, 5u);
        EXPECT_EQ(info.Height, 3u);
        EXPECT_EQ((info.PixelFormat & PixelFormatAlpha) != 0,
                  (info.Flags & ImageFlagsHasAlpha) != 0);
        image->Release();
    }
}

TEST_F(Formats, LosslessFormatsGiveExactPixels) {
    TestPicture p = Pattern(5, 3);
    TestPicture alpha = p;
    alpha.argb[0] = 0x7F102030; // alpha is kept as it is, not premultiplied
    alpha.argb[7] = 0x00000000;
    const struct {
        const char* name;
        Bytes bytes;
        const TestPicture& want;
    } cases[] = {
        {"png rgb", PngBytes(p, false), p},
        {"png rgba", PngBytes(alpha, true), alpha},
        {"png palette", PalettePngBytes(alpha), alpha},
        {"bmp 24 bottom-up", BmpBytes(p, 24), p},
        {"bmp 32 top-down", BmpBytes(p, 32, true), p},
        {"gif", GifBytes(5, 3, {{p}}), p},
        {"gif interlaced", GifBytes(5, 3, {{p, 10, 0, 0, true}}), p},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        IImage* image = ImageOf(c.bytes);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Pixels(image), c.want.argb);
        image->Release();
    }
    // 16-bit BMP fields of 5 bits are widened to 8.
    TestPicture five = SolidPicture(3, 1, 0xFF000000);
    five.argb = {0xFF08F8F8, 0xFF840000, 0xFF000000};
    IImage* image = ImageOf(BmpBytes(five, 16));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0xFF08FFFF, 0xFF840000, 0xFF000000}));
    image->Release();
}

TEST_F(Formats, JpegIsCloseAndScalesWhileDecoding) {
    IImage* image = ImageOf(JpegBytes(SolidPicture(400, 320, 0xFF3070C0)));
    ASSERT_NE(image, nullptr);
    // Asking for an eighth of the size lets the codec decode at 1/8; the colour holds.
    for (UINT w : {400u, 50u, 37u}) {
        std::vector<uint32_t> px = Pixels(image, w, w * 320 / 400);
        ASSERT_EQ(px.size(), (size_t)w * (w * 320 / 400));
        for (uint32_t c : {px.front(), px[px.size() / 2], px.back()}) {
            EXPECT_NEAR((int)((c >> 16) & 0xFF), 0x30, 3);
            EXPECT_NEAR((int)((c >> 8) & 0xFF), 0x70, 3);
            EXPECT_NEAR((int)(c & 0xFF), 0xC0, 3);
            EXPECT_EQ(c >> 24, 0xFFu);
        }
    }
    image->Release();
}

TEST_F(Formats, BrokenFilesFailCleanly) {
    TestPicture p = Pattern(40, 30);
    const struct {
        const char* name;
        Bytes whole;
    } formats[] = {
        {"png", PngBytes(p, true)},
        {"jpeg", JpegBytes(p)},
        {"gif", GifBytes(40, 30, {{Pattern(10, 20)}, {Pattern(10, 20), 10, 20}})},
        {"bmp", BmpBytes(p)},
    };
    for (auto& f : formats) {
        SCOPED_TRACE(f.name);
        // Cut in the middle of the pixel data: either the image or its pixels fail.
        Bytes cut(f.whole.begin(), f.whole.begin() + f.whole.size() * 2 / 3);
        IImage* image = ImageOf(cut);
        if (image) {
            EXPECT_TRUE(Pixels(image).empty());
            IImage* thumb = nullptr;
            EXPECT_TRUE(FAILED(image->GetThumbnail(10, 10, &thumb)));
            EXPECT_EQ(thumb, nullptr);
            image->Release();
        }
        // Only the signature and a few bytes: no image at all.
        Bytes header(f.whole.begin(), f.whole.begin() + 12);
        HRESULT hr = S_OK;
        IImage* none = ImageOf(header, &hr);
        EXPECT_EQ(none, nullptr);
        EXPECT_TRUE(FAILED(hr));
    }
    HRESULT hr = S_OK;
    EXPECT_EQ(ImageOf(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, &hr), nullptr);
    EXPECT_EQ(hr, IMGERR_CODECNOTFOUND);
    EXPECT_EQ(ImageOf(Bytes{}, &hr), nullptr);
}

TEST_F(Formats, AbsurdSizesAreRefused) {
    // Headers that promise far more pixels than any picture the phone shows.
    Bytes png = PngBytes(SolidPicture(1, 1, 0xFFFFFFFF), false);
    // IHDR width and height sit at bytes 16..23; the chunk's CRC no longer matches, which
    // the reader must not trust either.
    png[16] = 0x00, png[17] = 0x01, png[18] = 0x86, png[19] = 0xA0; // 100000
    png[20] = 0x00, png[21] = 0x01, png[22] = 0x86, png[23] = 0xA0;
    Bytes bmp = BmpBytes(SolidPicture(1, 1, 0xFFFFFFFF));
    bmp[18] = 0xFF, bmp[19] = 0xFF, bmp[20] = 0x00, bmp[21] = 0x00; // 65535 wide
    bmp[22] = 0xFF, bmp[23] = 0xFF, bmp[24] = 0x00, bmp[25] = 0x00; // and high
    Bytes gif = GifBytes(1, 1, {{SolidPicture(1, 1, 0xFFFFFFFF)}});
    gif[6] = 0xFF, gif[7] = 0xFF, gif[8] = 0xFF, gif[9] = 0xFF; // a 65535 × 65535 screen
    for (const Bytes* b : {&png, &bmp, &gif}) {
        IImage* image = ImageOf(*b);
        if (image) {
            EXPECT_TRUE(Pixels(image).empty());
            image->Release();
        }
    }
}
