// GDI over the phone's screen: object accounting, bitmaps and sections, BitBlt with its
// conversions and clipping, window and screen DCs in every orientation, brushes, the
// device's capabilities, the raw frame-buffer escape and the orientation query.
#include "font/font.h"
#include "gdi/gdi.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Exercises GDI through its public calls and compares the resulting bytes and counts. The plain
// tests need no phone and work on memory DCs; those using this fixture get a test phone of their
// own and go on once its screen page is mapped, so that they can look at native pixels directly.
// Tests return borrowed state in a fixed order: the old bitmap is selected back before the bitmap
// is deleted, since DeleteObject refuses one that is still in a DC. Expected pixel values are
// written out as shifts next to the checks.
struct GdiOnPhone : ::testing::Test {
    ScopedTestPhone phone;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ASSERT_TRUE(WaitFor([] { return ScreenMap() != nullptr; })); // made as the phone starts
    }
};

// Compares the bytes of all counters at once, so a leak of any kind of object shows.
bool SameCounts(const GdiCounts& a, const GdiCounts& b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

// Describes an uncompressed picture; a negative h makes its rows run top down. The masks for
// RGB565 are not set here, so 16 bits means 555.
BITMAPINFO Info(int w, int h, int bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = (WORD)bits;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

TEST(Gdi, BitmapsAndSectionsWithoutAPhone) {
    // Other tests in the same process may have left objects, so the counts are compared with this
    // starting point and not with zero.
    GdiCounts before = GdiLiveObjects();
    // A zero width, a negative height and a depth of 32 bits are each refused with a null handle.
    EXPECT_EQ(CreateBitmap(0, 5, 1, 16, nullptr), 0u);
    EXPECT_EQ(CreateBitmap(5, -1, 1, 16, nullptr), 0u);
    EXPECT_EQ(CreateBitmap(5, 5, 1, 32, nullptr), 0u);
    const WORD bits[4] = {1, 2, 3, 4};
    HBITMAP b = CreateBitmap(2, 2, 1, 16, bits);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(GdiLiveObjects().bitmaps, before.bitmaps + 1);
    // Two rows of two 16-bit pixels are 8 bytes, although 100 are offered.
    EXPECT_EQ(SetBitmapBits(b, 100, bits), 8); // never more than the bitmap holds

    // 16-bit section: rows of 3 × 2 bytes rounded up to 8, zero-filled, bits returned.
    void* p = nullptr;
    BITMAPINFO info = Info(3, 2, 16);
    HBITMAP s = CreateDIBSection(0, &info, DIB_RGB_COLORS, &p, 0, 0);
    ASSERT_NE(s, 0u);
    ASSERT_NE(p, nullptr);
    // Byte 15 is the last of two 8-byte rows, inside the padding.
    EXPECT_EQ(((BYTE*)p)[15], 0);
    // Eight bits per pixel is not a supported section.
    BITMAPINFO bad = Info(3, 2, 8);
    EXPECT_EQ(CreateDIBSection(0, &bad, DIB_RGB_COLORS, &p, 0, 0), 0u);
    bad = Info(3, 2, 16);
    // A header size of 12 is smaller than BITMAPINFOHEADER and is refused.
    bad.bmiHeader.biSize = 12;
    EXPECT_EQ(CreateDIBSection(0, &bad, DIB_RGB_COLORS, &p, 0, 0), 0u);

    // A bitmap in a DC is not deleted until it leaves it; stock objects stay.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_NE(old, 0u);
    EXPECT_FALSE(DeleteObject(b));
    // Selecting the old object back returns b, which shows that b was in the DC until now.
    EXPECT_EQ(SelectObject(dc, old), b);
    EXPECT_TRUE(DeleteObject(b));
    // Deleting a stock object reports success and changes nothing.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_TRUE(DeleteDC(dc));
    // The section was never selected, so it can go without being taken out of a DC first.
    EXPECT_TRUE(DeleteObject(s));
    EXPECT_TRUE(SameCounts(GdiLiveObjects(), before));
    // Without a phone there is no screen.
    EXPECT_EQ(GetDC(0), 0u);
}

// BitBlt between the layouts: 565 -> 555, 565 -> 888, 888 -> 565, 555 -> 565.
TEST(Gdi, BitBltConvertsBetweenLayouts) {
    // White shows the full range of each field; the second pixel has a different value in each
    // field, so swapped colours would show. Its green, 43, is odd, so losing the lowest bit is
    // visible.
    const WORD source[2] = {0xFFFF, (WORD)((21 << 11) | (43 << 5) | 9)};
    HBITMAP ddb = CreateBitmap(2, 1, 1, 16, source);
    void *bits16 = nullptr, *bits24 = nullptr;
    // A height of -1 is one row stored top down.
    BITMAPINFO i16 = Info(2, -1, 16), i24 = Info(2, -1, 24);
    HBITMAP s16 = CreateDIBSection(0, &i16, DIB_RGB_COLORS, &bits16, 0, 0);
    HBITMAP s24 = CreateDIBSection(0, &i24, DIB_RGB_COLORS, &bits24, 0, 0);
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HGDIOBJ oa = SelectObject(a, ddb), ob = SelectObject(b, s16);
    ASSERT_TRUE(BitBlt(b, 0, 0, 2, 1, a, 0, 0, SRCCOPY));
    const WORD* p16 = (const WORD*)bits16;
    // All fifteen colour bits are set and the unused top bit is clear.
    EXPECT_EQ(p16[0], 0x7FFF);
    EXPECT_EQ(p16[1], (21 << 10) | (21 << 5) | 9); // green 43 >> 1
    // Takes s16 out of b as well, which later allows it to be selected into c.
    SelectObject(b, s24);
    ASSERT_TRUE(BitBlt(b, 0, 0, 2, 1, a, 0, 0, SRCCOPY));
    const BYTE* p24 = (const BYTE*)bits24;
    // Bytes 3 to 5 are the second pixel, stored blue, green, red: 74, 174 and 173.
    EXPECT_EQ(p24[3], (9 << 3) | (9 >> 2));   // blue
    EXPECT_EQ(p24[4], (43 << 2) | (43 >> 4)); // green
    EXPECT_EQ(p24[5], (21 << 3) | (21 >> 2)); // red
    // Back into the 16-bit bitmap: 888 -> 565 restores the original pixel, 555 -> 565
    // doubles the green (its lowest bit is lost). Read through the 24-bit section again.
    auto green_of_ddb = [&](HDC from) {
        // Cleared first, so a blit that did nothing could not pass on the pixels left from before.
        SetBitmapBits(ddb, 4, std::vector<WORD>{0, 0}.data());
        EXPECT_TRUE(BitBlt(a, 0, 0, 2, 1, from, 0, 0, SRCCOPY));
        // Selecting s24 again into the DC that already holds it is allowed; the bitmap stays
        // marked as belonging to b.
        SelectObject(b, s24);
        EXPECT_TRUE(BitBlt(b, 0, 0, 2, 1, a, 0, 0, SRCCOPY));
        // Shifting the widened green right by 2 gives back its six bits: 174 gives 43, and 170
        // gives 42.
        return p24[4] >> 2;
    };
    EXPECT_EQ(green_of_ddb(b), 43); // from the 24-bit section
    HDC c = CreateCompatibleDC(0);
    HGDIOBJ oc = SelectObject(c, s16);
    // The 555 section holds green 21, which doubles to 42.
    EXPECT_EQ(green_of_ddb(c), 42); // from the 16-bit (555) section
    // Each DC gets its first bitmap back before the deletes below, or DeleteObject would turn the
    // bitmaps down.
    SelectObject(c, oc);
    SelectObject(a, oa);
    SelectObject(b, ob);
    DeleteDC(a);
    DeleteDC(b);
    DeleteDC(c);
    DeleteObject(ddb);
    DeleteObject(s16);
    DeleteObject(s24);
    // The raster operation is checked before the handles, so the null DCs do not matter here.
    EXPECT_FALSE(BitBlt(0, 0, 0, 1, 1, 0, 0, 0, 0x00EE0086)); // only SRCCOPY
}

// Whole rows between every pair of layouts against the conversion written out: 5 and 6
// bit fields widened by repeating their top bits, 8 bits cut to their top bits, and 555
// to 565 by doubling the green.
TEST(Gdi, RowsConvertBetweenEveryPairOfLayouts) {
    enum { k565, k555, k888 };
    // A second, independent statement of the conversions: each pair is expected to equal a trip
    // through 888, apart from the exceptions handled in the loop below.
    auto to888 = [](int layout, uint32_t v) {
        auto w5 = [](uint32_t f) { return (f << 3) | (f >> 2); };
        auto w6 = [](uint32_t f) { return (f << 2) | (f >> 4); };
        if (layout == k565) return w5((v >> 11) & 31) << 16 | w6((v >> 5) & 63) << 8 | w5(v & 31);
        if (layout == k555) return w5((v >> 10) & 31) << 16 | w5((v >> 5) & 31) << 8 | w5(v & 31);
        return v & 0xFFFFFF;
    };
    auto from888 = [](int layout, uint32_t c) {
        uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        if (layout == k565) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        if (layout == k555) return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        return c;
    };
    // Builds the value byte by byte, lowest first, which matches how the pixels lie in the
    // section.
    auto read = [](int layout, const BYTE* row, int x) {
        if (layout == k888)
            return (uint32_t)row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
        return (uint32_t)(row[2 * x] | row[2 * x + 1] << 8);
    };
    // An odd width gives padded rows in both section depths: 74 bytes are rounded up to 76 and 111
    // to 112. Three rows show whether the stride is respected.
    const int W = 37, H = 3;
    struct Side {
        HBITMAP bitmap;
        BYTE* bits; // rows top down
        int stride;
    };
    // A 565 side is a bitmap whose memory the test cannot reach, so bits stays null and its pixels
    // are passed at creation. The other layouts are top-down sections with bits to read and write.
    auto make = [&](int layout, std::vector<WORD>* ddb_pixels) {
        Side s{};
        if (layout == k565) {
            s.bitmap = CreateBitmap(W, H, 1, 16, ddb_pixels ? ddb_pixels->data() : nullptr);
            s.stride = W * 2;
            return s;
        }
        BITMAPINFO info = Info(W, -H, layout == k888 ? 24 : 16);
        void* bits = nullptr;
        s.bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
        s.bits = (BYTE*)bits;
        s.stride = (W * (layout == k888 ? 3 : 2) + 3) & ~3;
        return s;
    };
    // A fixed start value makes the pixels the same on each run, so a failure can be repeated.
    uint32_t seed = 99;
    for (int from : {k565, k555, k888})
        for (int to : {k565, k555, k888}) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            // The 16-bit bitmap's pixels are only readable through a 24-bit section, so a
            // bitmap destination is read back that way (888 is exact for 565).
            std::vector<WORD> ddb((size_t)W * H);
            // Sized for the widest stride, 112 bytes of 24-bit pixels; the 16-bit source copies
            // just the first part.
            std::vector<BYTE> bytes((size_t)((W * 3 + 3) & ~3) * H);
            for (auto& b : bytes)
                b = (BYTE)((seed = seed * 1103515245u + 12345u) >> 24);
            for (auto& p : ddb)
                p = (WORD)((seed = seed * 1103515245u + 12345u) >> 16);
            Side s = make(from, &ddb);
            // A 565 source already got its pixels from ddb in make.
            if (from != k565) memcpy(s.bits, bytes.data(), (size_t)s.stride * H);
            Side d = make(to, nullptr);
            HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
            HGDIOBJ oa = SelectObject(a, s.bitmap), ob = SelectObject(b, d.bitmap);
            ASSERT_TRUE(BitBlt(b, 0, 0, W, H, a, 0, 0, SRCCOPY));
            // For the other targets d itself is examined, so check is a copy of its handles and
            // must not be deleted a second time.
            Side check = to == k565 ? make(k888, nullptr) : d;
            if (to == k565) {
                // Puts the read-back section in place of the source, whose DC a is no longer
                // needed for reading; b still holds the converted pixels.
                SelectObject(a, check.bitmap);
                ASSERT_TRUE(BitBlt(a, 0, 0, W, H, b, 0, 0, SRCCOPY));
            }
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++) {
                    // Takes the source from the test's own data or the section's memory, not from
                    // another blit.
                    uint32_t v = from == k565 ? ddb[(size_t)y * W + x]
                                              : read(from, s.bits + (size_t)y * s.stride, x);
                    uint32_t want = from888(to, to888(from, v));
                    // Widening green 21 to 173 and cutting it to six bits would give 43, but the
                    // conversion under test gives 42.
                    if (from == k555 && to == k565) // green doubled, not widened
                        want = ((v >> 10) & 31) << 11 | ((v >> 5) & 31) << 6 | (v & 31);
                    // Equal layouts copy the bits as they are. In 555 that includes the unused top
                    // bit, which the random bytes may set and a trip through 888 would clear.
                    if (from == to) want = v;
                    // The target was read back through 888, so the expected 565 value is widened
                    // in the same way.
                    if (to == k565) want = to888(k565, want);
                    uint32_t got =
                        read(to == k565 ? k888 : to, check.bits + (size_t)y * check.stride, x);
                    ASSERT_EQ(got, want) << x << "," << y;
                }
            SelectObject(a, oa);
            SelectObject(b, ob);
            DeleteDC(a);
            DeleteDC(b);
            DeleteObject(s.bitmap);
            DeleteObject(d.bitmap);
            // This section exists for 565 targets alone; otherwise check names the bitmap deleted
            // just above.
            if (to == k565) DeleteObject(check.bitmap);
        }
}

