// Decoded pixels inside the imaging library: 32-bit ARGB (0xAARRGGBB, not premultiplied),
// rows from the top. Every codec decodes into it and every bitmap format converts
// through it.
#pragma once

#include "imaging/imaging.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Leaves the elements a vector grows by uninitialised, for buffers that are written whole
// before they are read (a decoder's output): filling them first would cost a pass.
template <class T> struct UnfilledAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UnfilledAllocator<U>; };
    UnfilledAllocator() = default;
    template <class U> UnfilledAllocator(const UnfilledAllocator<U>&) {}
    template <class U> void construct(U* p) noexcept { ::new ((void*)p) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new ((void*)p) U(std::forward<A>(a)...);
    }
};

// Pictures larger than this are refused rather than decoded: an outside file could
// otherwise ask for gigabytes (or overflow a size computation).
constexpr UINT kMaxPictureSide = 16384;
constexpr uint64_t kMaxPicturePixels = 40u * 1000u * 1000u;

struct Raster {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t, UnfilledAllocator<uint32_t>> argb;
};

// Sizes the raster (pixels set to fill); false when the size is refused or memory runs out.
bool RasterAllocate(Raster& raster, UINT width, UINT height, uint32_t fill = 0);
// The same with the pixels left as they come, for a caller that writes every one of them.
bool RasterAllocateUnfilled(Raster& raster, UINT width, UINT height);
bool PictureSizeAllowed(uint64_t width, uint64_t height);

// The formats bitmaps are kept and locked in. 0 bits: not one of them.
UINT PixelFormatBits(PixelFormatID format);
inline bool PixelFormatSupported(PixelFormatID format) {
    return PixelFormatBits(format) != 0;
}
// Row conversions between a format and ARGB. Formats without alpha read as opaque and
// drop the alpha when written.
void RowToArgb(PixelFormatID format, const BYTE* src, uint32_t* dst, UINT count);
void RowFromArgb(PixelFormatID format, const uint32_t* src, BYTE* dst, UINT count);

// The rectangle src of the raster scaled to width × height. Nearest neighbour for that
// hint; any other hint averages the covered source area, weighting colours by alpha.
bool ScaleRaster(const Raster& source, const RECT& src, UINT width, UINT height,
                 InterpolationHint hint, Raster* out);
