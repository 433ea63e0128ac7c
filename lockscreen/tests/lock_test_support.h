// Shared pieces of the drawing and layout tests: the global record on a back buffer of
// its own and flat-colour images of any size.
#pragma once

#include "common/image.h"
#include "lock_globals.h"
#include "common/tests/test_display.h"

#include <algorithm>

// g drawing on a w × h back buffer of its own.
inline void UseTestScreen(LockGlobals& g, LONG w, LONG h) {
    MakeTestDisplay(g.display, w, h);
    g.ScreenWidth = w;
    g.ScreenHeight = h;
}

// Fresh globals drawing on a w × h back buffer, with no window and no screen.
inline LockGlobals& UseTestGlobals(LONG w, LONG h) {
    LockGlobals& g = g_lock;
    ResetLockGlobals(g);
    UseTestScreen(g, w, h);
    return g;
}

// A w × h image of one colour with an opaque alpha plane, as a theme picture loads (so the
// colour key does not hide it); width 0 gives an empty image.
inline void FlatImage(Image& image, const Display& d, LONG w, LONG h, WORD colour) {
    if (w <= 0 || h <= 0) {
        ResetImage(image, TRUE);
        return;
    }
    CreateBlankImage(image, d, w, h, 0, TRUE, AlphaOpaque);
    std::fill(image.pixels, image.pixels + (size_t)w * h, colour);
}

inline LONG S(LONG n) {
    return ScaleForDpi(n);
}