// A fill sets every pixel of its rectangle, whatever the row's length, and none outside.
TEST(Gdi, FillRectSetsExactlyItsRectangle) {
    for (int bits : {16, 24}) {
        SCOPED_TRACE(bits);
        // Rows of 82 and 123 bytes are padded to 84 and 124, so a wrong stride would shift the
        // pattern.
        const int W = 41, H = 4, bpp = bits / 8, stride = (W * bpp + 3) & ~3;
        BITMAPINFO info = Info(W, -H, bits);
        void* p = nullptr;
        HBITMAP section = CreateDIBSection(0, &info, DIB_RGB_COLORS, &p, 0, 0);
        ASSERT_NE(p, nullptr);
        // A pattern other than zero and the ink makes a stray or missing pixel visible.
        memset(p, 0xAB, (size_t)stride * H);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, section);
        HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
        // Covers 37 pixels in rows 1 and 2. In 24 bits that is 111 bytes: the doubling fill
        // reaches 96 and finishes with a partial copy of 15.
        RECT r{2, 1, 39, 3};
        ASSERT_TRUE(FillRect(dc, &r, brush));
        const BYTE* bytes = (const BYTE*)p;
        // 0x123456 for 24 bits, and 2, 6 and 10 in the fields of 555, which is 0x08CA.
        const uint32_t ink =
            bits == 24 ? 0x123456u : (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | 0x56 >> 3;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const BYTE* q = bytes + (size_t)y * stride + (size_t)x * bpp;
                uint32_t v = bits == 24 ? (uint32_t)q[2] << 16 | q[1] << 8 | q[0]
                                        : (uint32_t)(q[0] | q[1] << 8);
                // Left and top belong to the rectangle, right and bottom do not: x = 38 is filled
                // and x = 39 is not.
                bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                ASSERT_EQ(v, inside ? ink : (bits == 24 ? 0xABABABu : 0xABABu)) << x << "," << y;
            }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(brush);
        DeleteObject(section);
    }
}

