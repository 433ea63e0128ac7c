// Touch and key input of the lock screen by screen state.
#pragma once

#include "base/types.h"

struct LockGlobals;

void PenDown(LockGlobals& g, LONG x, LONG y);
void PenMove(LockGlobals& g, LONG x, LONG y);
void PenUp(LockGlobals& g, LONG x, LONG y);
void KeyDown(LockGlobals& g, UINT key);
void KeyUp(LockGlobals& g, UINT key);
// The release of a pressed button on the screens with buttons.
void ButtonRelease(LockGlobals& g);
// A key released on any screen but the lock screen.
void CheckReleasedButton(LockGlobals& g, UINT key);
// A held forward or backward button of the music bar: one repeat step.
void SeekRepeat(LockGlobals& g);

// Half-open: l <= x < l + w and t <= y < t + h.
inline bool InRect(LONG x, LONG y, LONG l, LONG t, LONG w, LONG h) {
    return l <= x && x < l + w && t <= y && y < t + h;
}

// More than 50 ms since the press and the pen within 20 scaled pixels of where it landed.
bool IsLockTap(const LockGlobals& g);
// A preview's release: false while the two-label slider shows; true otherwise, after
// dismissing the preview when the press was held in place for more than 160 ms.
bool PreviewTap(LockGlobals& g);
void MainScreenTap(LockGlobals& g);
void PressFeedback(LockGlobals& g);
// The date line half-way to its place under the clock, in one frame.
void StepDateLine(LockGlobals& g);
void MusicVolumeKey(LockGlobals& g, UINT key);
void MusicKeyRelease(LockGlobals& g, UINT key);
