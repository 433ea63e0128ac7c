// The per-pixel rules of the blit loop, each as a pair of pure functions (the new pixel,
// the new plane byte) with no branches, so that rows of them vectorise. F is the pixel
// format (common/blend_fields.h). A pixel the rule leaves alone comes back unchanged.
#pragma once

#include "common/blend_fields.h"

#include <cstdint>

// when ? a : b as masks, which the vectoriser takes without if-conversion.
template <class T> inline T Select(bool when, T a, T b) {
    const T m = (T) - (T)when;
    return (T)((a & m) | (b & (T)~m));
}

// A source plane scaled by the global alpha g (0..32): 0 skips, 32 or more copies, the
// rest blends; with Key the key colour skips too. With DstPlane the destination plane
// takes the scaled alpha.
template <class F, bool Key, bool DstPlane> struct PlaneOp {
    static constexpr bool kSourcePlane = true, kDestPlane = DstPlane, kKey = Key;
    F f;
    uint16_t g; // 0..32
    uint16_t key;

    uint16_t Alpha(uint8_t p) const { return (uint16_t)(p * g) >> 5; }
    bool Skips(uint16_t s, uint16_t a) const { return (a == 0) | (Key & (s == key)); }
    uint16_t Pixel(uint16_t d, uint16_t s, uint8_t p) const {
        const uint16_t a = Alpha(p);
        if constexpr (F::kExactEnds) {
            // The blend itself gives d at 0 and s at 32: no select but the key's.
            const uint16_t v = f.Blend(d, s, a < 32 ? a : 32);
            return Key ? Select<uint16_t>(s == key, d, v) : v;
        }
        const uint16_t v = Select<uint16_t>(a >= 32, s, f.Blend(d, s, a));
        return Select<uint16_t>(Skips(s, a), d, v);
    }
    uint8_t Plane(uint8_t da, uint16_t s, uint8_t p) const {
        const uint16_t a = Alpha(p);
        return Select<uint8_t>(Skips(s, a), da, (uint8_t)a);
    }
};

// No source plane: every pixel copied (Copy) or blended by g, the key colour skipped with
// Key; with DstPlane the destination plane takes g.
template <class F, bool Key, bool DstPlane, bool Copy> struct GlobalOp {
    static constexpr bool kSourcePlane = false, kDestPlane = DstPlane, kKey = Key;
    F f;
    uint16_t g; // 0..32
    uint16_t key;

    uint16_t Pixel(uint16_t d, uint16_t s, uint8_t) const {
        const uint16_t v = Copy ? s : f.Blend(d, s, g);
        return Key ? Select<uint16_t>(s == key, d, v) : v;
    }
    uint8_t Plane(uint8_t da, uint16_t s, uint8_t) const {
        return Key ? Select<uint8_t>(s == key, da, (uint8_t)g) : (uint8_t)g;
    }
};
