// Inside the display: the surface layout a DirectDraw lock describes, made positive, and
// the keys.
#pragma once

#include "common/display.h"

struct SurfaceLayout {
    BYTE* base; // the lowest pixel
    LONG x_step, y_step;
    LONG width, height; // in the memory's own layout
};

// Makes the steps of a locked surface positive (the pointer then addresses the lowest
// pixel), given the user-view size. False unless the result is a packed 16-bit layout:
// a padded or odd layout would make the block copies run past the memory.
bool NormaliseSurface(const DDSURFACEDESC& desc, LONG width, LONG height, SurfaceLayout* out);

void TakeKeys(Display& display);
void GiveKeysBack(Display& display);