// A caller's pixels drawn straight to a DC land as the same pixels in a section or bitmap
// of that shape would by BitBlt: every layout, both row orders, a part of the picture
// placed with a source offset, and clipping at the destination's edge.
TEST(Gdi, SetDIBitsToDeviceDrawsAsTheSameSectionWould) {
    // Header and masks in one block, laid out as BITMAPINFO with its colour table would be, which
    // is where DibView reads the masks.
    struct Dib {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    };
    const struct {
        const char* what;
        int bits, height; // height < 0: top down
        bool rgb565;
    } cases[] = {
        {"555 top down", 16, -5, false}, {"555 bottom up", 16, 5, false},
        {"888 top down", 24, -5, false}, {"888 bottom up", 24, 5, false},
        {"565 top down", 16, -5, true},  {"565 bottom up", 16, 5, true},
    };
    const int W = 7, H = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dib dib{};
        dib.header = Info(W, c.height, c.bits).bmiHeader;
        // The masks are what tells 565 from 555, since both have 16 bits per pixel.
        if (c.rgb565) {
            dib.header.biCompression = BI_BITFIELDS;
            dib.masks[0] = 0xF800;
            dib.masks[1] = 0x07E0;
            dib.masks[2] = 0x001F;
        }
        // 16 bytes for seven 16-bit pixels and 24 for seven 24-bit ones, so both shapes have
        // padding to step over.
        const int stride = (W * c.bits / 8 + 3) & ~3;
        std::vector<BYTE> pixels((size_t)stride * H);
        // 37 is odd, so the byte values do not repeat within 256 bytes. The largest picture has
        // 120, and a shifted row or column therefore shows.
        for (size_t i = 0; i < pixels.size(); i++)
            pixels[i] = (BYTE)(i * 37 + 11);
        // The reference: the same bytes as a section (or, for 565, as the top-down bitmap).
        HBITMAP source;
        if (c.rgb565) {
            // The bitmap takes rows top down and without padding, so the DIB's rows are turned
            // over where needed and cut to their 14 bytes of pixels.
            std::vector<WORD> top_down((size_t)W * H);
            for (int y = 0; y < H; y++) {
                int row = c.height < 0 ? y : H - 1 - y;
                memcpy(&top_down[(size_t)y * W], &pixels[(size_t)row * stride], W * 2);
            }
            source = CreateBitmap(W, H, 1, 16, top_down.data());
        } else {
            BITMAPINFO info = Info(W, c.height, c.bits);
            void* bits = nullptr;
            source = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
            ASSERT_NE(bits, nullptr);
            memcpy(bits, pixels.data(), pixels.size());
        }
        // Six pixels wide and placed at x = 2, the five source columns end at 7 and lose the last
        // one.
        BITMAPINFO out_info = Info(6, -4, 24);
        void *want_bits = nullptr, *got_bits = nullptr;
        HBITMAP want = CreateDIBSection(0, &out_info, DIB_RGB_COLORS, &want_bits, 0, 0);
        HBITMAP got = CreateDIBSection(0, &out_info, DIB_RGB_COLORS, &got_bits, 0, 0);
        HDC s = CreateCompatibleDC(0), d = CreateCompatibleDC(0);
        HGDIOBJ os = SelectObject(s, source), od = SelectObject(d, want);
        // Source rows 1..3 (counted from the top) at (2, 1); the right edge clips.
        ASSERT_TRUE(BitBlt(d, 2, 1, 5, 3, s, 1, 1, SRCCOPY));
        SelectObject(d, got);
        // For the bottom-up pictures 5 - 1 - 3 = 1, and SetDIBitsToDevice turns it back into top
        // row 5 - 1 - 3 = 1.
        const int source_y = c.height < 0 ? 1 : H - 1 - 3; // bottom up: from the lower left
        EXPECT_EQ(SetDIBitsToDevice(d, 2, 1, 5, 3, 1, source_y, 0, H, pixels.data(),
                                    (const BITMAPINFO*)&dib, DIB_RGB_COLORS),
                  H);
        // Compares all four rows of 20 bytes. Both sections start zero-filled, so a pixel drawn
        // outside the rectangle by one call alone would also fail.
        EXPECT_EQ(memcmp(want_bits, got_bits, 4 * ((6 * 3 + 3) & ~3)), 0);
        SelectObject(s, os);
        SelectObject(d, od);
        DeleteDC(s);
        DeleteDC(d);
        DeleteObject(source);
        DeleteObject(want);
        DeleteObject(got);
    }
    // What it does not draw: other masks, a band of the picture, no pixels.
    Dib odd{};
    // These masks describe 555 spelled out as bit fields, which is refused; 555 is taken as
    // BI_RGB.
    odd.header = Info(2, -2, 16).bmiHeader;
    odd.header.biCompression = BI_BITFIELDS;
    odd.masks[0] = 0x7C00;
    odd.masks[1] = 0x03E0;
    odd.masks[2] = 0x001F;
    WORD px[4] = {};
    HDC dc = CreateCompatibleDC(0);
    HBITMAP b = CreateBitmap(2, 2, 1, 16, nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_EQ(
        SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, px, (const BITMAPINFO*)&odd, DIB_RGB_COLORS),
        0);
    BITMAPINFO plain = Info(2, -2, 16);
    // One scan line of two: the picture has to be handed over whole.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 1, px, &plain, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, nullptr, &plain, DIB_RGB_COLORS), 0);
    // The same call with nothing wrong succeeds and returns the number of lines, so the refusals
    // above come from the one changed argument.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, px, &plain, DIB_RGB_COLORS), 2);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
}

