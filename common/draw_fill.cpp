// Lines and rectangles in one colour, brushes, and colours in the display's format.
#include "common/blend.h"
#include "common/blend_fields.h"
#include "common/draw.h"

#include <algorithm>

namespace {

// Rows in memory order are filled sixteen pixels at a time, which the compiler turns
// into vector stores and blends.
constexpr LONG kBlock = 16;

void SetRow(WORD* __restrict p, LONG n, WORD colour) {
    LONG i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (LONG j = 0; j < kBlock; j++)
            p[i + j] = colour;
    for (; i < n; i++)
        p[i] = colour;
}

template <class F> void BlendRow(F f, WORD* __restrict p, LONG n, WORD colour, uint16_t alpha) {
    LONG i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (LONG j = 0; j < kBlock; j++)
            p[i + j] = f.Blend(p[i + j], colour, alpha);
    for (; i < n; i++)
        p[i] = f.Blend(p[i], colour, alpha);
}

// Sets or blends colour over columns [x0, x1) of logical row y.
void FillRun(Display& d, LONG x0, LONG x1, LONG y, WORD colour, uint32_t alpha) {
    const PixelFormat f{d.spread_shift, d.spread_mask};
    WORD* p = (WORD*)(d.current_origin + (ptrdiff_t)x0 * d.logical_x_step +
                      (ptrdiff_t)y * d.logical_y_step);
    ptrdiff_t step = d.logical_x_step / 2;
    LONG n = x1 - x0;
    // A row running backwards in memory is the same pixels from its other end.
    if (step == -1) p -= n - 1;
    if (step == 1 || step == -1) {
        if (alpha >= AlphaOpaque)
            SetRow(p, n, colour);
        else
            WithFieldFormat(f,
                            [&](auto format) { BlendRow(format, p, n, colour, (uint16_t)alpha); });
        return;
    }
    if (alpha >= AlphaOpaque) {
        for (LONG i = 0; i < n; i++, p += step)
            *p = colour;
    } else {
        for (LONG i = 0; i < n; i++, p += step)
            *p = BlendPixel(*p, colour, alpha, f);
    }
}

bool CanDraw(const Display& d) {
    return d.current_origin && d.logical_width > 0 && d.logical_height > 0;
}

} // namespace

BOOL DrawHorizontalLine(Display& display, LONG x1, LONG y1, LONG x2, LONG y2, WORD colour,
                        BYTE alpha) {
    // x1 is tested before the pair is put in order: (-5 -> 10) draws nothing while
    // (10 -> -5) draws from column 0, as the callers expect.
    if (!CanDraw(display) || y1 != y2 || x1 < 0 || y1 < 0 || y1 >= display.logical_height) return 1;
    if (x2 < x1) std::swap(x1, x2);
    LONG start = std::max<LONG>(x1, 0);
    LONG end = std::min<LONG>(x2, display.logical_width);
    if (alpha == 0 || start >= end) return 1;
    FillRun(display, start, end, y1, colour, alpha);
    return 1;
}

BOOL FillDisplayRect(Display& display, LONG x1, LONG y1, LONG x2, LONG y2, BYTE alpha) {
    if (!CanDraw(display) || !display.brush) return 1;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    LONG left = std::max<LONG>(x1, 0), top = std::max<LONG>(y1, 0);
    LONG right = std::min<LONG>(x2, display.logical_width);
    LONG bottom = std::min<LONG>(y2, display.logical_height);
    if (alpha == 0 || left >= right || top >= bottom) return 1;
    for (LONG y = top; y < bottom; y++)
        FillRun(display, left, right, y, display.brush->colour, alpha);
    return 1;
}

Brush* SelectBrush(Display& display, Brush* brush) {
    if (!brush) {
        display.last_error = DisplayErrorNoBrush;
        return nullptr;
    }
    Brush* previous = nullptr;
    if (brush->kind == BrushKindBrush) {
        previous = display.brush;
        display.brush = brush;
    } else if (brush->kind == BrushKindPen) {
        previous = display.pen;
        display.pen = brush;
    }
    return previous;
}

BOOL InitBrush(Brush& brush, WORD colour) {
    brush.kind = BrushKindBrush;
    brush.colour = colour;
    return 1;
}

WORD RgbToPixel(const Display& display, BYTE r, BYTE g, BYTE b) {
    uint32_t red = ((uint32_t)(r >> 3) & 0xFF) << display.red_shift;
    uint32_t green = ((uint32_t)(g >> display.green_input_shift) & 0xFF) << 5;
    uint32_t blue = (uint32_t)(b >> 3) & 0xFF;
    return (WORD)(red | green | blue);
}
