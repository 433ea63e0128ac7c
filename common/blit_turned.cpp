// A quarter-turned copy transposes: each 8 × 8 tile is read as eight runs along the
// source's rows and written as eight runs along the destination's rows.
#include "common/blit_turned.h"

#include <algorithm>

namespace {

struct Span {
    const WORD *low, *high; // first and last pixel touched
};

Span SpanOf(const WORD* base, LONG inner, ptrdiff_t inner_step, LONG outer, ptrdiff_t outer_step) {
    const ptrdiff_t a = (inner - 1) * inner_step, b = (outer - 1) * outer_step;
    return Span{base + std::min<ptrdiff_t>(a, 0) + std::min<ptrdiff_t>(b, 0),
                base + std::max<ptrdiff_t>(a, 0) + std::max<ptrdiff_t>(b, 0)};
}

} // namespace

bool WalkSpansOverlap(const BlitWalk& w) {
    const Span ds = SpanOf(w.dst, w.inner, w.dst_inner, w.outer, w.dst_outer);
    const Span ss = SpanOf(w.src, w.inner, w.src_inner, w.outer, w.src_outer);
    return ds.low <= ss.high && ss.low <= ds.high;
}

bool TurnedCopy(const BlitWalk& w) {
    if ((w.dst_inner != 1 && w.dst_inner != -1) || w.src_outer != 1 || w.src_inner == 0 ||
        w.src_inner == 1 || w.src_inner == -1)
        return false;
    if (WalkSpansOverlap(w)) return false;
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
                TransposeTile(d + j, w.dst_outer, s + j * step, step);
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
