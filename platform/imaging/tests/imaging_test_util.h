// Shared by the imaging tests: a factory, streams over bytes, and pixels read back.
#pragma once

#include "picture_files.h"

#include "com/com.h"
#include "com/global_memory.h"
#include "imaging/emulation.h"
#include "imaging/imaging.h"

#include <cstring>
#include <gtest/gtest.h>

// The caller owns the returned stream. Passing TRUE hands the memory block to the stream, which
// frees it on its last Release, so nobody else may free h.
inline IStream* StreamOf(const Bytes& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty()) memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    IStream* s = nullptr;
    CreateStreamOnHGlobal(h, TRUE, &s);
    return s;
}

// A factory for the test and a check that every imaging object is gone at the end.
class ImagingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Counted before the factory is created, so TearDown can expect the same number again even
        // when it did not start at zero.
        live_ = ImagingLiveObjects();
        ASSERT_EQ(CoInitializeEx(nullptr, 0), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IImagingFactory, (void**)&factory),
                  S_OK);
    }
    void TearDown() override {
        // Zero means that nothing still refers to the factory; it is released while COM is still
        // initialised.
        EXPECT_EQ(factory->Release(), 0u);
        CoUninitialize();
        // This setting outlives the fixture, so without the reset one test's pending answers would
        // reach the next test.
        ImagingSetPendingDecodes(0);
        EXPECT_EQ(ImagingLiveObjects(), live_) << "an imaging object was not released";
    }

    // The caller releases the image. A test that expects failure passes result to learn the
    // HRESULT; others just check for null. The stream reference is dropped at once, so an image
    // that reads later must hold its own.
    IImage* ImageOf(const Bytes& bytes, HRESULT* result = nullptr) {
        IStream* s = StreamOf(bytes);
        IImage* image = nullptr;
        HRESULT hr = factory->CreateImageFromStream(s, &image);
        s->Release();
        if (result) *result = hr;
        return image;
    }

    // The image as ARGB pixels at width × height (0: its own size); empty on failure.
    std::vector<uint32_t> Pixels(IImage* image, UINT width = 0, UINT height = 0,
                                 InterpolationHint hint = InterpolationHintAveraging) {
        IBitmapImage* bitmap = nullptr;
        if (FAILED(factory->CreateBitmapFromImage(image, width, height, PixelFormat32bppARGB, hint,
                                                  &bitmap)))
            return {};
        BitmapData data{};
        std::vector<uint32_t> out;
        if (SUCCEEDED(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data))) {
            for (UINT y = 0; y < data.Height; y++) {
                // Stride counts bytes and may include padding, hence the step through a BYTE
                // pointer; only Width pixels of each row are copied.
                const uint32_t* row = (const uint32_t*)((BYTE*)data.Scan0 + y * data.Stride);
                out.insert(out.end(), row, row + data.Width);
            }
            bitmap->UnlockBits(&data);
        }
        bitmap->Release();
        return out;
    }

    IImagingFactory* factory = nullptr;
    int live_ = 0;
};
