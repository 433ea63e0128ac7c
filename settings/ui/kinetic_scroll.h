// Kinetic vertical scrolling of the settings pages: the page follows the pen, coasts on
// after a flick and springs back when pulled past an end.
#pragma once

#include "base/types.h"

// Moves the page up by delta pixels within its bounds.
void ScrollPage(LONG delta);
// A drag's bookkeeping for a pen move to y: speeds, summed distance and time.
void TrackPenMove(LONG y);
// At pen-up: spring back from an overscroll, drop a slow or late flick, else keep it.
void DecideGlide();
// The tick's glide step (0 when none is due or the motion ends); the caller applies it.
LONG NextGlideStep();
// After an applied step the glide slows down.
void DecayGlide();
// Up and Down on the menu and the settings pages.
void ArrowScrollStart(bool down);
void ArrowScrollEnd();
