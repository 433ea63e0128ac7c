// The blend of common/blend.h worked out field by field, with the pixel format fixed at
// compile time. In the spread form no carry or borrow crosses a gap, so each field comes
// out as d + ((s - d) × a >> 5) with an arithmetic shift: the same pixels, computed in
// 16-bit lanes that a vector unit holds eight or sixteen of.
#pragma once

#include "common/blend.h"

#include <cstdint>

template <uint32_t Shift> struct FieldFormat {
    // In RGB565 every bit is in a field, so the blend at 0 gives d and at 32 gives s
    // exactly; in 555 it drops the top bit.
    static constexpr bool kExactEnds = Shift == 16;
    static constexpr uint16_t kGreenMask = Shift == 16 ? 63 : 31;
    static constexpr int kRedAt = Shift == 16 ? 11 : 10;

    // Products stay within 16 bits for every a up to 255.
    static int16_t Field(int16_t d, int16_t s, int16_t a) {
        return (int16_t)(d + ((int16_t)((s - d) * a) >> 5));
    }
    // Like the spread form, this drops the unused top bit of a 555 pixel.
    uint16_t Blend(uint16_t d, uint16_t s, uint16_t a) const {
        const int16_t b = Field(d & 31, s & 31, a);
        const int16_t g = Field((d >> 5) & kGreenMask, (s >> 5) & kGreenMask, a);
        const int16_t r = Field((d >> kRedAt) & 31, (s >> kRedAt) & 31, a);
        return (uint16_t)(b | g << 5 | r << kRedAt);
    }
    // p scaled by level / 32 (level 0..32) field by field, as DimPixel does it.
    uint16_t Dim(uint16_t p, uint16_t level) const {
        const uint16_t b = (uint16_t)((p & 31) * level) >> 5;
        const uint16_t g = (uint16_t)(((p >> 5) & kGreenMask) * level) >> 5;
        const uint16_t r = (uint16_t)(((p >> kRedAt) & 31) * level) >> 5;
        return (uint16_t)(b | g << 5 | r << kRedAt);
    }
};

using Rgb565 = FieldFormat<16>;
using Rgb555 = FieldFormat<15>;

// Any other format the spread form is given, at run time.
struct SpreadFormat {
    static constexpr bool kExactEnds = false;
    PixelFormat f;
    uint16_t Blend(uint16_t d, uint16_t s, uint16_t a) const { return BlendPixel(d, s, a, f); }
    uint16_t Dim(uint16_t p, uint16_t level) const { return DimPixel(p, level, f); }
};

// Calls fn with the compile-time form of f where it is RGB565 or RGB555, else with f.
template <class Fn> void WithFieldFormat(PixelFormat f, Fn&& fn) {
    if (f.shift == 16 && f.mask == 0x07E0F81F)
        fn(Rgb565{});
    else if (f.shift == 15 && f.mask == 0x01F07C1F)
        fn(Rgb555{});
    else
        fn(SpreadFormat{f});
}
