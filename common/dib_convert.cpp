#include "common/dib_convert.h"

#include "gdi/gdi.h"

size_t SectionStride(LONG width) {
    return ((size_t)width * 3 + 3) & ~(size_t)3;
}

void ConvertSectionToImage(const BYTE* bits, LONG width, LONG height, Image& image, LONG dest_x,
                           const Display& display) {
    size_t stride = SectionStride(width);
    for (LONG i = 0; i < height; i++) {
        const BYTE* p = bits + stride * (size_t)(height - 1 - i);
        WORD* out = image.pixels + (size_t)i * image.width + dest_x;
        for (LONG x = 0; x < width; x++, p += 3) {
            uint32_t b = p[0], g = p[1], r = p[2];
            out[x] = (WORD)(((g >> display.green_input_shift) << 5) |
                            ((r >> 3) << display.red_shift) | (b >> 3));
        }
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
        DeleteSectionDc(*out);
        return false;
    }
    out->bits = (BYTE*)bits;
    out->old = SelectObject(out->dc, out->section);
    return true;
}

void DeleteSectionDc(SectionDc& s) {
    if (s.dc && s.old) SelectObject(s.dc, s.old);
    if (s.section) DeleteObject(s.section);
    if (s.dc) DeleteDC(s.dc);
    s = SectionDc{};
}
