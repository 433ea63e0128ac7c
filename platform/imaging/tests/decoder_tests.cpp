// Decoders: frames of an animation, their delays, the E_PENDING loop, single pictures.
#include "imaging_test_util.h"

namespace {

// The colours are opaque and all different, so one pixel tells which frame was decoded; the tests
// compare frame k with kColours[k].
const uint32_t kColours[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};

Bytes FiveFrames() {
    std::vector<GifFrameSpec> frames;
    for (int i = 0; i < 5; i++) {
        GifFrameSpec f;
        f.picture = SolidPicture(40, 30, kColours[i]);
        // Delays run 10, 20, 30, 40, 50, so a swapped or repeated entry in the delay property
        // would show.
        f.delay = 10 * (i + 1);
        frames.push_back(f);
    }
    // The last frame covers only part of the screen: frames are not composed, so the
    // rest is empty (black in the reported 24-bit format).
    frames[4].picture = SolidPicture(10, 10, kColours[4]);
    // At (5, 5) with a size of 10 × 10 the frame covers columns and rows 5 to 14: pixel (6, 6)
    // lies inside it and (0, 0) outside.
    frames[4].left = 5;
    frames[4].top = 5;
    return GifBytes(40, 30, frames);
}

} // namespace

class Decoders : public ImagingTest {
  protected:
    // The caller owns the decoder returned. The helper's own stream reference is dropped before
    // any decoding, so the decoder has to keep the stream alive itself. A failed EXPECT does not
    // stop the helper, which is why the tests check for null.
    IImageDecoder* DecoderOf(const Bytes& bytes) {
        IStream* s = StreamOf(bytes);
        IImageDecoder* d = nullptr;
        EXPECT_EQ(factory->CreateImageDecoder(s, DecoderInitFlagBuiltIn1st, &d), S_OK);
        s->Release();
        return d;
    }
    // Decodes the active frame into a new ARGB bitmap; the number of Decode calls made.
    int DecodeInto(IImageDecoder* d, IBitmapImage** out) {
        ImageInfo info{};
        // Size and pixel format come from the decoder, so the bitmap takes the frame without
        // scaling or a change of format.
        d->GetImageInfo(&info);
        IBitmapImage* b = nullptr;
        EXPECT_EQ(factory->CreateNewBitmap(info.Width, info.Height, info.PixelFormat, &b), S_OK);
        IImageSink* sink = nullptr;
        // The sink is a second interface on the same bitmap object and holds its own reference,
        // released below; the caller gets only the one behind b.
        b->QueryInterface(IID_IImageSink, (void**)&sink);
        EXPECT_EQ(d->BeginDecode(sink, nullptr), S_OK);
        int calls = 0;
        HRESULT hr;
        do {
            hr = d->Decode();
            // The limit of 10 keeps a decoder that goes on answering E_PENDING from hanging the
            // test. With one pending answer the calls give E_PENDING, then S_OK, and the count is
            // 2.
            calls++;
        } while (hr == E_PENDING && calls < 10);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(d->EndDecode(hr), S_OK);
        sink->Release();
        *out = b;
        return calls;
    }
    uint32_t PixelAt(IBitmapImage* b, LONG x, LONG y) {
        BitmapData data{};
        // Right and bottom of a RECT are exclusive, so this locks exactly one pixel and Scan0
        // points straight at it. Asking for 32-bit ARGB lets 24-bit bitmaps be compared with the
        // same opaque constants.
        RECT r{x, y, x + 1, y + 1};
        b->LockBits(&r, ImageLockModeRead, PixelFormat32bppARGB, &data);
        // The value is copied before UnlockBits, since Scan0 is only valid while the lock is held.
        uint32_t c = *(uint32_t*)data.Scan0;
        b->UnlockBits(&data);
        return c;
    }
};

