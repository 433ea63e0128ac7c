/*
 * Draws one Image onto another and makes turned, mirrored, cropped, scaled, blurred and reflected
 * copies. The copying transforms share one path: test the source with HasPixels, copy it with
 * Take, size the destination with Size, then write from the copy. Take has to come before Size,
 * because dest and source may be the same Image and Size changes its buffers. Pixels are 16-bit
 * and the alpha plane holds one byte for each, so one index serves both. DrawImageOnImage and
 * ApplyShineBand take no copy and write into the Image they are given.
 */
#include "common/image_transform.h"

#include "common/blend.h"
#include "common/blit_rows.h"
#include "common/draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool HasPixels(const Image& i) {
    return i.pixels && i.width > 0 && i.height > 0;
}

// A plane whose alpha_bytes is 0 counts as none, even when a buffer is there.
bool HasAlpha(const Image& i) {
    return i.alpha && i.alpha_bytes != 0;
}

PixelFormat FormatOf(const Display& d) {
    return PixelFormat{d.spread_shift, d.spread_mask};
}

// Sizes dest for width × height pixels, with or without an alpha plane (a plane that is
// not wanted is freed). Sets the size last.
bool Size(Image& dest, LONG width, LONG height, bool alpha) {
    size_t bytes = ImagePixelBytes(width, height);
    if (!bytes || !ReserveImagePixels(dest, bytes)) return false;
    // One byte for each 2-byte pixel: 10 × 4 pixels take 80 bytes, their plane 40.
    if (alpha && !ReserveImageAlpha(dest, bytes / 2)) return false;
    dest.pixel_bytes = (DWORD)bytes;
    if (alpha) {
        dest.alpha_bytes = (DWORD)(bytes / 2);
    } else {
        free(dest.alpha);
        dest.alpha = nullptr;
        dest.alpha_capacity = 0;
        dest.alpha_bytes = 0;
    }
    dest.width = width;
    dest.height = height;
    return true;
}

// A private copy of an Image's pixels and plane, for transforms whose source is dest.
struct Snapshot {
    LONG width = 0, height = 0;
    std::vector<WORD> pixels;
    std::vector<BYTE> alpha;
    bool has_alpha = false;
};

// The caller must have tested HasPixels: the counts are used as they are, and a negative width
// would turn into a huge size_t.
Snapshot Take(const Image& i) {
    Snapshot s;
    s.width = i.width;
    s.height = i.height;
    size_t n = (size_t)i.width * i.height;
    s.pixels.assign(i.pixels, i.pixels + n);
    s.has_alpha = HasAlpha(i);
    if (s.has_alpha) s.alpha.assign(i.alpha, i.alpha + n);
    return s;
}

} // namespace

BOOL DrawImageOnImage(Image& dest, const Display& display, const Image& source, LONG x, LONG y,
                      LONG width, LONG height, LONG source_x, LONG source_y, DWORD mode,
                      BYTE alpha) {
    if (!HasPixels(source) || !HasPixels(dest)) return 0;
    if (width == 0) width = source.width;
    if (height == 0) height = source.height;
    // The source rectangle stays inside the source, whatever the caller's numbers.
    source_x = std::max<LONG>(source_x, 0);
    source_y = std::max<LONG>(source_y, 0);
    width = std::min(width, source.width - source_x);
    height = std::min(height, source.height - source_y);
    // The right and bottom are cut before the left and top. With dest.width 100, x -20 and width
    // 200, width becomes 120 here and 100 after the left cut.
    width = std::min(width, dest.width - x);
    height = std::min(height, dest.height - y);
    if (y < 0) {
        source_y -= y;
        height += y;
        y = 0;
    }
    LONG skip = 0;
    // The left cut goes into skip and not into source_x, because the key pixel is read at source_x
    // and its column must not move with the cut.
    if (x < 0) {
        skip = -x;
        width += x;
        x = 0;
    }
    // A rectangle wholly outside dest counts as success with nothing drawn.
    if (width <= 0 || height <= 0) return 1;
    const size_t s = (size_t)source_y * source.width + source_x;
    BlitWalk w;
    w.dst = dest.pixels + (size_t)y * dest.width + x;
    w.dst_inner = 1;
    w.dst_outer = dest.width;
    w.src = source.pixels + s + skip;
    w.src_inner = 1;
    w.src_outer = source.width;
    w.alpha = HasAlpha(source) ? source.alpha + s + skip : nullptr;
    w.dst_alpha = HasAlpha(dest) ? dest.alpha + (w.dst - dest.pixels) : nullptr;
    w.inner = width;
    w.outer = height;
    BlitRule rule;
    rule.mode = mode;
    rule.alpha = alpha;
    rule.key = source.pixels[s]; // the rectangle's corner
    rule.copy_sets_plane = true;
    RunBlit(w, FormatOf(display), rule);
    return 1;
}

