// Browser image operations. The blits share the library's pixel loop (common/blit_rows.h),
// so every blend is the one spread-and-mask blend of the suite.
#include "browser/image_ops.h"

#include "common/blit_rows.h"
#include "common/image_load.h"
#include "imaging/imaging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Copies, turns and decodes 16-bit images that may carry one alpha byte per pixel. Blits clip
// first, then describe source and destination as a walk of start pointers and steps for the shared
// pixel loop. Turns build their result through a second buffer or a second image, because a
// pixel's new place may hold one not yet read. The zoom functions decode from the kept picture,
// either whole into a bitmap that is later cut or just the visible part. Sizes and byte counts
// decide whether an image counts as having pixels, so functions that fill one set them after the
// pixels are in place.
bool HasPixels(const Image& i) {
    return i.pixels && i.width > 0 && i.height > 0 &&
           i.pixel_bytes >= (DWORD)i.width * (DWORD)i.height * 2;
}

// An image may own an alpha buffer and still have no plane: alpha_bytes of 0 switches the plane
// off while the memory stays for reuse.
bool HasPlane(const Image& i) {
    return i.alpha && i.alpha_bytes != 0 && i.alpha_bytes >= (DWORD)i.width * (DWORD)i.height;
}

PixelFormat FormatOf(const Display& d) {
    return PixelFormat{d.spread_shift, d.spread_mask};
}

BlitRule RuleOf(const Image& source, const BlitClip& c, DWORD mode, BYTE alpha) {
    BlitRule r;
    r.mode = mode;
    r.alpha = alpha;
    // The colour key is read from the source itself, at column key_x of the first row drawn. The
    // clip must have succeeded, or this index could lie outside the pixels.
    r.key = source.pixels[c.source_y * source.width + c.key_x];
    return r;
}

// Fills the source half of the walk; the caller adds the destination half. Steps count pixels, so
// src_outer is the full source width even when a narrower part is drawn, and the alpha pointer
// starts at the same offset as the pixels.
void SourceWalk(BlitWalk& w, const Image& source, const BlitClip& c) {
    size_t s = (size_t)(c.source_y * source.width + c.source_x);
    w.src = source.pixels + s;
    w.src_inner = 1;
    w.src_outer = source.width;
    w.alpha = HasPlane(source) ? source.alpha + s : nullptr;
    w.inner = (LONG)c.width;
    w.outer = (LONG)c.height;
}

} // namespace

BOOL DrawImageIntoImage(Image& dest, const Display& display, const Image& source, LONG x, LONG y,
                        LONG width, LONG height, LONG source_x, LONG source_y, DWORD mode,
                        BYTE alpha) {
    if (!HasPixels(dest)) return 0;
    if (!HasPixels(source)) return 1;
    BlitClip c;
    // A rectangle clipped away completely is not a failure: there is nothing to draw and the
    // result is still 1.
    if (!ClipBlit(source.width, source.height, dest.width, dest.height, x, y, width, height,
                  source_x, source_y, &c))
        return 1;
    BlitWalk w;
    SourceWalk(w, source, c);
    size_t d = (size_t)(c.y * dest.width + c.x);
    w.dst = dest.pixels + d;
    w.dst_inner = 1;
    w.dst_outer = dest.width;
    w.dst_alpha = HasPlane(dest) ? dest.alpha + d : nullptr;
    RunBlit(w, FormatOf(display), RuleOf(source, c, mode, alpha));
    return 1;
}

BOOL DrawImagePhysical(const Image& source, Display& display, LONG x, LONG y, LONG width,
                       LONG height, LONG source_x, LONG source_y, DWORD mode, BYTE alpha) {
    if (!HasPixels(source)) return 0;
    // The display's steps are in bytes but the walk counts 16-bit pixels, so an odd step could not
    // be halved exactly.
    if (!display.back_buffer || display.x_step % 2 || display.y_step % 2) return 1;
    BlitClip c;
    if (!ClipBlit(source.width, source.height, display.screen_width, display.screen_height, x, y,
                  width, height, source_x, source_y, &c))
        return 1;
    BlitWalk w;
    SourceWalk(w, source, c);
    // With x_step 2 and y_step 960, the point (10, 3) lies 20 + 2880 = 2900 bytes in. A turned
    // screen needs no other code, only other steps.
    w.dst = (WORD*)((BYTE*)display.back_buffer + c.x * display.x_step + c.y * display.y_step);
    w.dst_inner = display.x_step / 2;
    w.dst_outer = display.y_step / 2;
    RunBlit(w, FormatOf(display), RuleOf(source, c, mode, alpha));
    return 1;
}

