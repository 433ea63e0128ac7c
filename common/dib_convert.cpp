/*
 * Makes a memory DC with a 24-bit section for GDI to draw into, then packs the section's rows into
 * an Image's 16-bit pixels, top row first. The conversion needs the same width and height the
 * section was made with, and must run before DeleteSectionDc frees the bits. The caller keeps
 * dest_x + width within image.width and height within the Image's rows.
 */
#include "common/dib_convert.h"

#include "gdi/gdi.h"

size_t SectionStride(LONG width) {
    // Rounds up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to 16.
    return ((size_t)width * 3 + 3) & ~(size_t)3;
}

namespace {

// One row of B, G, R bytes in the display's format; the two formats at compile time so
// that the row vectorises, any other from the display's fields.
template <int RedShift, int GreenInputShift>
void Row(const BYTE* __restrict p, WORD* __restrict out, LONG width) {
    for (LONG x = 0; x < width; x++) {
        const uint32_t b = p[3 * x], g = p[3 * x + 1], r = p[3 * x + 2];
        // With shifts 11 and 2, r 255, g 128, b 8 give 0xF800 | 0x0400 | 1 = 0xFC01.
        out[x] = (WORD)(((g >> GreenInputShift) << 5) | ((r >> 3) << RedShift) | (b >> 3));
    }
}

void AnyRow(const BYTE* p, WORD* out, LONG width, uint32_t red_shift, uint32_t green_shift) {
    for (LONG x = 0; x < width; x++, p += 3) {
        uint32_t b = p[0], g = p[1], r = p[2];
        out[x] = (WORD)(((g >> green_shift) << 5) | ((r >> 3) << red_shift) | (b >> 3));
    }
}

} // namespace

void ConvertSectionToImage(const BYTE* bits, LONG width, LONG height, Image& image, LONG dest_x,
                           const Display& display) {
    size_t stride = SectionStride(width);
    const uint32_t red_shift = display.red_shift, green_shift = display.green_input_shift;
    for (LONG i = 0; i < height; i++) {
        // The picture's top row is last in memory: at height 10, output row 0 reads section row 9.
        const BYTE* p = bits + stride * (size_t)(height - 1 - i);
        WORD* out = image.pixels + (size_t)i * image.width + dest_x;
        if (red_shift == 11 && green_shift == 2)
            Row<11, 2>(p, out, width);
        else if (red_shift == 10 && green_shift == 3)
            Row<10, 3>(p, out, width);
        else
            AnyRow(p, out, width, red_shift, green_shift);
    }
}

bool CreateSectionDc(LONG width, LONG height, SectionDc* out) {
    *out = SectionDc{};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    out->dc = CreateCompatibleDC(0);
    if (!out->dc) return false;
    void* bits = nullptr;
    out->section = CreateDIBSection(out->dc, &info, DIB_RGB_COLORS, &bits, 0, 0);
    if (!out->section || !bits) {
        // Frees whichever handles were made and leaves the struct all zero.
        DeleteSectionDc(*out);
        return false;
    }
    out->bits = (BYTE*)bits;
    out->old = SelectObject(out->dc, out->section);
    return true;
}

void DeleteSectionDc(SectionDc& s) {
    // GDI does not delete a bitmap properly while a DC holds it, so the old one goes back first.
    if (s.dc && s.old) SelectObject(s.dc, s.old);
    if (s.section) DeleteObject(s.section);
    if (s.dc) DeleteDC(s.dc);
    s = SectionDc{};
}
