// Drawing Images into Images and the transforms the lock screen prepares its pictures
// with: quarter turns, mirroring, cropping, scaling, blurring, the reflection strip and
// the shine band. Each returns 0 when the source has no pixels or memory cannot be had.
#pragma once

#include "common/display.h"
#include "common/image.h"

// The source rectangle (source_x, source_y, width, height; 0 for the source's width or
// height) drawn at (x, y) by the blit mode and global alpha; both alpha planes honoured.
BOOL DrawImageOnImage(Image& dest, const Display& display, const Image& source, LONG x, LONG y,
                      LONG width, LONG height, LONG source_x, LONG source_y, DWORD mode,
                      BYTE alpha);

// Turns a row-by-row walk of a width × height source (steps in bytes, start a byte offset)
// into the walk of its turned destination (codes 1, 2, 4; others change nothing).
void PrepareQuarterTurn(LONG* width, LONG* height, LONG* x_step, LONG* y_step, ptrdiff_t* start,
                        BYTE quarter_turn);
// dest becomes source turned by the quarter-turn code (1 clockwise, 2 half, 4
// counter-clockwise; others copy), its alpha plane with it.
BOOL RotateImage(Image& dest, const Image& source, BYTE quarter_turn);
BOOL MirrorImage(Image& dest, const Image& source);
// All of width, height, source_x and source_y 0: a whole copy. Otherwise the part at
// (source_x, source_y), at most width × height, on a fill of fill (0: no fill).
BOOL CropImage(Image& dest, const Image& source, LONG width, LONG height, LONG source_x,
               LONG source_y, BYTE fill);
// Sampled to width × height (0: the source's). keep_aspect fits the source into that box.
BOOL ResizeImage(Image& dest, const Display& display, const Image& source, LONG width, LONG height,
                 LONG reserved = 0, BOOL keep_aspect = FALSE);
// A box blur of kernel k (at least 1) into dest of the source's size.
BOOL BlurImage(Image& dest, const Display& display, const Image& source, LONG kernel);
// The source's bottom rows upside down (rows 0: half its height), alpha 20.
BOOL MakeReflection(Image& dest, const Image& source, LONG rows);
// The alpha plane becomes a vertical band of light from start_column (band at least 3).
BOOL ApplyShineBand(Image& image, LONG start_column, LONG band_width);
