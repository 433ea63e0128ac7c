// Image: the one picture type of the graphic programs. 16-bit pixels in the display's
// format (RGB565, or RGB555 on a raw frame buffer that reports it), row after row from
// the top without padding, and an optional alpha plane of one byte per pixel, 0..32.
#pragma once

#include "base/types.h"
#include "com/unknown.h"

struct Display;

constexpr BYTE AlphaOpaque = 32;

struct Image {
    LONG width = 0;  // 0 for an empty Image
    LONG height = 0; // 0 for an empty Image
    WORD* pixels = nullptr;
    // Bytes in use (width × height × 2) and bytes allocated. Buffers only grow while the
    // Image lives, so resizing tests the capacity while copies use the bytes in use.
    DWORD pixel_bytes = 0;
    DWORD pixel_capacity = 0;
    IUnknown* bitmap_image = nullptr; // a decoded bitmap kept for the browser
    BYTE* alpha = nullptr;
    DWORD alpha_bytes = 0; // 0: no alpha plane (the buffer may be kept for reuse)
    DWORD alpha_capacity = 0;
    void* frame_delays = nullptr;   // an animated picture's frame delays (malloc'd)
    IUnknown* kept_image = nullptr; // the decoder's picture, kept for later decoding

    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

// Empties the Image and releases its imaging objects; the buffers are freed only with
// free_buffers, otherwise kept for the next sizing. Returns 1.
BOOL ResetImage(Image& image, BOOL free_buffers);
// (width, height); (0, 0) for an empty Image.
SIZE GetImageSize(const Image& image);
// Sizes the Image (0 stands for the display's screen width or height) and fills every
// pixel byte with fill; with with_alpha an alpha plane filled with alpha_fill, else none.
// 0, with the size unchanged, when a buffer cannot be had or the size is not sensible.
BOOL CreateBlankImage(Image& image, const Display& display, LONG width, LONG height, BYTE fill,
                      BOOL with_alpha, BYTE alpha_fill);
// An alpha plane that is 0 where a pixel equals the top-left one and alpha elsewhere.
BOOL MakeAlphaFromColorKey(Image& image, BYTE alpha);

// Grow the buffers to hold bytes (never shrink them); false when memory runs out. The
// bytes in use are not changed.
bool ReserveImagePixels(Image& image, size_t bytes);
bool ReserveImageAlpha(Image& image, size_t bytes);
// Bytes of a width × height picture, or 0 when either side is not positive or the
// picture would not fit the 32-bit sizes of the record.
size_t ImagePixelBytes(LONG width, LONG height);

// Fits a size into a box keeping the aspect ratio, with no one-pixel seam at the edge.
void FitSizeToBox(LONG box_width, LONG box_height, LONG* width, LONG* height);
// Scales a size so that one side equals the box's longer side (not clipped to the box).
void FitSizeInBox(LONG box_width, LONG box_height, LONG* width, LONG* height);

// a × b / c with a 64-bit intermediate, rounded half away from zero; −1 when c is 0 or
// the result does not fit 32 bits.
LONG MulDivRound(LONG a, LONG b, LONG c);
