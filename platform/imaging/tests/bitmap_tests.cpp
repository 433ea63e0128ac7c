// Bitmaps: locking in every format, the lock rules, scaling and thumbnails, and the
// reference counts of everything the factory hands out.
#include "imaging_test_util.h"

class Bitmaps : public ImagingTest {
  protected:
    // Returns a bitmap holding one reference that the test must release. A fatal assertion cannot
    // be used in a function that returns a value, so callers check for null themselves.
    IBitmapImage* NewBitmap(UINT w, UINT h, PixelFormatID f) {
        IBitmapImage* b = nullptr;
        EXPECT_EQ(factory->CreateNewBitmap(w, h, f, &b), S_OK);
        return b;
    }
};

TEST_F(Bitmaps, LocksConvertBetweenFormats) {
    IBitmapImage* b = NewBitmap(3, 2, PixelFormat32bppARGB);
    ASSERT_NE(b, nullptr);
    BitmapData d{};
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &d), S_OK);
    uint32_t* row0 = (uint32_t*)d.Scan0;
    row0[0] = 0xFFFF0000; // red
    row0[1] = 0x80FFFFFF; // half-transparent white
    ASSERT_EQ(b->UnlockBits(&d), S_OK);

    // Expected values of the first two pixels, read as little-endian integers of the given byte
    // count. Red in 24 bits is stored as 00 00 FF and so reads as 0xFF0000; the 32-bit RGB values
    // show the unused byte as FF.
    const struct {
        PixelFormatID format;
        uint32_t red, white;
        size_t bytes;
    } cases[] = {
        {PixelFormat16bppRGB565, 0xF800, 0xFFFF, 2},
        {PixelFormat16bppRGB555, 0x7C00, 0x7FFF, 2},
        {PixelFormat24bppRGB, 0xFF0000, 0xFFFFFF, 3},
        {PixelFormat32bppRGB, 0xFFFF0000, 0xFFFFFFFF, 4},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead, c.format, &d), S_OK);
        EXPECT_EQ(d.PixelFormat, c.format);
        EXPECT_EQ(d.Width, 3u);
        // At least, not exactly, because rows may be padded: three 24-bit pixels take 9 bytes.
        EXPECT_GE(d.Stride, (LONG)(3 * c.bytes));
        uint32_t red = 0, white = 0;
        // Copies only the pixel's own bytes into a zeroed integer, so the neighbour's bytes do not
        // disturb the comparison.
        memcpy(&red, d.Scan0, c.bytes);
        memcpy(&white, (BYTE*)d.Scan0 + c.bytes, c.bytes);
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(white, c.white); // alpha is dropped, not blended
        ASSERT_EQ(b->UnlockBits(&d), S_OK);
    }
    // A write in another format lands converted; a part of the bitmap can be locked.
    RECT one{2, 1, 3, 2};
    // Right and bottom are exclusive, so this locks the single pixel at column 2, row 1, and Scan0
    // points at that pixel, not at the bitmap's start.
    ASSERT_EQ(b->LockBits(&one, ImageLockModeWrite, PixelFormat16bppRGB565, &d), S_OK);
    *(uint16_t*)d.Scan0 = 0x07E0; // green
    ASSERT_EQ(b->UnlockBits(&d), S_OK);
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormatDontCare, &d), S_OK);
    EXPECT_EQ(d.PixelFormat, PixelFormat32bppARGB);
    // Stride counts bytes, so the step to row 1 is made on a byte pointer before indexing column
    // 2. Green 0x07E0 has all six bits set and widens to 255, and a format without alpha comes
    // back opaque.
    EXPECT_EQ(((uint32_t*)((BYTE*)d.Scan0 + d.Stride))[2], 0xFF00FF00u);
    EXPECT_EQ(row0[1], 0x80FFFFFFu) << "non-premultiplied ARGB keeps its colour";
    ASSERT_EQ(b->UnlockBits(&d), S_OK);
    b->Release();
}