TEST_F(GdiOnPhone, ScreenDcFollowsTheOrientation) {
    ScreenPage* page = ScreenMap();
    ASSERT_NE(page, nullptr);
    const int W = (int)page->native_width, H = (int)page->native_height;
    WORD* native = ScreenPagePixels(page);
    // In the quarter turns, 1 and 4, the user view is as wide as the native page is high.
    // Orientation 1, for example, puts user (0, 0) at the lower-left native pixel.
    struct Case {
        uint32_t o;
        int user_w, user_h;
        int nx, ny; // native pixel of user (0, 0)
    } cases[] = {
        {0, W, H, 0, 0}, {1, H, W, 0, H - 1}, {2, W, H, W - 1, H - 1}, {4, H, W, W - 1, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ScreenRotate(c.o));
        // Clears the dot of the previous orientation, which could otherwise be taken for this one.
        memset(native, 0, (size_t)W * H * 2);
        HDC screen = GetDC(0);
        ASSERT_NE(screen, 0u);
        // The reported size has to turn with the view.
        EXPECT_EQ(GetDeviceCaps(screen, HORZRES), c.user_w);
        EXPECT_EQ(GetDeviceCaps(screen, VERTRES), c.user_h);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT dot{0, 0, 1, 1};
        FillRect(screen, &dot, red);
        // Native rows are W pixels long in each orientation, so the index uses W and not user_w.
        EXPECT_EQ(native[c.ny * W + c.nx], 0xF800) << c.o;
        // Reading the screen back through the same mapping.
        void* bits = nullptr;
        BITMAPINFO info = Info(2, -2, 24);
        HBITMAP s = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
        HDC m = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(m, s);
        ASSERT_TRUE(BitBlt(m, 0, 0, 2, 2, screen, 0, 0, SRCCOPY));
        EXPECT_EQ(((BYTE*)bits)[2], 255) << c.o; // red of user (0, 0)
        // Red of user (1, 0), which was not filled. A blit that stepped along the wrong axis or
        // repeated a pixel might show up here.
        EXPECT_EQ(((BYTE*)bits)[5], 0) << c.o;
        // The section has to leave m before it can be deleted.
        SelectObject(m, old);
        DeleteDC(m);
        DeleteObject(s);
        DeleteObject(red);
        ReleaseDC(0, screen);
    }
    ScreenRotate(0);
}

