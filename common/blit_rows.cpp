// The blit loop: the rule is chosen once per call (common/blit_ops.h), then walked by the
// fastest walker the steps allow: rows running forwards in memory as index loops over
// unaliased pointers, turned copies in tiles, anything else pixel by pixel.
#include "common/blit_rows.h"
#include "common/blit_ops.h"
#include "common/blit_turned.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kCopy = 1001, kColorKey = 1002, kAlphaKey = 1003, kSrcCopy = 0x00CC0020;
constexpr uint64_t kAllOpaque = 0x2020202020202020ull;
// Sixteen pixels: sixteen plane bytes fill one 16-byte vector.
constexpr LONG kBlock = 16;

template <class Op> void Walk(const BlitWalk& w, const Op& op) {
    for (LONG o = 0; o < w.outer; o++) {
        WORD* d = w.dst + o * w.dst_outer;
        const WORD* s = w.src + o * w.src_outer;
        const BYTE* a = Op::kSourcePlane ? w.alpha + o * w.src_outer : nullptr;
        BYTE* da = Op::kDestPlane ? w.dst_alpha + o * w.dst_outer : nullptr;
        for (LONG i = 0; i < w.inner; i++) {
            const BYTE p = Op::kSourcePlane ? *a : 0;
            if constexpr (Op::kDestPlane) *da = op.Plane(*da, *s, p);
            *d = op.Pixel(*d, *s, p);
            d += w.dst_inner;
            s += w.src_inner;
            if constexpr (Op::kSourcePlane) a += w.src_inner;
            if constexpr (Op::kDestPlane) da += w.dst_inner;
        }
    }
}

template <class Op, int SrcStep>
inline void Pixel(const Op op, WORD* __restrict d, const WORD* __restrict s,
                  const BYTE* __restrict p, BYTE* __restrict da, LONG i) {
    const WORD sv = s[i * SrcStep];
    const BYTE pv = Op::kSourcePlane ? p[i * SrcStep] : 0;
    if constexpr (Op::kDestPlane) da[i] = op.Plane(da[i], sv, pv);
    d[i] = op.Pixel(d[i], sv, pv);
}

// One row forwards in memory; SrcStep 1 walks the source with it, 0 repeats one source
// pixel. Blocks whose plane bytes are all 0 are skipped, all 32 copied.
template <class Op, int SrcStep>
[[gnu::noinline]] void Row(const Op op, WORD* __restrict d, const WORD* __restrict s,
                           const BYTE* __restrict p, BYTE* __restrict da, LONG n) {
    LONG i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        if constexpr (Op::kSourcePlane && SrcStep == 1) {
            uint64_t a8[2];
            memcpy(a8, p + i, 16);
            if ((a8[0] | a8[1]) == 0) continue;
            if (!Op::kKey && op.g == 32 && a8[0] == kAllOpaque && a8[1] == kAllOpaque) {
                memcpy(d + i, s + i, kBlock * 2);
                if constexpr (Op::kDestPlane) memcpy(da + i, p + i, kBlock);
                continue;
            }
        }
        for (LONG j = 0; j < kBlock; j++)
            Pixel<Op, SrcStep>(op, d, s, p, da, i + j);
    }
    for (; i < n; i++)
        Pixel<Op, SrcStep>(op, d, s, p, da, i);
}

bool Overlap(const void* a, size_t a_bytes, const void* b, size_t b_bytes) {
    const BYTE *x = (const BYTE*)a, *y = (const BYTE*)b;
    return x < y + b_bytes && y < x + a_bytes;
}

