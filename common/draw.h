// Drawing on the Display's back buffer: blits of Images with blending, keys and alpha
// planes, the two stretching blits, horizontal lines, filled rectangles and brushes. All
// take logical coordinates and draw upright in every rotation.
#pragma once

#include "common/display.h"
#include "common/image.h"

enum : DWORD {
    BlitCopy = 1001,
    BlitColorKey = 1002,
    BlitAlphaKey = 1003,
    BlitSrcCopy = 0x00CC0020, // the plain copy (the GDI raster code SRCCOPY)
};

// The source rectangle (source_x, source_y, width, height) drawn with its top-left corner
// at (x, y); 0 for width or height means the Image's. 0 only for an Image without pixels.
BOOL DrawImageRect(const Image& image, Display& display, LONG x, LONG y, LONG width, LONG height,
                   LONG source_x, LONG source_y, DWORD mode, BYTE alpha);
// Fills (x, y, width, height) with the pixels of source column source_x, one source row per
// row drawn (height 0: the Image's height, never more than it).
BOOL DrawImage(const Image& image, Display& display, LONG x, LONG y, LONG source_x, LONG width,
               LONG height, DWORD mode, BYTE alpha);
// Source row source_row over width pixels (0: the Image's width) repeated on height rows.
BOOL DrawImageRowStretched(const Image& image, Display& display, LONG x, LONG y, LONG source_row,
                           LONG height, LONG width, DWORD mode, BYTE alpha);
// A horizontal run from x1 up to (not including) x2 on row y1; nothing unless y1 == y2.
BOOL DrawHorizontalLine(Display& display, LONG x1, LONG y1, LONG x2, LONG y2, WORD colour,
                        BYTE alpha);
// The rectangle between the corners (the larger edges exclusive) in the selected brush.
BOOL FillDisplayRect(Display& display, LONG x1, LONG y1, LONG x2, LONG y2, BYTE alpha);

// Selects a brush or pen; returns the one selected before of the same kind.
Brush* SelectBrush(Display& display, Brush* brush);
BOOL InitBrush(Brush& brush, WORD colour);
WORD RgbToPixel(const Display& display, BYTE r, BYTE g, BYTE b);