TEST_F(GdiOnPhone, ColoursAreQuantisedTo565) {
    HDC screen = GetDC(0);
    HBRUSH grey = CreateSolidBrush(RGB(0x5A, 0x5A, 0x5A));
    // A single pixel at (5, 5), because right and bottom are exclusive.
    RECT r{5, 5, 6, 6};
    FillRect(screen, &r, grey);
    ScreenPage* page = ScreenMap();
    // 0x5A is 90: cut to five bits it is 90 >> 3 = 11, and to six bits 90 >> 2 = 22.
    EXPECT_EQ(ScreenPagePixels(page)[5 * page->native_width + 5], (11 << 11) | (22 << 5) | 11);
    DeleteObject(grey);
    ReleaseDC(0, screen);
}

// Every finished write to the screen counts as a presented frame, and only those: tests
// wait on the count for a whole frame, and devicectl status shows it.
TEST_F(GdiOnPhone, FramesPresentedCountFinishedScreenWrites) {
    HDC screen = GetDC(0), memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 16, nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH grey = CreateSolidBrush(RGB(0x5A, 0x5A, 0x5A));
    // The second rectangle lies wholly at negative coordinates, so clipping leaves nothing of it.
    RECT r{0, 0, 8, 8}, outside{-20, -20, -10, -10};
    // frames is the expected increase. The lambdas refer to the DCs and brush above and run later
    // in the loop, so those must stay alive until it ends.
    struct Case {
        const char* what;
        std::function<void()> draw;
        uint32_t frames;
    } cases[] = {
        {"fill on the screen", [&] { FillRect(screen, &r, grey); }, 1},
        {"fill off the screen", [&] { FillRect(screen, &outside, grey); }, 0},
        {"fill in memory", [&] { FillRect(memory, &r, grey); }, 0},
        {"blit to the screen", [&] { BitBlt(screen, 0, 0, 8, 8, memory, 0, 0, SRCCOPY); }, 1},
        {"blit to memory", [&] { BitBlt(memory, 0, 0, 8, 8, screen, 0, 0, SRCCOPY); }, 0},
        {"a DIB to the screen",
         [&] {
             // Eight 16-bit pixels are 16 bytes, already a multiple of 4, so 64 words hold the
             // whole picture without padding.
             BITMAPINFO info = Info(8, -8, 16);
             std::vector<WORD> pixels(64, 0x1234);
             SetDIBitsToDevice(screen, 0, 0, 8, 8, 0, 0, 0, 8, pixels.data(), &info,
                               DIB_RGB_COLORS);
         },
         1},
        {"text on the screen", [&] { ExtTextOutW(screen, 0, 0, 0, nullptr, u"Hi", 2, nullptr); },
         1},
    };
    for (const Case& c : cases) {
        // Read right before each draw, so a case is judged by its own increase and not by the
        // total.
        uint32_t before = ScreenCounterValue(CNT_FRAMES_PRESENTED);
        c.draw();
        EXPECT_EQ(ScreenCounterValue(CNT_FRAMES_PRESENTED), before + c.frames) << c.what;
    }
    std::string status;
    // The status text is produced elsewhere, so this shows that both sides see the same counter.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"status"}, &status), 0);
    EXPECT_NE(
        status.find("\nframes " + std::to_string(ScreenCounterValue(CNT_FRAMES_PRESENTED)) + "\n"),
        std::string::npos)
        << status;
    // The bitmap leaves its DC first; the brush was never selected.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteObject(grey);
    DeleteDC(memory);
    ReleaseDC(0, screen);
}

