// IImage::Draw into the bitmap selected in a memory DC.
#include "imaging_test_util.h"

#include "gdi/gdi.h"

namespace {

// A memory DC on a 24-bit top-down section of w × h filled with one colour.
struct Target {
    HDC dc = 0;
    HBITMAP section = 0, old = 0;
    BYTE* bits = nullptr;
    int width, stride;
    Target(int w, int h, COLORREF fill) : width(w), stride((w * 3 + 3) & ~3) {
        dc = CreateCompatibleDC(0);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, (void**)&bits, 0, 0);
        old = SelectObject(dc, section);
        RECT all{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &all, b);
        DeleteObject(b);
    }
    ~Target() {
        SelectObject(dc, old);
        DeleteObject(section);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const {
        const BYTE* p = bits + y * stride + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
};

} // namespace

class Draw : public ImagingTest {};

TEST_F(Draw, ScalesIntoTheRectangleAndBlendsByAlpha) {
    TestPicture p = SolidPicture(4, 2, 0xFFFF0000);
    p.argb[1] = 0x00FFFFFF; // transparent: what is there stays
    p.argb[2] = 0x800000FF; // half blue over the background
    IImage* image = ImageOf(PngBytes(p, true));
    ASSERT_NE(image, nullptr);
    Target t(10, 6, RGB(0, 255, 0));
    RECT one{1, 1, 5, 3};
    ASSERT_EQ(image->Draw(t.dc, &one, nullptr), S_OK);
    EXPECT_EQ(t.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(t.At(2, 1), RGB(0, 255, 0));
    EXPECT_EQ(t.At(3, 1), RGB(0, 127, 128));
    EXPECT_EQ(t.At(0, 0), RGB(0, 255, 0)) << "nothing outside the rectangle";
    EXPECT_EQ(t.At(5, 1), RGB(0, 255, 0));
    // Twice the size, and a part of the picture: its right half over the whole target.
    RECT big{0, 0, 8, 4};
    ASSERT_EQ(image->Draw(t.dc, &big, nullptr), S_OK);
    EXPECT_EQ(t.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(t.At(1, 3), RGB(255, 0, 0));
    RECT right{2, 0, 4, 2}, all{0, 0, 10, 6};
    ASSERT_EQ(image->Draw(t.dc, &all, &right), S_OK);
    EXPECT_EQ(t.At(9, 5), RGB(255, 0, 0));
    // Drawing past the bitmap is cut off; a bad rectangle or DC is refused.
    RECT past{8, 4, 16, 8};
    EXPECT_EQ(image->Draw(t.dc, &past, nullptr), S_OK);
    RECT empty{3, 3, 3, 5}, outside{0, 0, 5, 2};
    EXPECT_EQ(image->Draw(t.dc, &empty, nullptr), E_INVALIDARG);
    EXPECT_EQ(image->Draw(t.dc, &all, &outside), E_INVALIDARG);
    EXPECT_EQ(image->Draw(0x1234, &all, nullptr), E_INVALIDARG);
    EXPECT_EQ(image->Draw(t.dc, nullptr, nullptr), E_POINTER);
    image->Release();
}

TEST_F(Draw, IntoA16BitBitmap) {
    IImage* image = ImageOf(BmpBytes(SolidPicture(3, 3, 0xFF00FF00)));
    ASSERT_NE(image, nullptr);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(3, 3, 1, 16, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 3, 3};
    ASSERT_EQ(image->Draw(dc, &all, nullptr), S_OK);
    // Read back through a 24-bit section.
    Target t(3, 3, RGB(0, 0, 0));
    ASSERT_TRUE(BitBlt(t.dc, 0, 0, 3, 3, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(t.At(2, 2), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    image->Release();
}
