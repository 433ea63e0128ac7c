/*
 * Keeps the memory of a picture: its pixel and alpha buffers, the imaging objects it holds, and
 * the arithmetic for its sizes. The byte counts come from one checked product, the buffers grow
 * through one helper, and only then are the sizes recorded, so a refused request does not leave
 * sides that outrun the memory. Emptying an Image and freeing its buffers are separate, which lets
 * a picture be reloaded without a new allocation.
 */
#include "common/image.h"

#include "common/display.h"

#include <cstdlib>
#include <cstring>

namespace {

// Nulls each pointer after giving it up, so the destructor may follow ResetImage without releasing
// anything twice.
void ReleaseObjects(Image& image) {
    if (image.bitmap_image) image.bitmap_image->Release();
    image.bitmap_image = nullptr;
    if (image.kept_image) image.kept_image->Release();
    image.kept_image = nullptr;
    free(image.frame_delays);
    image.frame_delays = nullptr;
}

// Old contents are not carried over when the buffer grows, so callers must write it anew. The new
// block is obtained before the old one is freed: on failure buffer and capacity stay valid.
bool Reserve(void*& buffer, DWORD& capacity, size_t bytes) {
    if (bytes <= capacity && buffer) return true;
    if (bytes > 0xFFFFFFFFu) return false;
    void* grown = malloc(bytes ? bytes : 1);
    if (!grown) return false;
    free(buffer);
    buffer = grown;
    capacity = (DWORD)bytes;
    return true;
}

} // namespace

Image::~Image() {
    ReleaseObjects(*this);
    free(pixels);
    free(alpha);
}

BOOL ResetImage(Image& image, BOOL free_buffers) {
    image.width = 0;
    image.height = 0;
    image.pixel_bytes = 0;
    image.alpha_bytes = 0;
    ReleaseObjects(image);
    if (free_buffers) {
        free(image.pixels);
        image.pixels = nullptr;
        image.pixel_capacity = 0;
        free(image.alpha);
        image.alpha = nullptr;
        image.alpha_capacity = 0;
    }
    return 1;
}

SIZE GetImageSize(const Image& image) {
    return SIZE{image.width, image.height};
}

size_t ImagePixelBytes(LONG width, LONG height) {
    if (width <= 0 || height <= 0) return 0;
    // The product of two positive LONGs, doubled, fits 64 bits, so the limit below is tested on
    // the true value: 480 × 800 gives 768000.
    uint64_t bytes = (uint64_t)width * (uint64_t)height * 2;
    return bytes > 0x7FFFFFFFu ? 0 : (size_t)bytes;
}

bool ReserveImagePixels(Image& image, size_t bytes) {
    void* p = image.pixels;
    bool ok = Reserve(p, image.pixel_capacity, bytes);
    image.pixels = (WORD*)p;
    return ok;
}

bool ReserveImageAlpha(Image& image, size_t bytes) {
    void* p = image.alpha;
    bool ok = Reserve(p, image.alpha_capacity, bytes);
    image.alpha = (BYTE*)p;
    return ok;
}

BOOL CreateBlankImage(Image& image, const Display& display, LONG width, LONG height, BYTE fill,
                      BOOL with_alpha, BYTE alpha_fill) {
    SIZE screen = GetScreenSize(display);
    if (width == 0) width = screen.cx;
    if (height == 0) height = screen.cy;
    size_t bytes = ImagePixelBytes(width, height);
    if (!bytes) return 0;
    // Both buffers are reserved before any size is set, so a failure at either leaves the recorded
    // sizes as they were.
    if (!ReserveImagePixels(image, bytes)) return 0;
    size_t count = bytes / 2;
    if (with_alpha && !ReserveImageAlpha(image, count)) return 0;
    memset(image.pixels, fill, bytes);
    image.pixel_bytes = (DWORD)bytes;
    if (with_alpha) {
        memset(image.alpha, alpha_fill, count);
        image.alpha_bytes = (DWORD)count;
    } else {
        image.alpha_bytes = 0;
    }
    image.width = width;
    image.height = height;
    return 1;
}

BOOL MakeAlphaFromColorKey(Image& image, BYTE alpha) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return 0;
    size_t count = (size_t)image.width * (size_t)image.height;
    if (!image.alpha_bytes && !ReserveImageAlpha(image, count)) return 0;
    image.alpha_bytes = (DWORD)count;
    const WORD key = image.pixels[0];
    for (size_t i = 0; i < count; i++)
        image.alpha[i] = image.pixels[i] == key ? 0 : alpha;
    return 1;
}

LONG MulDivRound(LONG a, LONG b, LONG c) {
    if (c == 0) return -1;
    int64_t num = (int64_t)a * b;
    int64_t den = c;
    bool negative = (num < 0) != (den < 0);
    uint64_t n = num < 0 ? (uint64_t)(-num) : (uint64_t)num;
    uint64_t d = den < 0 ? (uint64_t)(-den) : (uint64_t)den;
    // Adding half the divisor to the magnitudes rounds halves away from zero: 5 × 1 / 2 is (5 + 1)
    // / 2 = 3, and −5 × 1 / 2 gives −3.
    uint64_t q = (n + d / 2) / d;
    if (q > 0x7FFFFFFFu) return -1;
    return negative ? -(LONG)q : (LONG)q;
}

void FitSizeToBox(LONG box_width, LONG box_height, LONG* width, LONG* height) {
    if (!width || !height) return;
    // Full box height is tried first, and full width if that is too wide or MulDivRound fails. For
    // 1000 × 500 in 480 × 800, t is 1600, so the result is 480 × 240.
    LONG t = MulDivRound(*width, box_height, *height);
    if (t >= 0 && t <= box_width) {
        *width = t;
        *height = box_height;
    } else {
        *height = MulDivRound(*height, box_width, *width);
        *width = box_width;
    }
    if (*width - box_width == 1 || box_width - *width == 1) *width = box_width;
    if (*height - box_height == 1 || box_height - *height == 1) *height = box_height;
}

void FitSizeInBox(LONG box_width, LONG box_height, LONG* width, LONG* height) {
    if (!width || !height) return;
    uint32_t w = (uint32_t)*width, h = (uint32_t)*height;
    // The result may overrun the box: 1000 × 500 with a 480 × 800 box becomes 1600 × 800. Division
    // truncates.
    uint32_t m = (uint32_t)(box_width > box_height ? box_width : box_height);
    // A side of 0 would divide by zero: such a size is left as it is.
    if (box_width >= box_height) {
        if (w == 0) return;
        *height = (LONG)((uint64_t)h * m / w);
        *width = (LONG)m;
    } else {
        if (h == 0) return;
        *width = (LONG)((uint64_t)w * m / h);
        *height = (LONG)m;
    }
}
