// The touches and keys of the password pad and the emergency dialer.
#pragma once

#include "base/types.h"

struct LockGlobals;

// The grid cell index (0 bottom left .. 11 top right) under the pen, or -1.
int PadCellAt(const LockGlobals& g, LONG x, LONG y);
void PadPenDown(LockGlobals& g);
void PadPenUp(LockGlobals& g);
// Send and End while the pad or the dialer shows.
void PadHardwareKey(LockGlobals& g, UINT key);
// A released hardware key as a pad code (11 cancel or back, 0..9, 119 and 120 the star
// and hash), or -1 for a key the pad ignores.
int PadCodeOfKey(UINT key);
void PadKeyRelease(LockGlobals& g, UINT key);
