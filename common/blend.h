// The blend on packed 16-bit pixels: the spread form puts the three colour fields of a
// pixel apart in 32 bits, so that one multiplication blends all three and the empty bits
// between the fields absorb the carries and borrows.
#pragma once

#include <cstdint>

struct PixelFormat {
    uint32_t shift; // 16 for RGB565, 15 for RGB555
    uint32_t mask;  // 0x07E0F81F, 0x01F07C1F
};

inline uint32_t SpreadPixel(uint16_t p, PixelFormat f) {
    return ((uint32_t)p | ((uint32_t)p << f.shift)) & f.mask;
}

inline uint16_t PackPixel(uint32_t q, PixelFormat f) {
    return (uint16_t)(q | (q >> f.shift));
}

// d moved towards s by a / 32 (a from 0 to 32).
inline uint16_t BlendPixel(uint16_t d, uint16_t s, uint32_t a, PixelFormat f) {
    uint32_t D = SpreadPixel(d, f);
    uint32_t S = SpreadPixel(s, f);
    uint32_t R = (D + (((S - D) * a) >> 5)) & f.mask;
    return PackPixel(R, f);
}

// p scaled by level / 32, as the brightness copy and the fade do it.
inline uint16_t DimPixel(uint16_t p, uint32_t level, PixelFormat f) {
    uint32_t q = ((level * SpreadPixel(p, f)) >> 5) & f.mask;
    return PackPixel(q, f);
}