template <class Op, int SrcStep> void Rows(const BlitWalk& w, const Op& op) {
    const size_t n = (size_t)w.inner, sn = SrcStep ? n : 1;
    for (LONG o = 0; o < w.outer; o++) {
        WORD* d = w.dst + o * w.dst_outer;
        const WORD* s = w.src + o * w.src_outer;
        const BYTE* p = Op::kSourcePlane ? w.alpha + o * w.src_outer : nullptr;
        BYTE* da = Op::kDestPlane ? w.dst_alpha + o * w.dst_outer : nullptr;
        // A picture drawn onto itself reads what the row wrote: pixel by pixel then.
        if (Overlap(d, n * 2, s, sn * 2) || (da && p && Overlap(da, n, p, sn))) {
            BlitWalk one = w;
            one.dst = d;
            one.src = s;
            one.alpha = p;
            one.dst_alpha = da;
            one.outer = 1;
            Walk(one, op);
            continue;
        }
        Row<Op, SrcStep>(op, d, s, p, da, w.inner);
    }
}

// Source pixels gathered into a buffer at a time.
constexpr LONG kPiece = 256;

// Eight rows at once when their sources lie side by side (the rows of a quarter turn):
// each piece of them is turned in 8 × 8 tiles into eight buffered rows.
template <class Op> void TiledRows(const BlitWalk& w, const Op& op, LONG o) {
    WORD pixels[8 * kPiece];
    BYTE plane[8 * kPiece];
    const LONG n = w.inner;
    const bool back = w.dst_inner < 0;
    const ptrdiff_t step = back ? -w.src_inner : w.src_inner;
    const ptrdiff_t first = o + (back ? (n - 1) * w.src_inner : 0);
    const WORD* s = w.src + first;
    const BYTE* p = Op::kSourcePlane ? w.alpha + first : nullptr;
    for (LONG k = 0; k < n; k += kPiece) {
        const LONG m = std::min(kPiece, n - k), m8 = m & ~7;
        for (LONG j = 0; j < m8; j += 8) {
            TransposeTile(pixels + j, kPiece, s + (k + j) * step, step);
            if constexpr (Op::kSourcePlane)
                TransposeTileBytes(plane + j, kPiece, p + (k + j) * step, step);
        }
        for (LONG r = 0; r < 8; r++)
            for (LONG j = m8; j < m; j++) {
                pixels[r * kPiece + j] = s[r + (k + j) * step];
                if constexpr (Op::kSourcePlane) plane[r * kPiece + j] = p[r + (k + j) * step];
            }
        for (LONG r = 0; r < 8; r++) {
            WORD* d = w.dst + (o + r) * w.dst_outer - (back ? n - 1 : 0);
            BYTE* da = Op::kDestPlane ? w.dst_alpha + (d - w.dst) : nullptr;
            Row<Op, 1>(op, d + k, pixels + r * kPiece, plane + r * kPiece,
                       Op::kDestPlane ? da + k : nullptr, m);
        }
    }
}

// Rows that run forwards or backwards in memory while the source is read across (a turned
// screen): each row's source is gathered in pieces into a buffer, then drawn as an
// upright row. The row is walked from its lower address, so backwards rows read their
// source from the other end.
template <class Op> void GatheredRows(const BlitWalk& w, const Op& op) {
    WORD pixels[kPiece];
    BYTE plane[kPiece];
    const LONG n = w.inner;
    const bool back = w.dst_inner < 0;
    const ptrdiff_t step = back ? -w.src_inner : w.src_inner;
    LONG start = 0;
    if (w.src_outer == 1 && w.outer >= 8 && !WalkSpansOverlap(w))
        for (; start + 8 <= w.outer; start += 8)
            TiledRows(w, op, start);
    for (LONG o = start; o < w.outer; o++) {
        WORD* d = w.dst + o * w.dst_outer - (back ? n - 1 : 0);
        const ptrdiff_t first = o * w.src_outer + (back ? (n - 1) * w.src_inner : 0);
        const WORD* s = w.src + first;
        const BYTE* p = Op::kSourcePlane ? w.alpha + first : nullptr;
        BYTE* da = Op::kDestPlane ? w.dst_alpha + (d - w.dst) : nullptr;
        const WORD* low = step < 0 ? s + (n - 1) * step : s;
        const WORD* high = step < 0 ? s : s + (n - 1) * step;
        if (Overlap(d, (size_t)n * 2, low, (size_t)(high - low + 1) * 2)) {
            BlitWalk one = w;
            one.dst += o * w.dst_outer;
            one.src += o * w.src_outer;
            if (one.alpha) one.alpha += o * w.src_outer;
            if (one.dst_alpha) one.dst_alpha += o * w.dst_outer;
            one.outer = 1;
            Walk(one, op);
            continue;
        }
        for (LONG k = 0; k < n; k += kPiece) {
            const LONG m = std::min(kPiece, n - k);
            for (LONG j = 0; j < m; j++)
                pixels[j] = s[(k + j) * step];
            if constexpr (Op::kSourcePlane)
                for (LONG j = 0; j < m; j++)
                    plane[j] = p[(k + j) * step];
            Row<Op, 1>(op, d + k, pixels, plane, Op::kDestPlane ? da + k : nullptr, m);
        }
    }
}