// The pixel at source (x, y) is written at start + x × x_step + y × y_step. Quarter turns take the
// destination's rows as packed, xs × h bytes each, so a padded row would break the walk.
void PrepareQuarterTurn(LONG* width, LONG* height, LONG* x_step, LONG* y_step, ptrdiff_t* start,
                        BYTE quarter_turn) {
    LONG w = *width, h = *height, xs = *x_step, ys = *y_step;
    switch (quarter_turn) {
    // A 3 × 2 source with xs 2 gets start 2, x_step 4 and y_step -2. Source (0, 0) lands at byte
    // 2, the end of the first row, and (2, 1) at 2 + 8 - 2 = 8, the start of the third.
    case 1:
        *start += (ptrdiff_t)xs * (h - 1);
        *width = h;
        *height = w;
        *y_step = -xs;
        *x_step = xs * h;
        break;
    // The walk starts at the last pixel and runs backwards; 3 × 2 with ys 6 starts at 12 - 2 = 10.
    case 2:
        *start += (ptrdiff_t)ys * h - xs;
        *x_step = -xs;
        *y_step = -ys;
        break;
    // The walk starts at the last row's first pixel, 2 × 2 × 2 = 8 for the same 3 × 2 source, and
    // each step in x climbs one row.
    case 4:
        *start += (ptrdiff_t)h * (w - 1) * xs;
        *width = h;
        *height = w;
        *y_step = xs;
        *x_step = -(xs * h);
        break;
    default:
        break;
    }
}

BOOL RotateImage(Image& dest, const Image& source, BYTE quarter_turn) {
    if (!HasPixels(source)) return 0;
    Snapshot s = Take(source);
    LONG w = s.width, h = s.height;
    // The walk is worked out once for pixels and once for alpha, since its steps are bytes: 2 for
    // a pixel, 1 for its coverage.
    LONG pw = w, ph = h, pxs = 2, pys = 2 * w;
    ptrdiff_t pstart = 0;
    PrepareQuarterTurn(&pw, &ph, &pxs, &pys, &pstart, quarter_turn);
    LONG aw = w, ah = h, axs = 1, ays = w;
    ptrdiff_t astart = 0;
    PrepareQuarterTurn(&aw, &ah, &axs, &ays, &astart, quarter_turn);
    if (!Size(dest, pw, ph, s.has_alpha)) return 0;
    BYTE* out = (BYTE*)dest.pixels;
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++)
            *(WORD*)(out + pstart + (ptrdiff_t)x * pxs + (ptrdiff_t)y * pys) =
                s.pixels[(size_t)y * w + x];
    if (s.has_alpha)
        for (LONG y = 0; y < h; y++)
            for (LONG x = 0; x < w; x++)
                dest.alpha[astart + (ptrdiff_t)x * axs + (ptrdiff_t)y * ays] =
                    s.alpha[(size_t)y * w + x];
    return 1;
}

BOOL MirrorImage(Image& dest, const Image& source) {
    if (!HasPixels(source)) return 0;
    Snapshot s = Take(source);
    if (!Size(dest, s.width, s.height, s.has_alpha)) return 0;
    for (LONG y = 0; y < s.height; y++)
        for (LONG x = 0; x < s.width; x++) {
            // In a row of 5, column 0 takes column 4 and column 2 keeps its own.
            size_t from = (size_t)y * s.width + (s.width - 1 - x), to = (size_t)y * s.width + x;
            dest.pixels[to] = s.pixels[from];
            if (s.has_alpha) dest.alpha[to] = s.alpha[from];
        }
    return 1;
}

BOOL CropImage(Image& dest, const Image& source, LONG width, LONG height, LONG source_x,
               LONG source_y, BYTE fill) {
    if (!HasPixels(source)) return 0;
    Snapshot s = Take(source);
    // Only all four zeros ask for the whole picture; a width or height of 0 beside another
    // non-zero value fails below, before dest is touched.
    if (width == 0 && height == 0 && source_x == 0 && source_y == 0) {
        if (!Size(dest, s.width, s.height, s.has_alpha)) return 0;
        memcpy(dest.pixels, s.pixels.data(), s.pixels.size() * 2);
        if (s.has_alpha) memcpy(dest.alpha, s.alpha.data(), s.alpha.size());
        return 1;
    }
    LONG w = std::min(width, s.width), h = std::min(height, s.height);
    if (w <= 0 || h <= 0) return 0;
    if (!Size(dest, w, h, s.has_alpha)) return 0;
    // The fill goes into both bytes of a pixel, so 0xFF gives 0xFFFF.
    if (fill) memset(dest.pixels, fill, dest.pixel_bytes);
    if (s.has_alpha) memset(dest.alpha, 0, dest.alpha_bytes);
    // Rows and columns that would lie outside the source are left out.
    source_x = std::max<LONG>(source_x, 0);
    source_y = std::max<LONG>(source_y, 0);
    // A 60-wide crop at column 50 of an 80-wide source copies 30 columns and leaves the other 30
    // as prepared above. An origin past the edge makes rows or cols zero or negative, and nothing
    // is copied.
    LONG rows = std::min(h, s.height - source_y);
    LONG cols = std::min(w, s.width - source_x);
    for (LONG r = 0; r < rows && cols > 0; r++) {
        size_t from = (size_t)(source_y + r) * s.width + source_x, to = (size_t)r * w;
        memcpy(dest.pixels + to, &s.pixels[from], (size_t)cols * 2);
        if (s.has_alpha) memcpy(dest.alpha + to, &s.alpha[from], (size_t)cols);
    }
    return 1;
}