TEST_F(Decoders, AnimatedGifFramesAndDelays) {
    IImageDecoder* d = DecoderOf(FiveFrames());
    ASSERT_NE(d, nullptr);
    UINT dims = 0;
    ASSERT_EQ(d->GetFrameDimensionsCount(&dims), S_OK);
    ASSERT_EQ(dims, 1u);
    GUID dim{};
    ASSERT_EQ(d->GetFrameDimensionsList(&dim, 1), S_OK);
    EXPECT_TRUE(dim == FrameDimensionTime);
    UINT count = 0;
    ASSERT_EQ(d->GetFrameCount(&FrameDimensionTime, &count), S_OK);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(d->GetFrameCount(&FrameDimensionPage, &count), E_INVALIDARG);
    ImageInfo info{};
    d->GetImageInfo(&info);
    EXPECT_TRUE(info.RawDataFormat == ImageFormatGIF);
    EXPECT_EQ(info.Width, 40u);
    EXPECT_EQ(info.Height, 30u);

    for (UINT k = 0; k < 5; k++) {
        SCOPED_TRACE(k);
        ASSERT_EQ(d->SelectActiveFrame(&FrameDimensionTime, k), S_OK);
        IBitmapImage* b = nullptr;
        // One call is enough here because no pending answers were asked for; TearDown sets their
        // number back to 0 after each test.
        EXPECT_EQ(DecodeInto(d, &b), 1);
        EXPECT_EQ(PixelAt(b, 6, 6), kColours[k]);
        EXPECT_EQ(PixelAt(b, 0, 0), k < 4 ? kColours[k] : 0xFF000000u);
        b->Release();
    }
    // Valid indexes are 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(d->SelectActiveFrame(&FrameDimensionTime, 5), IMGERR_NOFRAME);

    UINT size = 0;
    ASSERT_EQ(d->GetPropertyItemSize(PropertyTagFrameDelay, &size), S_OK);
    // The 20 bytes are five LONG delays of 4 bytes each, stored behind the PropertyItem header.
    EXPECT_EQ(size, sizeof(PropertyItem) + 20);
    std::vector<BYTE> buffer(size);
    PropertyItem* item = (PropertyItem*)buffer.data();
    // A buffer even one byte short of the reported size has to be refused.
    EXPECT_EQ(d->GetPropertyItem(PropertyTagFrameDelay, size - 1, item), E_INVALIDARG);
    ASSERT_EQ(d->GetPropertyItem(PropertyTagFrameDelay, size, item), S_OK);
    EXPECT_EQ(item->id, PropertyTagFrameDelay);
    EXPECT_EQ(item->type, PropertyTagTypeLong);
    EXPECT_EQ(item->length, 20u);
    // The value points into the caller's own buffer, just behind the header, so the buffer must
    // outlive each use of item.
    EXPECT_EQ(item->value, (void*)(buffer.data() + sizeof(PropertyItem)));
    const LONG* delays = (const LONG*)item->value;
    EXPECT_EQ(std::vector<LONG>(delays, delays + 5), (std::vector<LONG>{10, 20, 30, 40, 50}));
    EXPECT_EQ(d->Release(), 0u);
}

TEST_F(Decoders, DecodeAnswersPendingAsToldThenDecodes) {
    ImagingSetPendingDecodes(1);
    IImageDecoder* d = DecoderOf(FiveFrames());
    ASSERT_NE(d, nullptr);
    IBitmapImage* b = nullptr;
    EXPECT_EQ(DecodeInto(d, &b), 2);
    EXPECT_EQ(PixelAt(b, 0, 0), kColours[0]);
    b->Release();
    // Each decoding starts the count afresh.
    ASSERT_EQ(d->SelectActiveFrame(&FrameDimensionTime, 1), S_OK);
    EXPECT_EQ(DecodeInto(d, &b), 2);
    b->Release();
    d->Release();
}

TEST_F(Decoders, SinglePicturesHaveOnePageAndNoDelays) {
    IImageDecoder* d = DecoderOf(JpegBytes(SolidPicture(8, 8, 0xFF808080)));
    ASSERT_NE(d, nullptr);
    GUID dim{};
    d->GetFrameDimensionsList(&dim, 1);
    EXPECT_TRUE(dim == FrameDimensionPage);
    UINT count = 0;
    EXPECT_EQ(d->GetFrameCount(&FrameDimensionPage, &count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(d->GetFrameCount(&FrameDimensionTime, &count), E_INVALIDARG);
    UINT size = 0;
    EXPECT_EQ(d->GetPropertyItemSize(PropertyTagFrameDelay, &size), IMGERR_PROPERTYNOTFOUND);
    EXPECT_EQ(d->Decode(), E_FAIL) << "no decoding begun";
    // A decoder released in the middle of a decoding lets its sink go.
    IBitmapImage* b = nullptr;
    factory->CreateNewBitmap(8, 8, PixelFormat24bppRGB, &b);
    IImageSink* sink = nullptr;
    b->QueryInterface(IID_IImageSink, (void**)&sink);
    ASSERT_EQ(d->BeginDecode(sink, nullptr), S_OK);
    // A decoding is still open, so a second one is refused until the first ends.
    EXPECT_EQ(d->BeginDecode(sink, nullptr), IMGERR_OBJECTBUSY);
    EXPECT_EQ(d->Release(), 0u);
    // EndDecode was never called, so the decoder's release must drop its sink reference. What is
    // left after this call is the one held through b; a reference kept by the decoder would make
    // it 2.
    EXPECT_EQ(sink->Release(), 1u);
    EXPECT_EQ(b->Release(), 0u);
}