// Code 1 turns clockwise, 2 by half a turn and 4 anticlockwise. In a 3 by 2 image under code 1 the
// pixel (2, 0) goes to column 1, row 2 of a 2-wide result, which is index 5.
BOOL RotateImageInPlace(Image& image, BYTE code) {
    if (!HasPixels(image)) return 0;
    if (code != 1 && code != 2 && code != 4) return 1;
    const LONG W = image.width, H = image.height;
    const size_t n = (size_t)W * H;
    const bool plane = HasPlane(image);
    std::vector<WORD> pixels;
    std::vector<BYTE> alpha;
    // Both buffers are obtained before the image is touched, so running out of memory leaves it
    // whole.
    try {
        pixels.resize(n);
        if (plane) alpha.resize(n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const LONG new_w = code == 2 ? W : H;
    for (LONG y = 0; y < H; y++) {
        for (LONG x = 0; x < W; x++) {
            LONG col, row;
            if (code == 1) {
                col = H - 1 - y;
                row = x;
            } else if (code == 2) {
                col = W - 1 - x;
                row = H - 1 - y;
            } else {
                col = y;
                row = W - 1 - x;
            }
            size_t to = (size_t)row * new_w + col, from = (size_t)y * W + x;
            pixels[to] = image.pixels[from];
            if (plane) alpha[to] = image.alpha[from];
        }
    }
    memcpy(image.pixels, pixels.data(), n * 2);
    if (plane) memcpy(image.alpha, alpha.data(), n);
    // A quarter turn swaps the sides but keeps the pixel count, so the image's buffers and byte
    // counts still fit.
    if (code != 2) std::swap(image.width, image.height);
    return 1;
}

// 45 degrees gives 181 for both factors, since 0.7071 * 256 is 181.02; -45 gives a sine of -181.
// The whole numbers let the turn step through the source with additions alone.
void TurnFactors(int angle, int* c8, int* s8) {
    // The angle in single precision, cosine and sine in double, each back to single: the
    // conversions the stored pictures' turns were made with.
    const float rad = (float)(angle * 3.14159265358979 * (1.0 / 180));
    *c8 = (int)((float)cos((double)rad) * 256.0f);
    *s8 = (int)((float)sin((double)rad) * 256.0f);
}

BOOL RotateImageByAngle(Image& dest, const Image& source, int angle, BYTE fill) {
    // Source and destination must differ, because the destination's storage is reserved and filled
    // before the source is read.
    if (!HasPixels(source) || &dest == &source) return 0;
    const float rad = (float)(angle * 3.14159265358979 * (1.0 / 180));
    const float c = (float)cos((double)rad);
    const float s = (float)sin((double)rad);
    int32_t C8, S8;
    TurnFactors(angle, &C8, &S8);
    const float W = (float)source.width, H = (float)source.height;
    // The four corners are turned about (0, 0) and their extremes give the box. A 4 by 2 source at
    // 90 degrees has x from -2 to 0 and y from 0 to 4, so the result is 2 wide and 4 high.
    const int32_t xs[4] = {0, (int32_t)(W * c), (int32_t)(-H * s), (int32_t)(W * c - H * s)};
    const int32_t ys[4] = {0, (int32_t)(W * s), (int32_t)(H * c), (int32_t)(W * s + H * c)};
    const int32_t min_x = *std::min_element(xs, xs + 4), max_x = *std::max_element(xs, xs + 4);
    const int32_t min_y = *std::min_element(ys, ys + 4), max_y = *std::max_element(ys, ys + 4);
    const LONG width = max_x - min_x, height = max_y - min_y;
    const size_t bytes = ImagePixelBytes(width, height);
    const bool plane = HasPlane(source);
    if (!bytes || !ReserveImagePixels(dest, bytes)) return 0;
    if (plane) {
        // Alpha bytes outside the source keep what they held; bytes that never held
        // anything start transparent rather than as whatever the allocator left.
        DWORD before = dest.alpha_capacity;
        if (!ReserveImageAlpha(dest, bytes / 2)) return 0;
        if (dest.alpha_capacity > before)
            memset(dest.alpha + before, 0, dest.alpha_capacity - before);
    }
    // The fill is a byte, written to both halves of each pixel: 0xFF gives 0xFFFF.
    memset(dest.pixels, fill, bytes);
    for (LONG j = 0; j < height; j++) {
        const int32_t X0 = min_x, Y = min_y + j;
        // Works backwards from each destination pixel to its source point in 8.8 fixed point, so
        // the result has no holes. One pixel right adds C8 to u and takes S8 from v. In the 90
        // degree case above, column 1 of row 0 has u = 0 and v = 256 and reads source pixel (0,
        // 1).
        int32_t u = X0 * C8 + Y * S8, v = Y * C8 - X0 * S8;
        WORD* out = dest.pixels + (size_t)j * width;
        BYTE* out_alpha = plane ? dest.alpha + (size_t)j * width : nullptr;
        for (LONG i = 0; i < width; i++, u += C8, v -= S8) {
            // The shift rounds down, so -1 stays -1 and is rejected below; a division would give 0
            // and smear the edge pixel outwards.
            int32_t sx = u >> 8, sy = v >> 8;
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
            size_t from = (size_t)sy * source.width + sx;
            out[i] = source.pixels[from];
            if (plane) out_alpha[i] = source.alpha[from];
        }
    }
    dest.pixel_bytes = (DWORD)bytes;
    dest.alpha_bytes = plane ? (DWORD)(bytes / 2) : 0;
    dest.width = width;
    dest.height = height;
    return 1;
}

BOOL ReserveImageLike(Image& dest, const Image& source) {
    if (!HasPixels(source)) return 0;
    // Zero sizes make the destination count as empty until its user fills it. Only pixel room is
    // reserved, no alpha plane.
    dest.width = dest.height = 0;
    dest.pixel_bytes = dest.alpha_bytes = 0;
    return ReserveImagePixels(dest, (size_t)source.width * source.height * 2) ? 1 : 0;
}

BOOL CreateBitmapFromKeptImage(Image& dest, const Display& display, const Image& source, LONG width,
                               LONG height) {
    IImagingFactory* factory = display.imaging_factory
                                   ? static_cast<IImagingFactory*>(display.imaging_factory)
                                   : GetImagingFactory();
    // These checks come before the release below, so a call refused here leaves the bitmap dest
    // already holds.
    if (!factory || !source.kept_image || width <= 0 || height <= 0) return 0;
    if (dest.bitmap_image) { // a bitmap still held would leak
        dest.bitmap_image->Release();
        dest.bitmap_image = nullptr;
    }
    IBitmapImage* bitmap = nullptr;
    if (FAILED(factory->CreateBitmapFromImage(static_cast<IImage*>(source.kept_image), (UINT)width,
                                              (UINT)height, display.imaging_format,
                                              InterpolationHintAveraging, &bitmap)) ||
        !bitmap)
        return 0;
    // The reference passes to dest, which must release it. If the creation failed, dest holds no
    // bitmap, as the old one is already gone.
    dest.bitmap_image = bitmap;
    return 1;
}

BOOL CopyKeptBitmapRect(Image& image, const Display& display, LONG left, LONG top, LONG right,
                        LONG bottom) {
    (void)display;
    image.alpha_bytes = 0;
    // Each refusal goes through here, so the image never shows an old size beside pixels that may
    // have been overwritten.
    auto fail = [&] {
        image.width = image.height = 0;
        image.pixel_bytes = 0;
        return (BOOL)0;
    };
    IBitmapImage* bitmap = static_cast<IBitmapImage*>(image.bitmap_image);
    SIZE size{};
    if (!bitmap || FAILED(bitmap->GetSize(&size))) return fail();
    if (left < 0 || top < 0 || right > size.cx || bottom > size.cy || right <= left ||
        bottom <= top)
        return fail();
    const LONG w = right - left, h = bottom - top;
    const size_t bytes = ImagePixelBytes(w, h);
    if (!bytes || !ReserveImagePixels(image, bytes)) return fail();
    RECT rect{left, top, right, bottom};
    BitmapData data{};
    if (FAILED(bitmap->LockBits(&rect, ImageLockModeRead, 0, &data))) return fail();
    // Rows are copied as they are: only a 16-bit bitmap is in the Image's format.
    bool ok = (data.PixelFormat == PixelFormat16bppRGB565 ||
               data.PixelFormat == PixelFormat16bppRGB555) &&
              data.Width >= (UINT)w && data.Height >= (UINT)h;
    if (ok) {
        // Rows are copied one by one because the stride can exceed the row: 3 pixels are 6 bytes,
        // but the next row may start 8 bytes on.
        for (LONG y = 0; y < h; y++)
            memcpy(image.pixels + (size_t)y * w,
                   (const BYTE*)data.Scan0 + (ptrdiff_t)y * data.Stride, (size_t)w * 2);
    }
    // Unlocked before the format's verdict is acted on, so a refused bitmap does not stay locked.
    bitmap->UnlockBits(&data);
    if (!ok) return fail();
    image.width = w;
    image.height = h;
    image.pixel_bytes = (DWORD)bytes;
    return 1;
}

// A negative pan is how far the view has moved into the picture; a positive one is a margin before
// it. The visible part is found in the turned view first and then mapped back to the unturned
// picture.
BOOL CropImageTurned(Image& dest, const Display& display, const Image& slot, LONG zw, LONG zh,
                     LONG px, LONG py, LONG sw, LONG sh, BYTE code) {
    dest.width = dest.height = 0;
    dest.pixel_bytes = dest.alpha_bytes = 0;
    if (!slot.kept_image) return 0;
    LONG vw = sw, vh = sh;
    if (px > 0) { // narrower than the screen: all of it shows
        vw = zw;
        px = 0;
    }
    if (py > 0) {
        vh = zh;
        py = 0;
    }
    // Trims the part to the picture's end: 800 wide, panned by -400 on a 480 screen, would need
    // 880, so 400 columns remain.
    if (vw - px > zw) vw = zw + px;
    if (vh - py > zh) vh = zh + py;
    // What stays hidden past the right and bottom edges: 800 wide, panned by -100, with 480 shown
    // leaves R = 220. Turned views measure from these edges.
    const LONG R = zw - vw + px, B = zh - vh + py;
    LONG dw, dh, left, top, w, h;
    switch (code) {
    case 0:
        dw = zw, dh = zh, left = -px, top = -py, w = vw, h = vh;
        break;
    case 1:
        // Under a quarter turn the view's columns are the picture's rows, so the decode size and
        // the rectangle's sides swap. As the clockwise turn reverses the rows, the view's left
        // edge is the picture's bottom, and the rectangle's top is R rather than -px.
        dw = zh, dh = zw, left = -py, top = R, w = vh, h = vw;
        break;
    case 2:
        dw = zw, dh = zh, left = R, top = B, w = vw, h = vh;
        break;
    case 4:
        dw = zh, dh = zw, left = B, top = -px, w = vh, h = vw;
        break;
    default:
        return 0;
    }
    const size_t bytes = ImagePixelBytes(w, h);
    const bool plane = slot.alpha_bytes != 0;
    if (!bytes || !ReserveImagePixels(dest, bytes) ||
        (plane && !ReserveImageAlpha(dest, bytes / 2)))
        return 0;
    IImage* picture = static_cast<IImage*>(slot.kept_image);
    // The decoders refuse a rectangle outside the decode size.
    BOOL ok = plane
                  ? DecodeImageArgb(dest, display, picture, dw, dh, left, top, left + w, top + h)
                  : DecodeImageNative(dest, display, picture, dw, dh, left, top, left + w, top + h);
    if (!ok) return 0;
    dest.width = w;
    dest.height = h;
    dest.pixel_bytes = (DWORD)bytes;
    dest.alpha_bytes = plane ? (DWORD)(bytes / 2) : 0;
    return 1;
}
