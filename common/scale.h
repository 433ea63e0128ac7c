// Screen scale, orientation and the remapping of pen points and arrow keys from the
// device's orientation into the one the program draws in.
#pragma once

#include "base/types.h"

// 1 when the screen reports 192 dots per inch or more. Read once, before main, and safe
// to use from any static initialiser: the first use reads the screen's dpi.
struct HighDpiFlag {
    operator BYTE() const;
};
extern const HighDpiFlag IsHighDpi;

// length << IsHighDpi.
inline LONG ScaleForDpi(LONG length) {
    return length << (BYTE)IsHighDpi;
}

// The screen's LOGPIXELSX, read on the first call and cached.
int GetScreenDpi();
// GetDeviceCaps of the screen's device context; −1 without one.
int QueryScreenDpi(int index);
// The current display orientation (0, 1, 2 or 4); logs "Angle=%d" with debugging on.
BYTE GetScreenAngle();

// Turn by (draw orientation − device orientation) of the host record; nothing when they
// are equal or either is not a known code.
void RemapArrowKey(UINT& key);
void RemapTouchPoint(LONG& x, LONG& y);
