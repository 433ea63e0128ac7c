// A quarter-turned copy transposes: each 8 × 8 tile is read as eight runs along the
// source's rows and written as eight runs along the destination's rows.
#include "common/blit_turned.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

struct Span {
    const WORD *low, *high; // first and last pixel touched
};

Span SpanOf(const WORD* base, LONG inner, ptrdiff_t inner_step, LONG outer, ptrdiff_t outer_step) {
    const ptrdiff_t a = (inner - 1) * inner_step, b = (outer - 1) * outer_step;
    return Span{base + std::min<ptrdiff_t>(a, 0) + std::min<ptrdiff_t>(b, 0),
                base + std::max<ptrdiff_t>(a, 0) + std::max<ptrdiff_t>(b, 0)};
}

// Eight rows of eight pixels, each row from s + r (r = 0..7) at source step `step` per
// column, into d + r * d_row.
void Tile(WORD* d, ptrdiff_t d_row, const WORD* s, ptrdiff_t step) {
#ifdef __SSE2__
    auto load = [&](int k) { return _mm_loadu_si128((const __m128i*)(s + k * step)); };
    const __m128i c0 = load(0), c1 = load(1), c2 = load(2), c3 = load(3), c4 = load(4),
                  c5 = load(5), c6 = load(6), c7 = load(7);
    const __m128i a0 = _mm_unpacklo_epi16(c0, c1), a1 = _mm_unpackhi_epi16(c0, c1);
    const __m128i a2 = _mm_unpacklo_epi16(c2, c3), a3 = _mm_unpackhi_epi16(c2, c3);
    const __m128i a4 = _mm_unpacklo_epi16(c4, c5), a5 = _mm_unpackhi_epi16(c4, c5);
    const __m128i a6 = _mm_unpacklo_epi16(c6, c7), a7 = _mm_unpackhi_epi16(c6, c7);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    auto store = [&](int r, __m128i v) { _mm_storeu_si128((__m128i*)(d + r * d_row), v); };
    store(0, _mm_unpacklo_epi64(b0, b4));
    store(1, _mm_unpackhi_epi64(b0, b4));
    store(2, _mm_unpacklo_epi64(b1, b5));
    store(3, _mm_unpackhi_epi64(b1, b5));
    store(4, _mm_unpacklo_epi64(b2, b6));
    store(5, _mm_unpackhi_epi64(b2, b6));
    store(6, _mm_unpacklo_epi64(b3, b7));
    store(7, _mm_unpackhi_epi64(b3, b7));
#else
    for (int r = 0; r < 8; r++)
        for (int k = 0; k < 8; k++)
            d[r * d_row + k] = s[r + k * step];
#endif
}

} // namespace

bool TurnedCopy(const BlitWalk& w) {
    if ((w.dst_inner != 1 && w.dst_inner != -1) || w.src_outer != 1 || w.src_inner == 0 ||
        w.src_inner == 1 || w.src_inner == -1)
        return false;
    const Span ds = SpanOf(w.dst, w.inner, w.dst_inner, w.outer, w.dst_outer);
    const Span ss = SpanOf(w.src, w.inner, w.src_inner, w.outer, w.src_outer);
    if (ds.low <= ss.high && ss.low <= ds.high) return false;
    // Every row walked from its lower address: backwards rows read the source from the end.
    const LONG n = w.inner;
    const bool back = w.dst_inner < 0;
    const ptrdiff_t step = back ? -w.src_inner : w.src_inner;
    WORD* d0 = w.dst - (back ? n - 1 : 0);
    const WORD* s0 = w.src + (back ? (n - 1) * w.src_inner : 0);
    const LONG outer8 = w.outer & ~7, inner8 = n & ~7;
    for (LONG o = 0; o < w.outer; o++) {
        WORD* d = d0 + o * w.dst_outer;
        const WORD* s = s0 + o;
        LONG j = 0;
        if (o < outer8 && o % 8 == 0) {
            for (; j < inner8; j += 8)
                Tile(d + j, w.dst_outer, s + j * step, step);
            // The tile rows' ends, then the next seven rows start past the tiles.
            for (LONG r = 0; r < 8; r++)
                for (LONG k = inner8; k < n; k++)
                    d[r * w.dst_outer + k] = s[r + k * step];
            o += 7;
            continue;
        }
        for (; j < n; j++)
            d[j] = s[j * step];
    }
    return true;
}
