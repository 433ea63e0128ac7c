// The slider's label forms and what a completed slide opens.
#pragma once

#include "base/types.h"

struct LockGlobals;

void SetUnlockSlider(LockGlobals& g);
// Offers the target, with the two-label form when dual is set and Slide2Dismiss is on.
void SetSlideTarget(LockGlobals& g, BYTE target, bool dual);

// The one-action form (the same text on both sides of a centred knob).
void SetSliderLabel(LockGlobals& g, LPCWSTR text);
// "view" at the far end, text at the start end, the knob in the centre.
void SetDualSliderLabels(LockGlobals& g, LPCWSTR text);
// The one-action knob at its rest position (a locked knob stays where it is).
void ResetSliderKnob(LockGlobals& g);
// Whether the two-label slider over a preview of that target offers "dismiss" rather
// than "cancel".
bool OffersDismiss(const LockGlobals& g, BYTE target);
