// The plain copy of a walk that turns the picture a quarter (rows of the destination run
// down the source's columns), done in tiles of 8 × 8 pixels.
#pragma once

#include "common/blit_rows.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// False, with nothing drawn, when the walk is not such a turn or the two overlap.
bool TurnedCopy(const BlitWalk& w);

// An 8 × 8 tile turned: d[r * d_row + k] = s[r + k * step] for r, k in 0..7. Inline, as
// they are called once for every 64 pixels.
[[gnu::always_inline]] inline void TransposeTile(WORD* d, ptrdiff_t d_row, const WORD* s,
                                                 ptrdiff_t step) {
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

[[gnu::always_inline]] inline void TransposeTileBytes(BYTE* d, ptrdiff_t d_row, const BYTE* s,
                                                      ptrdiff_t step) {
#ifdef __SSE2__
    auto load = [&](int k) { return _mm_loadl_epi64((const __m128i*)(s + k * step)); };
    const __m128i a0 = _mm_unpacklo_epi8(load(0), load(1)),
                  a1 = _mm_unpacklo_epi8(load(2), load(3));
    const __m128i a2 = _mm_unpacklo_epi8(load(4), load(5)),
                  a3 = _mm_unpacklo_epi8(load(6), load(7));
    const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
    const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
    const __m128i e[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2),
                          _mm_unpacklo_epi32(b1, b3), _mm_unpackhi_epi32(b1, b3)};
    for (int k = 0; k < 4; k++) {
        _mm_storel_epi64((__m128i*)(d + (2 * k) * d_row), e[k]);
        _mm_storel_epi64((__m128i*)(d + (2 * k + 1) * d_row), _mm_srli_si128(e[k], 8));
    }
#else
    for (int r = 0; r < 8; r++)
        for (int k = 0; k < 8; k++)
            d[r * d_row + k] = s[r + k * step];
#endif
}

// Whether the pixels the walk reads and those it writes may share memory.
bool WalkSpansOverlap(const BlitWalk& w);