template <class Op> void Run(const BlitWalk& w, const Op& op) {
    if (w.dst_inner == 1 && w.src_inner == 1)
        Rows<Op, 1>(w, op);
    else if (w.dst_inner == 1 && w.src_inner == 0)
        Rows<Op, 0>(w, op);
    else if (w.dst_inner == 1 || w.dst_inner == -1)
        GatheredRows(w, op);
    else
        Walk(w, op);
}

// Rows of a plain copy into a row-ordered destination are block copies.
void CopyWalk(const BlitWalk& w) {
    if (w.dst_inner == 1 && w.src_inner == 1) {
        for (LONG o = 0; o < w.outer; o++)
            memmove(w.dst + o * w.dst_outer, w.src + o * w.src_outer, (size_t)w.inner * 2);
        return;
    }
    if (TurnedCopy(w)) return;
    Run(w, GlobalOp<SpreadFormat, false, false, true>{{}, 32, 0});
}

template <class F, bool DstPlane>
void PlaneBlit(const BlitWalk& w, F f, uint16_t g, bool key_too, WORD key) {
    if (key_too)
        Run(w, PlaneOp<F, true, DstPlane>{f, g, key});
    else
        Run(w, PlaneOp<F, false, DstPlane>{f, g, key});
}

template <class F> void RunIn(const BlitWalk& w, F f, const BlitRule& rule) {
    const uint16_t g = std::min<uint16_t>(rule.alpha, 32);
    const WORD key = rule.key;
    if (w.alpha) {
        bool key_too = rule.plane_key && rule.mode == kAlphaKey;
        if (w.dst_alpha)
            PlaneBlit<F, true>(w, f, g, key_too, key);
        else
            PlaneBlit<F, false>(w, f, g, key_too, key);
        return;
    }
    if (w.dst_alpha) {
        if (rule.copy_sets_plane && rule.mode == kSrcCopy)
            Run(w, GlobalOp<F, false, true, true>{f, g, key});
        else if (g == 32)
            Run(w, GlobalOp<F, true, true, true>{f, g, key});
        else if (g != 0)
            Run(w, GlobalOp<F, true, true, false>{f, g, key});
        return;
    }
    switch (rule.mode) {
    case kCopy:
        if (g == 32)
            CopyWalk(w);
        else if (g != 0)
            Run(w, GlobalOp<F, false, false, false>{f, g, key});
        return;
    case kColorKey:
        if (g == 32)
            Run(w, GlobalOp<F, true, false, true>{f, g, key});
        else if (g != 0)
            Run(w, GlobalOp<F, true, false, false>{f, g, key});
        return;
    case kSrcCopy:
        CopyWalk(w);
        return;
    default:
        return; // BlitAlphaKey without a plane, or an unknown mode: nothing drawn
    }
}

} // namespace

void RunBlit(const BlitWalk& w, PixelFormat f, const BlitRule& rule) {
    if (w.inner <= 0 || w.outer <= 0) return;
    WithFieldFormat(f, [&](auto format) { RunIn(w, format, rule); });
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
