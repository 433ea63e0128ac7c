// Pictures that GDI drew into a 24-bit section, converted into an Image's 16-bit pixels.
#pragma once

#include "common/display.h"
#include "common/image.h"

// Bytes from one row of a 24-bit section to the next (rows padded to 4 bytes).
size_t SectionStride(LONG width);
// Copies a bottom-up 24-bit section of width × height into the Image's pixels at column
// dest_x (every row of the Image is image.width pixels), in the display's format.
void ConvertSectionToImage(const BYTE* bits, LONG width, LONG height, Image& image, LONG dest_x,
                           const Display& display);
// A memory DC with a new bottom-up 24-bit section selected; all zero on failure.
struct SectionDc {
    HDC dc = 0;
    HBITMAP section = 0;
    HGDIOBJ old = 0;
    BYTE* bits = nullptr;
};
bool CreateSectionDc(LONG width, LONG height, SectionDc* out);
void DeleteSectionDc(SectionDc& s);
