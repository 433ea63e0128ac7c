/*
 * Turns the possibly negative pitches of a locked surface into a positive, packed layout, which
 * the DirectDraw set-up stores and the screen capture copies from.
 */
#include "common/display_surface.h"

bool NormaliseSurface(const DDSURFACEDESC& desc, LONG width, LONG height, SurfaceLayout* out) {
    BYTE* p = (BYTE*)desc.lpSurface;
    LONG xs = desc.lXPitch, ys = desc.lPitch, w = width, h = height;
    if (!p) return false;
    if (xs < 0 && ys < 0) {
        if (xs != -2) return false;
        p += (ptrdiff_t)(-xs) + (ptrdiff_t)ys * h;
        xs = -xs;
        ys = -ys;
    } else if (xs < 0) {
        // The user view runs down the memory's columns: swap back to the memory's shape.
        if (ys != 2) return false;
        ys = -xs;
        xs = 2;
        LONG t = w;
        w = h;
        h = t;
        // For a 320 by 240 view with an x pitch of -480, memory is 240 by 320 and the pointer
        // moves back 319 * 480 bytes.
        p -= (ptrdiff_t)(h - 1) * ys;
    } else if (ys < 0) {
        if (ys != -2) return false;
        ys = xs;
        xs = 2;
        LONG t = w;
        w = h;
        h = t;
        p -= (ptrdiff_t)2 * w - 2;
    }
    if (xs != 2 || ys != 2 * w || w <= 0 || h <= 0) return false;
    *out = SurfaceLayout{p, xs, ys, w, h};
    return true;
}
