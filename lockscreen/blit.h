// The colour-keyed blits the lock screen's painters draw prepared images with.
#pragma once

#include "common/draw.h"

inline void BlitKeyed(const Image& image, Display& display, LONG x, LONG y, BYTE alpha) {
    DrawImageRect(image, display, x, y, 0, 0, 0, 0, BlitColorKey, alpha);
}

// A cell of a strip; a cell of width 0 would mean the whole strip, so it draws nothing.
inline void BlitKeyedCell(const Image& image, Display& display, LONG x, LONG y, LONG source_x,
                          LONG width, BYTE alpha) {
    if (width > 0) DrawImageRect(image, display, x, y, width, 0, source_x, 0, BlitColorKey, alpha);
}
