// The three pixel layouts and the conversions BitBlt makes between them.
#include "gdi/gdi_objects.h"

namespace {

// 888 values are 0x00RRGGBB.
uint32_t Expand5(uint32_t v) {
    return (v << 3) | (v >> 2);
}
uint32_t Expand6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

} // namespace

uint32_t GdiReadPixel(const uint8_t* p, GdiLayout layout) {
    if (layout == GL_888) return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    return *(const uint16_t*)p;
}

void GdiWritePixel(uint8_t* p, GdiLayout layout, uint32_t value) {
    if (layout == GL_888) {
        p[0] = (uint8_t)value;
        p[1] = (uint8_t)(value >> 8);
        p[2] = (uint8_t)(value >> 16);
        return;
    }
    *(uint16_t*)p = (uint16_t)value;
}

uint32_t GdiConvert(uint32_t v, GdiLayout from, GdiLayout to) {
    if (from == to) return v;
    uint32_t r, g, b;
    switch (from) {
    case GL_565:
        r = (v >> 11) & 31;
        g = (v >> 5) & 63;
        b = v & 31;
        if (to == GL_555) return r << 10 | (g >> 1) << 5 | b;
        return Expand5(r) << 16 | Expand6(g) << 8 | Expand5(b);
    case GL_555:
        r = (v >> 10) & 31;
        g = (v >> 5) & 31;
        b = v & 31;
        if (to == GL_565) return r << 11 | (g << 1) << 5 | b;
        return Expand5(r) << 16 | Expand5(g) << 8 | Expand5(b);
    default:
        r = (v >> 16) & 255;
        g = (v >> 8) & 255;
        b = v & 255;
        if (to == GL_565) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    }
}

uint32_t GdiColourTo(COLORREF colour, GdiLayout layout) {
    uint32_t rgb =
        (uint32_t)GetRValue(colour) << 16 | (uint32_t)GetGValue(colour) << 8 | GetBValue(colour);
    return GdiConvert(rgb, GL_888, layout);
}

GdiView GdiViewOfBitmap(const GdiBitmap& b) {
    GdiView v;
    v.x_step = b.layout == GL_888 ? 3 : 2;
    if (b.bottom_up) {
        v.origin = b.bits + (ptrdiff_t)(b.height - 1) * b.stride;
        v.y_step = -b.stride;
    } else {
        v.origin = b.bits;
        v.y_step = b.stride;
    }
    v.width = b.width;
    v.height = b.height;
    v.clip = RECT{0, 0, b.width, b.height};
    v.layout = b.layout;
    return v;
}
