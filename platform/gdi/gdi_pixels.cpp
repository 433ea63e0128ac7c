// The three pixel layouts and the conversions BitBlt makes between them.
#include "gdi/gdi_objects.h"

#include <cstring>

namespace {

// 888 values are 0x00RRGGBB.
uint32_t Expand5(uint32_t v) {
    // Repeating the top bits at the bottom makes the ends exact: 0 stays 0 and 31 becomes 248 | 7
    // = 255; 21 becomes 168 | 5 = 173.
    return (v << 3) | (v >> 2);
}
uint32_t Expand6(uint32_t v) {
    // The same for six bits: 63 becomes 255 and 43 becomes 172 | 2 = 174.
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

namespace {

// Converts one pixel, with both layouts fixed at compile time so that the row loops carry no
// layout test for each pixel. GdiConvert uses the same templates, so single pixels and whole rows
// agree.
template <GdiLayout From, GdiLayout To> inline uint32_t Convert(uint32_t v) {
    if constexpr (From == To) return v;
    uint32_t r, g, b;
    if constexpr (From == GL_565) {
        r = (v >> 11) & 31;
        g = (v >> 5) & 63;
        b = v & 31;
        // Green loses its lowest bit: 43 becomes 21.
        if constexpr (To == GL_555) return r << 10 | (g >> 1) << 5 | b;
        return Expand5(r) << 16 | Expand6(g) << 8 | Expand5(b);
    } else if constexpr (From == GL_555) {
        r = (v >> 10) & 31;
        g = (v >> 5) & 31;
        b = v & 31;
        // Green is doubled, not widened, so 31 becomes 62 and the 555 white 0x7FFF turns into
        // 0xFFDF.
        if constexpr (To == GL_565) return r << 11 | (g << 1) << 5 | b;
        return Expand5(r) << 16 | Expand5(g) << 8 | Expand5(b);
    } else {
        r = (v >> 16) & 255;
        g = (v >> 8) & 255;
        b = v & 255;
        // Cutting undoes Expand5 and Expand6 exactly, so 565 to 888 and back restores the pixel.
        if constexpr (To == GL_565) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    }
}

template <GdiLayout L> inline uint32_t Read(const uint8_t* p) {
    if constexpr (L == GL_888) {
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    } else {
        uint16_t v;
        // memcpy reads the two bytes without assuming that p is aligned.
        memcpy(&v, p, 2);
        return v;
    }
}

template <GdiLayout L> inline void Write(uint8_t* p, uint32_t value) {
    if constexpr (L == GL_888) {
        p[0] = (uint8_t)value;
        p[1] = (uint8_t)(value >> 8);
        p[2] = (uint8_t)(value >> 16);
    } else {
        const uint16_t v = (uint16_t)value;
        memcpy(p, &v, 2);
    }
}

constexpr ptrdiff_t StepOf(GdiLayout l) {
    return l == GL_888 ? 3 : 2;
}

template <GdiLayout From, GdiLayout To>
void Row(uint8_t* __restrict d, const uint8_t* __restrict s, size_t n) {
    for (size_t i = 0; i < n; i++)
        Write<To>(d + i * StepOf(To), Convert<From, To>(Read<From>(s + i * StepOf(From))));
}

// Picks the target layout once per row; GdiConvertRow has already picked the source.
template <GdiLayout From> void RowFrom(GdiLayout to, uint8_t* d, const uint8_t* s, size_t n) {
    switch (to) {
    case GL_565:
        Row<From, GL_565>(d, s, n);
        return;
    case GL_555:
        Row<From, GL_555>(d, s, n);
        return;
    default:
        Row<From, GL_888>(d, s, n);
        return;
    }
}

} // namespace

uint32_t GdiConvert(uint32_t v, GdiLayout from, GdiLayout to) {
    switch (from) {
    case GL_565:
        // Equal layouts return the value untouched, unused top bit of a 555 pixel included.
        return to == GL_565   ? v
               : to == GL_555 ? Convert<GL_565, GL_555>(v)
                              : Convert<GL_565, GL_888>(v);
    case GL_555:
        return to == GL_555   ? v
               : to == GL_565 ? Convert<GL_555, GL_565>(v)
                              : Convert<GL_555, GL_888>(v);
    default:
        return to == GL_888   ? v
               : to == GL_565 ? Convert<GL_888, GL_565>(v)
                              : Convert<GL_888, GL_555>(v);
    }
}

void GdiConvertRow(uint8_t* dst, GdiLayout to, const uint8_t* src, GdiLayout from, size_t count) {
    switch (from) {
    case GL_565:
        RowFrom<GL_565>(to, dst, src, count);
        return;
    case GL_555:
        RowFrom<GL_555>(to, dst, src, count);
        return;
    default:
        RowFrom<GL_888>(to, dst, src, count);
        return;
    }
}

void GdiFillRow(uint8_t* p, GdiLayout layout, uint32_t value, size_t count) {
    if (count == 0) return;
    // The value is already in the target layout and both 16-bit layouts store two bytes alike, so
    // one Write serves them.
    if (layout != GL_888) {
        for (size_t i = 0; i < count; i++)
            Write<GL_565>(p + 2 * i, value);
        return;
    }
    // One pixel written, then the written part copied onto the rest, doubling each time.
    Write<GL_888>(p, value);
    const size_t bytes = count * 3;
    // Five pixels are 15 bytes: done goes 3, 6, 12, 15. n never exceeds done, so memcpy's source
    // and target do not overlap, and done stays a multiple of 3, which keeps the colour bytes in
    // step.
    for (size_t done = 3; done < bytes;) {
        const size_t n = done < bytes - done ? done : bytes - done;
        memcpy(p + done, p, n);
        done += n;
    }
}

uint32_t GdiColourTo(COLORREF colour, GdiLayout layout) {
    // A COLORREF has red in its lowest byte, while 888 values have it in the highest of three, so
    // the bytes change places first. RGB(0x12, 0x34, 0x56) becomes 0x123456, and 0x08CA in 555.
    uint32_t rgb =
        (uint32_t)GetRValue(colour) << 16 | (uint32_t)GetGValue(colour) << 8 | GetBValue(colour);
    return GdiConvert(rgb, GL_888, layout);
}

// The view borrows b.bits and owns nothing, so it must not outlive the bitmap.
GdiView GdiViewOfBitmap(const GdiBitmap& b) {
    GdiView v;
    v.x_step = b.layout == GL_888 ? 3 : 2;
    if (b.bottom_up) {
        // With 5 rows of 16 bytes the origin is 64 bytes in, and each step down the picture goes
        // 16 bytes back.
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