BOOL ResizeImage(Image& dest, const Display&, const Image& source, LONG width, LONG height, LONG,
                 BOOL keep_aspect) {
    if (!HasPixels(source)) return 0;
    if (width == 0) width = source.width;
    if (height == 0) height = source.height;
    if (keep_aspect) {
        LONG w = source.width, h = source.height;
        // w and h go in as the source's size and come back as the fitted one.
        FitSizeToBox(width, height, &w, &h);
        width = w;
        height = h;
    }
    if (width <= 0 || height <= 0) return 0;
    Snapshot s = Take(source);
    if (!Size(dest, width, height, s.has_alpha)) return 0;
    // Positions are stepped in 1/256ths of a source pixel.
    uint64_t fx = ((uint64_t)s.width << 8) / (uint64_t)width;
    // Shrinking 100 to 30 steps by 25600 / 30 = 853, and the last position, 29, reads 24737 >> 8 =
    // 96. The step is rounded down, so the index stays below the source's size.
    uint64_t fy = ((uint64_t)s.height << 8) / (uint64_t)height;
    for (LONG i = 0; i < height; i++) {
        size_t y0 = (size_t)((i * fy) >> 8);
        for (LONG j = 0; j < width; j++) {
            size_t x0 = (size_t)((j * fx) >> 8);
            size_t from = y0 * s.width + x0, to = (size_t)i * width + j;
            dest.pixels[to] = s.pixels[from];
            if (s.has_alpha) dest.alpha[to] = s.alpha[from];
        }
    }
    return 1;
}

namespace {

// Summed-area table: sum of the values of every position above and left of (x, y).
struct AreaSums {
    LONG w = 0, h = 0;
    std::vector<uint32_t> t;
    void Build(LONG width, LONG height, const std::vector<uint32_t>& v) {
        w = width;
        h = height;
        // The extra row and column of zeros let a window touch the top or left edge without a
        // special case.
        t.assign((size_t)(w + 1) * (h + 1), 0);
        // The entries above and to the left both contain the corner entry, so it is taken off
        // once. For values 1, 2 over 3, 4 the last entry is 4 + 3 + 4 - 1 = 10.
        for (LONG y = 0; y < h; y++)
            for (LONG x = 0; x < w; x++)
                t[(size_t)(y + 1) * (w + 1) + x + 1] =
                    v[(size_t)y * w + x] + t[(size_t)y * (w + 1) + x + 1] +
                    t[(size_t)(y + 1) * (w + 1) + x] - t[(size_t)y * (w + 1) + x];
    }
    // The sum over [x0, x1) × [y0, y1).
    uint32_t Sum(LONG x0, LONG y0, LONG x1, LONG y1) const {
        // Table entries may wrap at 32 bits; the unsigned subtractions still give the right result
        // while the window's own sum fits.
        return t[(size_t)y1 * (w + 1) + x1] - t[(size_t)y0 * (w + 1) + x1] -
               t[(size_t)y1 * (w + 1) + x0] + t[(size_t)y0 * (w + 1) + x0];
    }
};

} // namespace

