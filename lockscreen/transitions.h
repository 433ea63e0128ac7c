// The animated transitions: the curtains closing when the lock screen comes up and
// opening when it goes away, and the password pad sliding in and out. Every frame lasts
// at least 50 ms of the phone's clock.
#pragma once

#include "base/types.h"

struct LockGlobals;

enum TransitionKind : BYTE {
    OpenCurtainsKind,
    OpenCurtainsFastKind,
    CloseCurtainsKind,
    PadInKind,
    PadOutKind
};

struct TransitionAlphas {
    BYTE content, wallpaper;
};

int TransitionFrames(TransitionKind kind);
// The alphas of frame k (1-based) of a transition, with or without the wallpaper fade.
TransitionAlphas TransitionFrameAlphas(TransitionKind kind, bool wallpaper_fade, int k);

void OpenCurtains(LockGlobals& g, bool wallpaper_fade, bool fast);
void CloseCurtains(LockGlobals& g, bool wallpaper_fade);
void PadSlideIn(LockGlobals& g, bool wallpaper_fade);
void PadSlideOut(LockGlobals& g, bool wallpaper_fade);