LRESULT CALLBACK Quiet(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

// The style is 0, without the visible flag, so the window starts hidden and has to be shown
// explicitly.
HWND MakeWindow(int x, int y, int w, int h) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = u"GdiTest";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"GdiTest", u"GdiTest", 0, x, y, w, h, 0, 0, 0, nullptr);
}

TEST_F(GdiOnPhone, WindowDcIsClippedAndHiddenWindowsAreNotDrawn) {
    HWND w = MakeWindow(100, 200, 50, 40);
    ASSERT_NE(w, 0u);
    ScreenPage* page = ScreenMap();
    WORD* native = ScreenPagePixels(page);
    const int W = (int)page->native_width;
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // Larger than the window on all four sides, so the clip alone decides what is painted.
    RECT all{-10, -10, 500, 500};
    HDC dc = GetDC(w);
    ASSERT_NE(dc, 0u);
    FillRect(dc, &all, white); // hidden: dropped
    // The page starts black in this test, so any drawing by the hidden window would be seen.
    EXPECT_EQ(native[200 * W + 100], 0);
    ShowWindow(w, SW_SHOW);
    // The same DC now draws, because visibility is looked up at each fill and not when the DC is
    // made.
    FillRect(dc, &all, white);
    EXPECT_EQ(native[200 * W + 100], 0xFFFF);
    // The last pixel inside: 200 + 40 - 1 = 239 down and 100 + 50 - 1 = 149 across.
    EXPECT_EQ(native[239 * W + 149], 0xFFFF);
    EXPECT_EQ(native[240 * W + 100], 0); // below the window
    EXPECT_EQ(native[200 * W + 150], 0); // right of it
    // The row above the window, which the rectangle's negative top would otherwise have reached.
    EXPECT_EQ(native[199 * W + 100], 0);
    ReleaseDC(w, dc);
    DeleteObject(white);
    DestroyWindow(w);
    // Screen DCs are part of this count as well, so zero means neither kind is left.
    EXPECT_EQ(GdiLiveObjects().window_dcs, 0);
}