BOOL BlurImage(Image& dest, const Display& display, const Image& source, LONG kernel) {
    if (!HasPixels(source) || kernel < 1) return 0;
    Snapshot s = Take(source);
    LONG w = s.width, h = s.height, r = kernel >> 1;
    if (!Size(dest, w, h, s.has_alpha)) return 0;
    // The border the blur does not reach shows the source, not whatever the buffer held.
    memcpy(dest.pixels, s.pixels.data(), s.pixels.size() * 2);
    if (s.has_alpha) memset(dest.alpha, 0, dest.alpha_bytes);
    // With no room for a single window, the colours stay an unblurred copy and the call succeeds.
    if (w < 2 * r + 1 || h < 2 * r + 1) return 1;

    // Green starts at bit 5 and its width follows the display: a mask of 0x07E0 gives 63, 0x03E0
    // gives 31.
    const uint32_t green_field = (uint32_t)display.green_mask >> 5;
    const uint32_t red_field = 0x1F;
    size_t n = (size_t)w * h;
    std::vector<uint32_t> red(n), green(n), blue(n);
    for (size_t i = 0; i < n; i++) {
        red[i] = (s.pixels[i] >> display.red_shift) & red_field;
        green[i] = (s.pixels[i] >> 5) & green_field;
        blue[i] = s.pixels[i] & 0x1F;
    }
    AreaSums sr, sg, sb, sa;
    sr.Build(w, h, red);
    sg.Build(w, h, green);
    sb.Build(w, h, blue);
    if (s.has_alpha) sa.Build(w, h, std::vector<uint32_t>(s.alpha.begin(), s.alpha.end()));
    // An even kernel sums a window one wider than itself but divides by k × k; each
    // average is held to its field so that a bright sum cannot carry into the next field.
    const uint32_t divisor = (uint32_t)(kernel * kernel);
    for (LONG y = r; y < h - r; y++)
        for (LONG x = r; x < w - r; x++) {
            // x1 and y1 are exclusive. Kernel 4 has r 2 and a 5 × 5 window; if every value is 31,
            // the sum 775 / 16 = 48 is held to 31.
            LONG x0 = x - r, y0 = y - r, x1 = x + r + 1, y1 = y + r + 1;
            uint32_t rv = std::min(sr.Sum(x0, y0, x1, y1) / divisor, red_field);
            uint32_t gv = std::min(sg.Sum(x0, y0, x1, y1) / divisor, green_field);
            uint32_t bv = std::min(sb.Sum(x0, y0, x1, y1) / divisor, 0x1Fu);
            dest.pixels[(size_t)y * w + x] = (WORD)((rv << display.red_shift) | (gv << 5) | bv);
            if (s.has_alpha) {
                // The coverage lands r down and right of the colours it belongs with.
                uint32_t a = std::min(sa.Sum(x0, y0, x1, y1) / divisor, 32u);
                // With r 2 the window centred on (2, 2) writes its coverage at (4, 4), so the
                // first 2r rows and columns keep alpha 0.
                dest.alpha[(size_t)(y + r) * w + x + r] = (BYTE)a;
            }
        }
    return 1;
}

BOOL MakeReflection(Image& dest, const Image& source, LONG rows) {
    if (!HasPixels(source)) return 0;
    // A source one row high gives 0 here and is refused below.
    if (rows <= 0) rows = source.height / 2;
    rows = std::min(rows, source.height);
    if (rows <= 0) return 0;
    Snapshot s = Take(source);
    // The plane is made even when the source has none; the source's own coverage is not carried
    // over.
    if (!Size(dest, s.width, rows, true)) return 0;
    for (LONG i = 0; i < rows; i++)
        memcpy(dest.pixels + (size_t)i * s.width, &s.pixels[(size_t)(s.height - 1 - i) * s.width],
               (size_t)s.width * 2);
    memset(dest.alpha, 20, dest.alpha_bytes);
    return 1;
}

BOOL ApplyShineBand(Image& image, LONG start, LONG band_width) {
    if (!HasPixels(image) || start >= image.width) return 0;
    LONG t = band_width / 3;
    if (t <= 0) return 0; // a band below 3 has no ramp to divide by
    // Coverage runs from 0 to 32. A band of 12 has t 4 and d 8: it rises 8, 16, 24, 32, holds 32
    // for four columns and falls 24, 16, 8, 0.
    LONG d = 32 / t;
    size_t n = (size_t)image.width * image.height;
    if (!HasAlpha(image)) {
        if (!ReserveImageAlpha(image, n)) return 0;
        image.alpha_bytes = (DWORD)n;
    }
    std::vector<BYTE> row((size_t)image.width, 0);
    // Columns outside the picture are dropped, so start may be negative and the band may run off
    // either side.
    auto set = [&](LONG column, LONG value) {
        if (column >= 0 && column < image.width) row[column] = (BYTE)std::clamp<LONG>(value, 0, 32);
    };
    for (LONG c = start; c < start + t; c++)
        set(c, d * (c - start + 1));
    if (start + t <= image.width) {
        for (LONG c = start + t; c < start + 2 * t; c++)
            set(c, 32);
        if (start + 2 * t <= image.width)
            for (LONG c = start + 2 * t; c < start + 3 * t; c++)
                set(c, 32 - d * (c - start - 2 * t + 1));
    }
    // Every row gets the same coverage, replacing what the plane held; the pixels are not touched.
    for (LONG y = 0; y < image.height; y++)
        memcpy(image.alpha + (size_t)y * image.width, row.data(), row.size());
    return 1;
}
