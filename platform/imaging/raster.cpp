/*
 * Allocates ARGB rasters within the size limits, converts single rows between ARGB and the bitmap
 * formats, and scales a rectangle of a raster. ScaleRaster either picks nearest pixels directly or
 * builds a list of weights per output column and row with AreaSpans and applies them in two
 * passes. There is no shared state, and allocation and scaling report refusal by returning false.
 */
#include "imaging/raster.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

bool PictureSizeAllowed(uint64_t width, uint64_t height) {
    // The side limits are tested before the product, so the multiplication cannot overflow. 8000 ×
    // 5000 is exactly 40,000,000 and passes; 8001 × 5000 is refused although both sides are fine.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

bool RasterAllocate(Raster& raster, UINT width, UINT height, uint32_t fill) {
    if (!PictureSizeAllowed(width, height)) return false;
    try {
        raster.argb.assign((size_t)width * height, fill);
    } catch (const std::bad_alloc&) {
        return false;
    }
    raster.width = width;
    raster.height = height;
    return true;
}

bool RasterAllocateUnfilled(Raster& raster, UINT width, UINT height) {
    if (!PictureSizeAllowed(width, height)) return false;
    try {
        // Clearing first makes each element count as new in resize, so old pixels are not copied
        // into a larger buffer. The allocator then leaves the new elements uninitialised.
        raster.argb.clear();
        raster.argb.resize((size_t)width * height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    raster.width = width;
    raster.height = height;
    return true;
}

UINT PixelFormatBits(PixelFormatID format) {
    switch (format) {
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
        return 16;
    case PixelFormat24bppRGB:
        return 24;
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
        return 32;
    default:
        // Zero is what PixelFormatSupported reads as unsupported; indexed formats end up here.
        return 0;
    }
}

namespace {

// 5 and 6 bit fields widened to 8 bits by repeating their high bits.
inline uint32_t Widen5(uint32_t v) {
    // Repeating the high bits makes full intensity reach 255: 31 gives 248 | 7 = 255, and 16 gives
    // 128 | 4 = 132. A plain shift would stop at 248.
    return (v << 3) | (v >> 2);
}
inline uint32_t Widen6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

// ARGB to 16-bit pixels (little-endian bytes), the fields cut to their top bits. Blocks
// of sixteen pixels go through a small buffer, which the compiler turns into vector code.
inline uint16_t To16(uint32_t c, int green_bits) {
    // Red sits above five blue bits and the green field, at bit 11 or bit 10. Opaque red
    // 0xFFFF0000 becomes 0xF800 with six green bits and 0x7C00 with five. Alpha is dropped.
    const int red_at = 5 + green_bits;
    return (uint16_t)((((c >> 19) & 0x1F) << red_at) |
                      (((c >> (16 - green_bits)) & ((1u << green_bits) - 1)) << 5) |
                      ((c >> 3) & 0x1F));
}

template <int GreenBits>
void RowTo16(const uint32_t* __restrict src, BYTE* __restrict dst, UINT count) {
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        uint16_t block[kBlock];
        for (size_t j = 0; j < kBlock; j++)
            block[j] = To16(src[i + j], GreenBits);
        // The stored order is low byte first whatever the host, so only a little-endian machine
        // may copy the block as it lies in memory.
        if constexpr (std::endian::native == std::endian::little) {
            memcpy(dst + 2 * i, block, sizeof block);
        } else {
            for (size_t j = 0; j < kBlock; j++) {
                dst[2 * (i + j)] = (BYTE)block[j];
                dst[2 * (i + j) + 1] = (BYTE)(block[j] >> 8);
            }
        }
    }
    // Handles the last pixels, fewer than sixteen, or the whole row when it is shorter than a
    // block.
    for (; i < count; i++) {
        const uint16_t p = To16(src[i], GreenBits);
        dst[2 * i] = (BYTE)p;
        dst[2 * i + 1] = (BYTE)(p >> 8);
    }
}

} // namespace

// Pixels are assembled from single bytes, so src needs no alignment and the host's byte order does
// not matter. An unsupported format leaves dst untouched, so check PixelFormatSupported
// beforehand.
void RowToArgb(PixelFormatID format, const BYTE* src, uint32_t* dst, UINT count) {
    switch (format) {
    case PixelFormat16bppRGB565:
        for (UINT i = 0; i < count; i++) {
            uint32_t p = (uint32_t)src[2 * i] | ((uint32_t)src[2 * i + 1] << 8);
            dst[i] = 0xFF000000u | (Widen5(p >> 11) << 16) | (Widen6((p >> 5) & 0x3F) << 8) |
                     Widen5(p & 0x1F);
        }
        break;
    case PixelFormat16bppRGB555:
        for (UINT i = 0; i < count; i++) {
            uint32_t p = (uint32_t)src[2 * i] | ((uint32_t)src[2 * i + 1] << 8);
            // Red is masked here because bit 15 is spare and may hold anything; in 565 red reaches
            // the top bit and the shift alone isolates it.
            dst[i] = 0xFF000000u | (Widen5((p >> 10) & 0x1F) << 16) |
                     (Widen5((p >> 5) & 0x1F) << 8) | Widen5(p & 0x1F);
        }
        break;
    case PixelFormat24bppRGB:
        for (UINT i = 0; i < count; i++)
            dst[i] = 0xFF000000u | ((uint32_t)src[3 * i + 2] << 16) |
                     ((uint32_t)src[3 * i + 1] << 8) | src[3 * i];
        break;
    case PixelFormat32bppRGB:
        for (UINT i = 0; i < count; i++)
            dst[i] = 0xFF000000u | ((uint32_t)src[4 * i + 2] << 16) |
                     ((uint32_t)src[4 * i + 1] << 8) | src[4 * i];
        break;
    case PixelFormat32bppARGB:
        for (UINT i = 0; i < count; i++)
            dst[i] = ((uint32_t)src[4 * i + 3] << 24) | ((uint32_t)src[4 * i + 2] << 16) |
                     ((uint32_t)src[4 * i + 1] << 8) | src[4 * i];
        break;
    default:
        break;
    }
}

void RowFromArgb(PixelFormatID format, const uint32_t* src, BYTE* dst, UINT count) {
    switch (format) {
    case PixelFormat16bppRGB565:
        RowTo16<6>(src, dst, count);
        break;
    case PixelFormat16bppRGB555:
        RowTo16<5>(src, dst, count);
        break;
    case PixelFormat24bppRGB:
        for (UINT i = 0; i < count; i++) {
            dst[3 * i] = (BYTE)src[i];
            dst[3 * i + 1] = (BYTE)(src[i] >> 8);
            dst[3 * i + 2] = (BYTE)(src[i] >> 16);
        }
        break;
    case PixelFormat32bppRGB:
        for (UINT i = 0; i < count; i++) {
            dst[4 * i] = (BYTE)src[i];
            dst[4 * i + 1] = (BYTE)(src[i] >> 8);
            dst[4 * i + 2] = (BYTE)(src[i] >> 16);
            // The unused byte is written as 0xFF, so the pixel also reads as opaque if taken for
            // ARGB.
            dst[4 * i + 3] = 0xFF;
        }
        break;
    case PixelFormat32bppARGB:
        for (UINT i = 0; i < count; i++) {
            dst[4 * i] = (BYTE)src[i];
            dst[4 * i + 1] = (BYTE)(src[i] >> 8);
            dst[4 * i + 2] = (BYTE)(src[i] >> 16);
            dst[4 * i + 3] = (BYTE)(src[i] >> 24);
        }
        break;
    default:
        break;
    }
}

namespace {

// One destination position's share of the source: weights of consecutive source
// positions starting at first, summing to 1.
struct Span {
    // Counted in the whole source raster, so it already includes the rectangle's offset.
    UINT first = 0;
    std::vector<float> weights;
};

// Area coverage: destination pixel i covers [i, i + 1) × (extent / count) of the source.
std::vector<Span> AreaSpans(UINT start, UINT extent, UINT count) {
    std::vector<Span> spans(count);
    // Shrinking 3 to 2 gives a scale of 1.5. Pixel 0 covers [0, 1.5) and gets weights 1 and 0.5,
    // normalised to 2/3 and 1/3; pixel 1 starts at source 1 with 1/3 and 2/3. When enlarging 2 to
    // 4, each pixel lies inside one source pixel and its weight 0.5 becomes 1, so pixels are
    // repeated, not blended.
    double scale = (double)extent / count;
    for (UINT i = 0; i < count; i++) {
        double lo = i * scale, hi = (i + 1) * scale;
        UINT a = (UINT)std::floor(lo);
        UINT b = (UINT)std::ceil(hi);
        // Floating-point rounding can push the upper edge past the extent or leave the range
        // empty. These two lines keep the index in bounds and the list non-empty.
        if (b > extent) b = extent;
        if (b <= a) b = a + 1;
        Span& s = spans[i];
        s.first = start + a;
        double total = 0;
        for (UINT k = a; k < b; k++) {
            double w = std::min<double>(hi, k + 1) - std::max<double>(lo, k);
            if (w < 0) w = 0;
            s.weights.push_back((float)w);
            total += w;
        }
        for (float& w : s.weights)
            w = total > 0 ? (float)(w / total) : 1.0f / s.weights.size();
    }
    return spans;
}

inline uint32_t Clamp8(float v) {
    // Adding a half before the cut rounds to nearest, so 127.5 becomes 128.
    int i = (int)(v + 0.5f);
    return (uint32_t)(i < 0 ? 0 : i > 255 ? 255 : i);
}

} // namespace

bool ScaleRaster(const Raster& source, const RECT& src, UINT width, UINT height,
                 InterpolationHint hint, Raster* out) {
    // The rectangle must be non-empty and lie wholly inside the source; it is refused, not
    // clipped.
    if (src.left < 0 || src.top < 0 || src.right > (LONG)source.width ||
        src.bottom > (LONG)source.height || src.right <= src.left || src.bottom <= src.top)
        return false;
    UINT sw = (UINT)(src.right - src.left), sh = (UINT)(src.bottom - src.top);
    // Built apart from out, which therefore stays unchanged on failure and may even be the source
    // raster itself.
    Raster result;
    if (!RasterAllocate(result, width, height)) return false;

    if (hint == InterpolationHintNearestNeighbor) {
        for (UINT y = 0; y < height; y++) {
            // Since y is below height, the quotient stays below sh. Reducing 3 rows to 2 picks
            // rows 0 and 1.
            UINT sy = src.top + (UINT)((uint64_t)y * sh / height);
            const uint32_t* row = &source.argb[(size_t)sy * source.width];
            for (UINT x = 0; x < width; x++)
                result.argb[(size_t)y * width + x] = row[src.left + (uint64_t)x * sw / width];
        }
        *out = std::move(result);
        return true;
    }

    // Two passes over premultiplied values: across each row, then down each column.
    std::vector<Span> xs = AreaSpans((UINT)src.left, sw, width);
    std::vector<Span> ys = AreaSpans((UINT)src.top, sh, height);
    std::vector<float> across;
    try {
        // Holds width × sh cells of four floats in the order alpha, red, green, blue. Only the
        // rectangle's rows are stored, so its row 0 is source row src.top.
        across.assign((size_t)width * sh * 4, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (UINT y = 0; y < sh; y++) {
        const uint32_t* row = &source.argb[(size_t)(src.top + y) * source.width];
        float* o = &across[(size_t)y * width * 4];
        for (UINT x = 0; x < width; x++, o += 4) {
            const Span& s = xs[x];
            float a = 0, r = 0, g = 0, b = 0;
            for (size_t k = 0; k < s.weights.size(); k++) {
                uint32_t c = row[s.first + k];
                float w = s.weights[k];
                // Colours are summed multiplied by alpha, so a transparent pixel's hidden colour
                // cannot bleed into its neighbours.
                float ca = (float)(c >> 24) * w;
                a += ca;
                r += (float)((c >> 16) & 0xFF) * ca;
                g += (float)((c >> 8) & 0xFF) * ca;
                b += (float)(c & 0xFF) * ca;
            }
            o[0] = a;
            o[1] = r;
            o[2] = g;
            o[3] = b;
        }
    }
    for (UINT y = 0; y < height; y++) {
        const Span& s = ys[y];
        for (UINT x = 0; x < width; x++) {
            float a = 0, r = 0, g = 0, b = 0;
            for (size_t k = 0; k < s.weights.size(); k++) {
                // The row spans count from the top of the source but the buffer starts at src.top,
                // hence the subtraction.
                const float* v = &across[((size_t)(s.first - src.top + k) * width + x) * 4];
                float w = s.weights[k];
                a += v[0] * w;
                r += v[1] * w;
                g += v[2] * w;
                b += v[3] * w;
            }
            uint32_t c = 0;
            // Dividing by the summed alpha undoes the multiplication. Equal shares of red 200 at
            // alpha 255 and red 100 at alpha 0 give r = 25500 and a = 127.5, so red stays 200.
            // With no alpha at all the pixel becomes 0, which also avoids dividing by zero.
            if (a > 0.0f)
                c = (Clamp8(a) << 24) | (Clamp8(r / a) << 16) | (Clamp8(g / a) << 8) |
                    Clamp8(b / a);
            result.argb[(size_t)y * width + x] = c;
        }
    }
    *out = std::move(result);
    return true;
}
