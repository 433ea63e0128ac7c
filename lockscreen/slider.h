// The slider knob: the drag under the pen with its jump rule, the glide after release,
// the spring back, the key-driven slide and what each end of the track does.
#pragma once

#include "base/types.h"

struct LockGlobals;

void SliderTick(LockGlobals& g); // key auto-slide or spring back, once a tick
void GlideStep(LockGlobals& g);  // the inertia step

enum SliderKind : BYTE {
    SlideUnlock = 0,
    SlideView,
    SlideDismiss, // the two-label form: dismiss at the start end, view at the far end
    SlideAnswer,
    SlideEnd, // the two-way caller slider: answer at the start end, ignore at the far end
    SlidePowerOff,
};

SliderKind GetSliderKind(const LockGlobals& g);

// The pen landed on the knob.
void TakeKnob(LockGlobals& g);
// The pen moved while it holds the knob.
void KnobPenMove(LockGlobals& g);
// The knob's left edge to x, or a completed slide.
void KnobDrag(LockGlobals& g, LONG x);
// Before every pen up: no glide when the pen slowed down or rested before lifting.
void GlideDecision(LockGlobals& g);
bool IsPastTapDelay(const LockGlobals& g);
void SlideEndFeedback(LockGlobals& g);

void SlideAnswerDone(LockGlobals& g);
void SlideAnswerAtStart(LockGlobals& g);
void SlideIgnoreDone(LockGlobals& g);
void AnswerCall(LockGlobals& g);
void PowerOffNow(LockGlobals& g);
