// The blit loop: one walker, specialised per rule so the inner loop tests nothing twice.
#include "common/blit_rows.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kCopy = 1001, kColorKey = 1002, kAlphaKey = 1003, kSrcCopy = 0x00CC0020;

template <bool SrcPlane, bool DstPlane, class Op> void Walk(const BlitWalk& w, Op op) {
    for (LONG o = 0; o < w.outer; o++) {
        WORD* d = w.dst + o * w.dst_outer;
        const WORD* s = w.src + o * w.src_outer;
        const BYTE* a = SrcPlane ? w.alpha + o * w.src_outer : nullptr;
        BYTE* da = DstPlane ? w.dst_alpha + o * w.dst_outer : nullptr;
        for (LONG i = 0; i < w.inner; i++) {
            op(d, *s, a, da);
            d += w.dst_inner;
            s += w.src_inner;
            if constexpr (SrcPlane) a += w.src_inner;
            if constexpr (DstPlane) da += w.dst_inner;
        }
    }
}

// Rows of a plain copy into a row-ordered destination are block copies.
bool CopyRows(const BlitWalk& w) {
    if (w.dst_inner != 1 || w.src_inner != 1) return false;
    for (LONG o = 0; o < w.outer; o++)
        memcpy(w.dst + o * w.dst_outer, w.src + o * w.src_outer, (size_t)w.inner * 2);
    return true;
}

void CopyWalk(const BlitWalk& w) {
    if (!CopyRows(w)) Walk<false, false>(w, [](WORD* d, WORD s, const BYTE*, BYTE*) { *d = s; });
}

template <bool DstPlane>
void PlaneBlit(const BlitWalk& w, PixelFormat f, uint32_t g, bool key_too, WORD key) {
    auto draw = [=](WORD* d, WORD s, uint32_t a, BYTE* da) {
        *d = a >= 32 ? s : BlendPixel(*d, s, a, f);
        if constexpr (DstPlane) *da = (BYTE)a;
    };
    if (key_too) {
        Walk<true, DstPlane>(w, [=](WORD* d, WORD s, const BYTE* p, BYTE* da) {
            uint32_t a = (*p * g) >> 5;
            if (a == 0 || s == key) return;
            draw(d, s, a, da);
        });
    } else {
        Walk<true, DstPlane>(w, [=](WORD* d, WORD s, const BYTE* p, BYTE* da) {
            uint32_t a = (*p * g) >> 5;
            if (a == 0) return;
            draw(d, s, a, da);
        });
    }
}

} // namespace

void RunBlit(const BlitWalk& w, PixelFormat f, const BlitRule& rule) {
    if (w.inner <= 0 || w.outer <= 0) return;
    const uint32_t g = std::min<uint32_t>(rule.alpha, 32);
    const WORD key = rule.key;
    if (w.alpha) {
        bool key_too = rule.plane_key && rule.mode == kAlphaKey;
        if (w.dst_alpha)
            PlaneBlit<true>(w, f, g, key_too, key);
        else
            PlaneBlit<false>(w, f, g, key_too, key);
        return;
    }
    if (w.dst_alpha) {
        if (rule.copy_sets_plane && rule.mode == kSrcCopy) {
            Walk<false, true>(w, [=](WORD* d, WORD s, const BYTE*, BYTE* da) {
                *d = s;
                *da = (BYTE)g;
            });
            return;
        }
        if (g == 0) return;
        Walk<false, true>(w, [=](WORD* d, WORD s, const BYTE*, BYTE* da) {
            if (s == key) return;
            *d = g >= 32 ? s : BlendPixel(*d, s, g, f);
            *da = (BYTE)g;
        });
        return;
    }
    switch (rule.mode) {
    case kCopy:
        if (g == 0) return;
        if (g == 32)
            CopyWalk(w);
        else
            Walk<false, false>(
                w, [=](WORD* d, WORD s, const BYTE*, BYTE*) { *d = BlendPixel(*d, s, g, f); });
        return;
    case kColorKey:
        if (g == 0) return;
        if (g == 32)
            Walk<false, false>(w, [=](WORD* d, WORD s, const BYTE*, BYTE*) {
                if (s != key) *d = s;
            });
        else
            Walk<false, false>(w, [=](WORD* d, WORD s, const BYTE*, BYTE*) {
                if (s != key) *d = BlendPixel(*d, s, g, f);
            });
        return;
    case kSrcCopy:
        CopyWalk(w);
        return;
    default:
        return; // BlitAlphaKey without a plane, or an unknown mode: nothing drawn
    }
}

bool ClipBlit(LONG source_width, LONG source_height, int64_t target_width, int64_t target_height,
              LONG x, LONG y, LONG width, LONG height, LONG source_x, LONG source_y, BlitClip* c) {
    int64_t X = x, Y = y, sx = source_x, sy = source_y;
    int64_t w = width ? width : source_width;
    int64_t h = height ? height : source_height;
    if (sx < 0) {
        X -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        Y -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min<int64_t>(w, source_width - sx);
    h = std::min<int64_t>(h, source_height - sy);
    w = std::min<int64_t>(w, target_width - X);
    h = std::min<int64_t>(h, target_height - Y);
    if (Y < 0) {
        sy -= Y;
        h += Y;
        Y = 0;
    }
    const int64_t key_x = sx;
    if (X < 0) {
        sx -= X;
        w += X;
        X = 0;
    }
    *c = BlitClip{X, Y, sx, sy, w, h, key_x};
    return w > 0 && h > 0;
}
