// The three Image blits on the back buffer. Each clips its rectangle, then walks
// destination, source and alpha plane by the logical steps (common/blit_rows.h).
#include "common/blit_rows.h"
#include "common/draw.h"

#include <algorithm>
#include <cstring>

namespace {

// The colour key is the Image's first pixel, even when the source rectangle starts elsewhere.
// Callers must have passed HasPixels, or there is no pixel to read.
void Blit(const BlitWalk& w, const Image& image, const Display& display, DWORD mode, BYTE alpha) {
    BlitRule rule;
    rule.mode = mode;
    rule.alpha = alpha;
    rule.key = image.pixels[0];
    rule.plane_key = true;
    RunBlit(w, PixelFormat{display.spread_shift, display.spread_mask}, rule);
}

bool CanDraw(const Display& d) {
    return d.current_origin && d.logical_width > 0 && d.logical_height > 0;
}

// Checks that the stored bytes cover the stated size, two per pixel: a 10 by 4 Image needs at
// least 80. The source offsets and clamps below rely on it.
bool HasPixels(const Image& image) {
    return image.pixels && image.width > 0 && image.height > 0 &&
           image.pixel_bytes >= (DWORD)image.width * (DWORD)image.height * 2;
}

// A walk of w × h destination pixels from logical (x, y), in the order that follows the
// screen memory; source and alpha steps are given per logical column and row.
BlitWalk MakeWalk(const Image& image, const Display& d, int64_t x, int64_t y, int64_t w, int64_t h,
                  const WORD* src, ptrdiff_t src_col, ptrdiff_t src_row, bool use_alpha,
                  ptrdiff_t alpha_offset) {
    BlitWalk k{};
    k.dst = (WORD*)(d.current_origin + x * d.logical_x_step + y * d.logical_y_step);
    // The Display's steps are in bytes while the walk counts in WORDs, hence the halving.
    ptrdiff_t dx = d.logical_x_step / 2, dy = d.logical_y_step / 2;
    // The alpha plane has one byte per pixel. A plane too short for the whole Image is ignored
    // rather than read past its end.
    bool have_alpha =
        use_alpha && image.alpha && image.alpha_bytes >= (DWORD)image.width * (DWORD)image.height;
    k.src = src;
    k.alpha = have_alpha ? image.alpha + alpha_offset : nullptr;
    // With swapped axes a logical column is what runs along a memory row, so columns become the
    // inner loop. A rectangle 100 wide and 20 high then runs 100 outer passes of 20 pixels, and
    // the source steps swap with it.
    if (d.axes_swapped) {
        k.inner = (LONG)h;
        k.outer = (LONG)w;
        k.dst_inner = dy;
        k.dst_outer = dx;
        k.src_inner = src_row;
        k.src_outer = src_col;
    } else {
        k.inner = (LONG)w;
        k.outer = (LONG)h;
        k.dst_inner = dx;
        k.dst_outer = dy;
        k.src_inner = src_col;
        k.src_outer = src_row;
    }
    return k;
}

} // namespace

BOOL DrawImageRect(const Image& image, Display& display, LONG x, LONG y, LONG width, LONG height,
                   LONG source_x, LONG source_y, DWORD mode, BYTE alpha) {
    if (!HasPixels(image)) return 0;
    if (!CanDraw(display)) return 1;
    BlitClip c;
    if (!ClipBlit(image.width, image.height, display.logical_width, display.logical_height, x, y,
                  width, height, source_x, source_y, &c))
        return 1;
    const int64_t X = c.x, Y = c.y, sx = c.source_x, sy = c.source_y, w = c.width, h = c.height;
    // One offset serves pixels and alpha, as both planes are laid out alike: in an Image 100 wide,
    // source (5, 2) is element 205.
    ptrdiff_t offset = (ptrdiff_t)(sy * image.width + sx);
    BlitWalk k =
        MakeWalk(image, display, X, Y, w, h, image.pixels + offset, 1, image.width, true, offset);
    Blit(k, image, display, mode, alpha);
    return 1;
}

BOOL DrawImage(const Image& image, Display& display, LONG x, LONG y, LONG source_x, LONG width,
               LONG height, DWORD mode, BYTE alpha) {
    if (!HasPixels(image)) return 0;
    if (!CanDraw(display)) return 1;
    // With 64-bit values, negating Y or subtracting X can't overflow, even at the ends of the LONG
    // range.
    int64_t X = x, Y = y, w = width;
    int64_t h = height ? height : image.height;
    h = std::min<int64_t>(h, image.height);
    int64_t column = std::clamp<int64_t>(source_x, 0, image.width - 1);
    w = std::min<int64_t>(w, display.logical_width - X);
    h = std::min<int64_t>(h, display.logical_height - Y);
    int64_t sy = 0;
    // Rows above the screen are skipped in the source too: y = -3 with height 10 draws 7 rows
    // starting at source row 3. The left edge needs no such shift, since every column shows the
    // same source column.
    if (Y < 0) {
        sy = -Y;
        h += Y;
        Y = 0;
    }
    if (X < 0) {
        w += X;
        X = 0;
    }
    if (w <= 0 || h <= 0) return 1;
    ptrdiff_t offset = (ptrdiff_t)(sy * image.width + column);
    // A column step of 0 repeats the chosen source pixel across the row, while the row step moves
    // down the Image.
    BlitWalk k =
        MakeWalk(image, display, X, Y, w, h, image.pixels + offset, 0, image.width, true, offset);
    Blit(k, image, display, mode, alpha);
    return 1;
}

BOOL DrawImageRowStretched(const Image& image, Display& display, LONG x, LONG y, LONG source_row,
                           LONG height, LONG width, DWORD mode, BYTE alpha) {
    if (!HasPixels(image)) return 0;
    // Here a height of 0 draws nothing, whereas a width of 0 stands for the Image's width.
    if (!CanDraw(display) || height <= 0) return 1;
    int64_t X = x, Y = y, h = height;
    int64_t w = width ? width : image.width;
    w = std::min<int64_t>(w, image.width); // a row is never read past its end
    int64_t row = std::clamp<int64_t>(source_row, 0, image.height - 1);
    w = std::min<int64_t>(w, display.logical_width - X);
    h = std::min<int64_t>(h, display.logical_height - Y);
    if (Y < 0) {
        h += Y;
        Y = 0;
    }
    if (X < 0) {
        w += X;
        X = 0;
    }
    if (w <= 0 || h <= 0) return 1;
    ptrdiff_t offset = (ptrdiff_t)(row * image.width);
    // The source steps are the reverse of DrawImage's: 1 along the row and 0 between rows, so each
    // row drawn rereads the same source row.
    BlitWalk k = MakeWalk(image, display, X, Y, w, h, image.pixels + offset, 1, 0, true, offset);
    Blit(k, image, display, mode, alpha);
    return 1;
}
