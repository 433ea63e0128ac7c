// The plain copy of a walk that turns the picture a quarter (rows of the destination run
// down the source's columns), done in tiles of 8 × 8 pixels.
#pragma once

#include "common/blit_rows.h"

// False, with nothing drawn, when the walk is not such a turn or the two overlap.
bool TurnedCopy(const BlitWalk& w);