TEST_F(Bitmaps, LockRules) {
    IBitmapImage* b = NewBitmap(4, 4, PixelFormat16bppRGB565);
    ASSERT_NE(b, nullptr);
    BitmapData d{}, e{};
    // The first reaches column 5 of a bitmap 4 wide; the second has equal left and right edges.
    RECT outside{2, 2, 5, 3}, empty{1, 1, 1, 2};
    EXPECT_EQ(b->LockBits(&outside, ImageLockModeRead, 0, &d), E_INVALIDARG);
    EXPECT_EQ(b->LockBits(&empty, ImageLockModeRead, 0, &d), E_INVALIDARG);
    // A lock must ask for reading, writing or both.
    EXPECT_EQ(b->LockBits(nullptr, 0, 0, &d), E_INVALIDARG);
    EXPECT_EQ(b->LockBits(nullptr, ImageLockModeRead, 0x30803 /* indexed */, &d),
              IMGERR_NOCONVERSION);
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead, 0, &d), S_OK);
    // The refused second lock must leave the first one usable, which the later successful unlock
    // of d confirms.
    EXPECT_EQ(b->LockBits(nullptr, ImageLockModeRead, 0, &e), IMGERR_OBJECTBUSY);
    e = d;
    // An altered Reserved no longer matches the lock. The refusal must not end the lock either,
    // since unlocking with the untouched d still works.
    e.Reserved++;
    EXPECT_EQ(b->UnlockBits(&e), IMGERR_BADUNLOCK);
    EXPECT_EQ(b->UnlockBits(&d), S_OK);
    EXPECT_EQ(b->UnlockBits(&d), IMGERR_BADUNLOCK);
    // The caller's own buffer.
    uint16_t mine[4 * 4];
    // The filler is non-zero, so a zero found afterwards proves that the lock wrote into this
    // buffer. The stride of 8 is four pixels of 2 bytes, which makes mine[5] row 1, column 1.
    memset(mine, 0xAB, sizeof mine);
    d = BitmapData{};
    d.Scan0 = mine;
    d.Stride = 8;
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead | ImageLockModeUserInputBuf,
                          PixelFormat16bppRGB565, &d),
              S_OK);
    EXPECT_EQ(d.Scan0, (void*)mine);
    EXPECT_EQ(mine[5], 0u) << "a new bitmap is zeroed and read into the caller's buffer";
    EXPECT_EQ(b->UnlockBits(&d), S_OK);
    IBitmapImage* none = nullptr;
    EXPECT_EQ(factory->CreateNewBitmap(0, 4, PixelFormat16bppRGB565, &none), E_INVALIDARG);
    // The same format that LockBits answers with IMGERR_NOCONVERSION is an invalid argument when
    // creating a bitmap.
    EXPECT_EQ(factory->CreateNewBitmap(4, 4, 0x30803, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
    b->Release();
}

TEST_F(Bitmaps, ScalingAveragesAndThumbnailsHaveTheExactSize) {
    IImage* image = ImageOf(PngBytes(SolidPicture(400, 200, 0xFF336699), false));
    ASSERT_NE(image, nullptr);
    // A solid picture stays that colour at any size, larger or smaller, either hint.
    for (auto [w, h] : {std::pair<UINT, UINT>{100, 50}, {37, 91}, {801, 3}}) {
        for (InterpolationHint hint :
             {InterpolationHintAveraging, InterpolationHintNearestNeighbor}) {
            // The sizes cover an exact quarter, uneven ratios that change the aspect, and a case
            // that enlarges across while shrinking down. Weights that did not sum to 1 would shift
            // the solid colour.
            std::vector<uint32_t> px = Pixels(image, w, h, hint);
            ASSERT_EQ(px.size(), (size_t)w * h);
            EXPECT_EQ(std::count(px.begin(), px.end(), 0xFF336699u), (long)px.size());
        }
        IImage* thumb = nullptr;
        ASSERT_EQ(image->GetThumbnail(w, h, &thumb), S_OK);
        ImageInfo info{};
        thumb->GetImageInfo(&info);
        EXPECT_EQ(info.Width, w); // exactly what was asked, whatever the aspect
        EXPECT_EQ(info.Height, h);
        // A thumbnail takes its source's format, and a PNG without alpha reports 24-bit RGB.
        EXPECT_EQ(info.PixelFormat, PixelFormat24bppRGB);
        thumb->Release();
    }
    image->Release();

    // Averaging: a 2 × 1 black and white picture halves to grey; alpha weights colours.
    TestPicture bw = SolidPicture(2, 1, 0xFF000000);
    bw.argb[1] = 0xFFFFFFFF;
    image = ImageOf(PngBytes(bw, false));
    // Black and white average to 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(Pixels(image, 1, 1), std::vector<uint32_t>{0xFF808080});
    image->Release();
    TestPicture clear = SolidPicture(2, 1, 0x00FFFFFF);
    clear.argb[1] = 0xFF0000FF;
    image = ImageOf(PngBytes(clear, true));
    // Alpha averages 0 and 255 to 127.5, giving 0x80. The transparent white adds nothing to the
    // colour sums, so blue stays 255 and red and green stay 0; unweighted averaging would give a
    // pale blue.
    EXPECT_EQ(Pixels(image, 1, 1), std::vector<uint32_t>{0x800000FF});
    image->Release();
}

TEST_F(Bitmaps, ReferenceCounts) {
    IImage* image = ImageOf(PngBytes(SolidPicture(4, 4, 0xFF123456), true));
    ASSERT_NE(image, nullptr);
    IBitmapImage* bitmap = nullptr;
    // Zero width and height mean the image's own size, and format 0 is DontCare.
    ASSERT_EQ(factory->CreateBitmapFromImage(image, 0, 0, 0, InterpolationHintDefault, &bitmap),
              S_OK);
    SIZE size{};
    bitmap->GetSize(&size);
    EXPECT_EQ(size.cx, 4);
    PixelFormatID format = 0;
    bitmap->GetPixelFormatID(&format);
    EXPECT_EQ(format, PixelFormat32bppARGB) << "DontCare keeps the image's format";
    IImage* as_image = nullptr;
    IImageSink* as_sink = nullptr;
    IUnknown* as_unknown = nullptr;
    // Creation gave one reference and these three queries add one each, so the count stands at 4
    // whichever interface is used.
    ASSERT_EQ(bitmap->QueryInterface(IID_IImage, (void**)&as_image), S_OK);
    ASSERT_EQ(bitmap->QueryInterface(IID_IImageSink, (void**)&as_sink), S_OK);
    ASSERT_EQ(as_image->QueryInterface(IID_IUnknown, (void**)&as_unknown), S_OK);
    IImageDecoder* not_one = nullptr;
    EXPECT_EQ(bitmap->QueryInterface(IID_IImageDecoder, (void**)&not_one), E_NOINTERFACE);
    EXPECT_EQ(not_one, nullptr);
    // Reaching exactly 5 also shows that the failed decoder query left no reference behind.
    EXPECT_EQ(bitmap->AddRef(), 5u);
    EXPECT_EQ(bitmap->Release(), 4u);
    EXPECT_EQ(as_unknown->Release(), 3u);
    EXPECT_EQ(as_sink->Release(), 2u);
    EXPECT_EQ(as_image->Release(), 1u);
    EXPECT_EQ(bitmap->Release(), 0u);
    // Dropping to 0 shows that making the bitmap left no lasting reference on the image.
    EXPECT_EQ(image->Release(), 0u);
}
