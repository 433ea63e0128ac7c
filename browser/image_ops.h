// The browser's own image operations: Image-to-Image blits with both alpha planes, drawing
// in the screen's physical orientation, quarter and free turns, the kept decoded bitmap of
// the zoom and decoding only the part of a zoomed picture that the screen shows.
#pragma once

#include "common/display.h"
#include "common/image.h"

// The source rectangle (0 width or height: the source's) drawn into dest at (x, y).
// 0 when dest has no pixels, else 1.
BOOL DrawImageIntoImage(Image& dest, const Display& display, const Image& source, LONG x, LONG y,
                        LONG width, LONG height, LONG source_x, LONG source_y, DWORD mode,
                        BYTE alpha);
// The same onto the back buffer by its physical steps, ignoring the Display's rotation.
// 0 when the source has no pixels, else 1.
BOOL DrawImagePhysical(const Image& source, Display& display, LONG x, LONG y, LONG width,
                       LONG height, LONG source_x, LONG source_y, DWORD mode, BYTE alpha);
// Turns the Image by a QuarterTurn code (1, 2, 4; others leave it). 0 when it has no pixels
// or memory runs out (then it is unchanged).
BOOL RotateImageInPlace(Image& image, BYTE quarter_turn);
// source turned by angle degrees about its top-left corner into the box that holds it, the
// uncovered pixels filled with fill. 0 when the source has no pixels or memory runs out.
BOOL RotateImageByAngle(Image& dest, const Image& source, int angle, BYTE fill);
// The turn's cosine and sine in 8.8 fixed point, truncated toward zero.
void TurnFactors(int angle, int* c8, int* s8);
// dest emptied with room for the source's pixels. 0 when the source has none or memory runs
// out.
BOOL ReserveImageLike(Image& dest, const Image& source);
// The source's kept picture decoded at width × height in the Display's format, kept by dest.
BOOL CreateBitmapFromKeptImage(Image& dest, const Display& display, const Image& source, LONG width,
                               LONG height);
// The rectangle of the Image's kept bitmap becomes its pixels (no alpha plane). 0, with the
// Image empty, when the rectangle does not lie inside the bitmap.
BOOL CopyKeptBitmapRect(Image& image, const Display& display, LONG left, LONG top, LONG right,
                        LONG bottom);
// Decodes from the slot's kept picture the part of a zoom_width × zoom_height view panned
// to (pan_x, pan_y) that a screen_width × screen_height screen shows, in the picture's own
// orientation for a screen turned by quarter_turn. 0, with dest empty, when it fails.
BOOL CropImageTurned(Image& dest, const Display& display, const Image& slot, LONG zoom_width,
                     LONG zoom_height, LONG pan_x, LONG pan_y, LONG screen_width,
                     LONG screen_height, BYTE quarter_turn);