TEST_F(GdiOnPhone, RawFrameBufferEscape) {
    HDC dc = GetDC(0);
    RawFrameBufferInfo info{};
    EXPECT_EQ(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, 8, (LPSTR)&info), 0); // too small
    ASSERT_GT(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, (LPSTR)&info), 0);
    ScreenPage* page = ScreenMap();
    EXPECT_EQ(info.wFormat, FORMAT_565);
    EXPECT_EQ(info.wBPP, 16);
    // The pointer is the page's own pixel memory, not a copy.
    EXPECT_EQ(info.pFramePointer, ScreenPagePixels(page));
    EXPECT_EQ(info.cxStride, 2);
    // 480 pixels of 2 bytes.
    EXPECT_EQ(info.cyStride, 960);
    EXPECT_EQ(info.cxPixels, 480);
    EXPECT_EQ(info.cyPixels, 800);
    // Always native, whatever the orientation.
    ScreenRotate(1);
    // The DC was made before the rotation and still works for the escape.
    ASSERT_GT(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, (LPSTR)&info), 0);
    EXPECT_EQ(info.cxPixels, 480);
    EXPECT_EQ(info.cyStride, 960);
    ScreenRotate(0);
    // From here the switches change what is reported: 64 extra bytes per row and another format.
    ScreenSetSwitch(SW_RAW_PADDED, 1);
    ScreenSetSwitch(SW_RAW_FORMAT, 2);
    ASSERT_GT(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, (LPSTR)&info), 0);
    EXPECT_EQ(info.cyStride, 960 + 64);
    EXPECT_EQ(info.wFormat, FORMAT_555);
    // With this switch on the escape returns 0 even though the buffer is large enough, as it was a
    // moment ago.
    ScreenSetSwitch(SW_RAW_UNSUPPORTED, 1);
    EXPECT_EQ(ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, (LPSTR)&info), 0);
    ReleaseDC(0, dc);
}

