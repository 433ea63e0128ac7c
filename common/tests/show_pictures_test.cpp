// The composed picture on a real phone's screen: the wallpaper, the shadowed text and the
// contact picture are where the program put them, and devicectl's screenshot shows the
// same pixels.
#include "com/com.h"
#include "imaging/imaging.h"
#include "picture_files.h"
#include "screen/screen.h"
#include "screen/snapshot.h"
#include "test_phone.h"
#include "test_screen.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

WORD Rgb565(uint32_t c) {
    return (WORD)(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
}

// The screenshot file decoded back to RGB565 by the imaging library.
std::vector<WORD> Decode(const std::string& file, int* w, int* h) {
    std::ifstream f(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
    IStream* s = nullptr;
    CreateStreamOnHGlobal(0, TRUE, &s);
    s->Write(bytes.data(), (ULONG)bytes.size(), nullptr);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    CoInitializeEx(nullptr, 0);
    IImagingFactory* factory = nullptr;
    CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                     (void**)&factory);
    IImage* image = nullptr;
    std::vector<WORD> out;
    if (factory && SUCCEEDED(factory->CreateImageFromStream(s, &image))) {
        IBitmapImage* bitmap = nullptr;
        factory->CreateBitmapFromImage(image, 0, 0, PixelFormat16bppRGB565,
                                       InterpolationHintDefault, &bitmap);
        BitmapData data{};
        bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat16bppRGB565, &data);
        *w = (int)data.Width;
        *h = (int)data.Height;
        for (UINT y = 0; y < data.Height; y++) {
            const WORD* row = (const WORD*)((BYTE*)data.Scan0 + y * data.Stride);
            out.insert(out.end(), row, row + data.Width);
        }
        bitmap->UnlockBits(&data);
        bitmap->Release();
        image->Release();
    }
    if (factory) factory->Release();
    s->Release();
    CoUninitialize();
    return out;
}

} // namespace

TEST(ShowPictures, WallpaperTextAndContactOnTheScreen) {
    ScopedTestPhone phone;
    ASSERT_TRUE(phone.ok);
    const std::string& dir = phone.phone.folder;
    // A wallpaper smaller than the screen, so that it sits centred on black.
    ASSERT_TRUE(
        WriteBytes(dir + "/fs/wall.png", PngBytes(SolidPicture(400, 600, 0xFF2050A0), true)));
    ASSERT_TRUE(WriteBytes(dir + "/face.png", PngBytes(SolidPicture(64, 48, 0xFFE0C000), false)));
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"contact", "add", "Anna", "5551234", dir + "/face.png"}),
              0);
    const uint32_t frames = ScreenFramesPresented();
    TestPhoneSpawn(phone.phone, TestBinDir() + "/common_show_pictures",
                   {"\\wall.png", "5551234", "Incoming call"});

    ScreenPicture shot;
    const WORD wall = Rgb565(0xFF2050A0), face = Rgb565(0xFFE0C000), white = 0xFFFF;
    auto at = [&](int x, int y) { return shot.pixels[(size_t)y * shot.width + x]; };
    // The program presents its one frame whole; compare only once it is all there.
    ASSERT_TRUE(WaitForStillScreen(frames, &shot, [&](const ScreenPicture&) {
        return shot.width == 480 && at(60, 140) == face;
    }));
    EXPECT_EQ(at(5, 5), 0) << "black around the centred wallpaper";
    EXPECT_EQ(at(240, 400), wall);
    EXPECT_EQ(at(40 + 10, 100 + 10), face); // 96 wide, 72 high at (20, 100)
    EXPECT_EQ(at(20 + 95, 100 + 71), face);
    EXPECT_EQ(at(20 + 96, 100 + 10), wall);
    // The text: white ink and its dark shadow over the wallpaper at (20, 20).
    int ink = 0, shadow = 0;
    for (int y = 20; y < 60; y++)
        for (int x = 20; x < 300; x++) {
            ink += at(x, y) == white;
            shadow += at(x, y) == Rgb565(0xFF0A0A0A);
        }
    EXPECT_GT(ink, 100);
    EXPECT_GT(shadow, 50);

    std::string file = dir + "/shot.png";
    std::string out;
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"screenshot", file}, &out), 0);
    int w = 0, h = 0;
    std::vector<WORD> png = Decode(file, &w, &h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 800);
    EXPECT_EQ(png, shot.pixels) << "devicectl screenshot shows the same";
}