TEST_F(GdiOnPhone, CapabilitiesOrientationAndSwitches) {
    HDC dc = GetDC(0);
    // The dpi of the test phone's screen.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 192);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
    ReleaseDC(0, dc);

    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // Asks for one member; the others are left alone.
    mode.dmFields = DM_DISPLAYORIENTATION;
    ScreenRotate(4);
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, 0, CDS_TEST, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(mode.dmDisplayOrientation, 4u);
    mode.dmFields = 0;
    // A value that is no orientation here, so an unwanted write would be noticed.
    mode.dmDisplayOrientation = 77;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, 0, CDS_TEST, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(mode.dmDisplayOrientation, 77u); // not asked for: unchanged
    ScreenRotate(0);
    // Smaller than DEVMODEW, so the call is refused before it looks at the screen.
    mode.dmSize = 10;
    EXPECT_NE(ChangeDisplaySettingsEx(nullptr, &mode, 0, CDS_TEST, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    // The size is made right again first, so that the next failure is due to the switch.
    mode.dmSize = sizeof mode;
    ScreenSetSwitch(SW_CDS_FAIL, 1);
    EXPECT_NE(ChangeDisplaySettingsEx(nullptr, &mode, 0, CDS_TEST, nullptr),
              DISP_CHANGE_SUCCESSFUL);

    // The screen is there, yet GetDC(0) returns null, as when memory runs out.
    ScreenSetSwitch(SW_GDI_NO_SCREEN_DC, 1);
    EXPECT_EQ(GetDC(0), 0u);
    ScreenSetSwitch(SW_GDI_CREATEBITMAP_FAIL, 1);
    // The same arguments as a normal bitmap: the switch alone makes this fail.
    EXPECT_EQ(CreateBitmap(4, 4, 1, 16, nullptr), 0u);
    ScreenSetSwitch(SW_GDI_DIBSECTION_FAIL, 1);
    // A valid description, unlike the refused ones in the first test, so the null handle here
    // comes from the switch.
    BITMAPINFO info = Info(4, 4, 16);
    void* bits;
    EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0), 0u);
}

} // namespace
