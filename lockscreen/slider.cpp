/*
 * Moves the knob along its track and turns its arrival at an end into an action. Pen moves and
 * glide steps both pass through KnobDrag, which applies the jump rule and calls the end's handler.
 * TakeKnob must set the starting point before KnobPenMove, which builds up AccDx and AccDt;
 * GlideDecision then drops these sums or leaves them for GlideStep. SliderTick holds back its
 * spring while either is non-zero. KnobLocked keeps KnobDrag from completing a second slide.
 */
#include "slider.h"

#include "common/display.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "kernel/thread.h"
#include "previews.h"
#include "protocol/protocol.h"
#include "slider_forms.h"
#include "time/time.h"
#include "unlock.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr LONG kHiddenShimmer = 3360;
constexpr double kNoGlideSpeed = 60.0; // pixels per second
constexpr DWORD kNoGlideRestMs = 150;
constexpr double kGlideDecay = 0.6;

bool Centred(const LockGlobals& g) {
    return g.settings.SliderPosition || g.modes.DualLabels;
}

// The knob held at an end with the control drawn pressed, for the caller slider.
void HoldAtEnd(LockGlobals& g, LONG x) {
    g.content.KnobX = x;
    g.modes.PenOnKnob = 0;
    g.modes.KnobLocked = 1;
    g.modes.ButtonPressed[0] = 1;
    g.content.ShimmerPhase = kHiddenShimmer;
}

void FarEnd(LockGlobals& g, SliderKind kind) {
    if (kind == SlideAnswer)
        SlideAnswerDone(g);
    else if (kind == SlidePowerOff)
        PowerOffNow(g);
    else
        SlideUnlockDone(g, false);
}

void StartEnd(LockGlobals& g, SliderKind kind) {
    LockContent& c = g.content;
    const LockLayout& l = g.layout;
    if (g.modes.DualLabels) {
        c.KnobX = l.KnobStartX;
        if (g.settings.SliderPosition) {
            StartLockTimer(g, KNOB_RESET_TIMER, 400);
            // The lock must come before SetUnlockSlider: ResetSliderKnob would otherwise send the
            // knob straight to the centre instead of leaving it at the start end.
            g.modes.KnobLocked = 1;
        }
        DismissPreview(g);
        SetUnlockSlider(g);
        g.modes.ScreenState = ScreenLock;
    } else if (g.settings.SliderPosition) {
        if (kind == SlidePowerOff)
            PowerOffNow(g);
        else
            SlideUnlockDone(g, false);
    } else {
        c.KnobX = l.KnobStartX;
    }
}

void MoveToward(LONG& x, LONG target, LONG step) {
    if (x < target)
        x = x + step < target ? x + step : target;
    else if (x > target)
        x = x - step > target ? x - step : target;
}

} // namespace

// The order sets the precedence: a caller slider wins over power off, which wins over labels or a
// target still set underneath.
SliderKind GetSliderKind(const LockGlobals& g) {
    if (IsSlide2AnswerCall(g)) return g.settings.Slide2End ? SlideEnd : SlideAnswer;
    if (g.modes.ScreenState == ScreenPowerOff) return SlidePowerOff;
    if (g.modes.DualLabels) return SlideDismiss;
    return g.modes.SlideTarget != TargetNone ? SlideView : SlideUnlock;
}

void TakeKnob(LockGlobals& g) {
    g.modes.PenOnKnob = 1;
    g.content.PrevX = g.content.PenX;
    g.content.LastMoveTick = GetTickCount();
}

void KnobPenMove(LockGlobals& g) {
    LockContent& c = g.content;
    if (c.PenY < g.layout.TrackY - g.gfx.KnobImage.height) return; // left the track upward
    if (!IsSlide2AnswerCall(g)) ResetAnimLCD(g);
    DWORD now = GetTickCount();
    c.LastMoveDt = now - c.LastMoveTick;
    // Positive dx means leftward travel, which is why GlideStep subtracts its step from KnobX.
    double dx = (double)(c.PrevX - c.PenX);
    c.PrevSpeed = c.Speed;
    c.Speed = c.LastMoveDt ? std::fabs(1000.0 * dx / c.LastMoveDt) : 0.0;
    c.AccDx += dx;
    c.AccDt += c.LastMoveDt;
    c.LastMoveTick = now;
    KnobDrag(g, c.PenX - g.layout.KnobWidth / 2);
    DrawFrame(g, AlphaOpaque, AlphaOpaque);
    c.PrevX = c.PenX;
}

void KnobDrag(LockGlobals& g, LONG x) {
    if (g.modes.KnobLocked) return;
    LockContent& c = g.content;
    const LockLayout& l = g.layout;
    LONG limit = Centred(g) ? l.KnobRestX : l.KnobEndX;
    // With start 10, end 210 and knob width 40, one move may cover up to 190; with a centred rest
    // position of 110 as the limit, up to 90.
    if (labs(x - c.KnobX) > limit - l.KnobStartX - l.KnobWidth / 4) {
        // A jump: the pen lost the knob; the spring back takes over.
        g.modes.PenOnKnob = 0;
        // Emptying the sums lets SliderTick begin the spring back, which it refuses while a glide
        // is pending.
        c.AccDx = 0;
        c.AccDt = 0;
        return;
    }
    SliderKind kind = GetSliderKind(g);
    if (kind == SlideEnd) {
        if (x >= l.KnobEndX)
            SlideIgnoreDone(g);
        else if (x <= l.KnobStartX)
            SlideAnswerAtStart(g);
        else
            c.KnobX = x;
        return;
    }
    if (x >= l.KnobEndX)
        FarEnd(g, kind);
    else if (x <= l.KnobStartX)
        StartEnd(g, kind);
    else
        c.KnobX = x;
}

void GlideDecision(LockGlobals& g) {
    LockContent& c = g.content;
    // Both of the last two speeds must be low, so one slow sample after a quick flick, such as 200
    // then 40, still allows a glide.
    if ((c.Speed < kNoGlideSpeed && c.PrevSpeed < kNoGlideSpeed) || c.LastMoveDt > kNoGlideRestMs) {
        c.AccDx = 0;
        c.AccDt = 0;
    }
}

void SliderTick(LockGlobals& g) {
    LockModes& m = g.modes;
    LockContent& c = g.content;
    const LockLayout& l = g.layout;
    if (m.KeyAutoSlide) {
        LONG n = c.KnobX + g.sizes.AutoSlideStep;
        // The knob stops short of the end: from 170 in steps of 30 with the end at 210 it reaches
        // 200, and the next tick runs the action.
        if (n < l.KnobEndX) {
            c.KnobX = n;
            return;
        }
        m.KeyAutoSlide = 0;
        if (IsSlide2AnswerCall(g) && !g.settings.Slide2End)
            SlideAnswerDone(g);
        else if (m.ScreenState == ScreenPowerOff)
            PowerOffNow(g);
        else
            SlideUnlockDone(g, false);
        return;
    }
    if (m.PenOnKnob) return;
    if (c.AccDx != 0 || c.AccDt != 0) return; // a glide is pending
    bool centred = (GetSliderKind(g) == SlideEnd && !m.ButtonPressed[0]) || Centred(g);
    if (centred)
        MoveToward(c.KnobX, l.KnobRestX, g.sizes.SpringStep);
    else if (c.KnobX > l.KnobStartX)
        c.KnobX = c.KnobX - g.sizes.SpringStep > l.KnobStartX ? c.KnobX - g.sizes.SpringStep
                                                              : l.KnobStartX;
    else
        c.KnobX = l.KnobStartX;
}

void GlideStep(LockGlobals& g) {
    LockContent& c = g.content;
    if (c.AccDx == 0 || c.AccDt == 0) return;
    // With SliderInertia 1, AccDx -50 and AccDt 100 the knob moves 50 right, then 30, 18, 10 and
    // so on, since AccDx shrinks while AccDt stays. The cast drops fractions, so a step below one
    // pixel ends the glide.
    LONG step = (LONG)((double)(g.settings.SliderInertia * 100) * c.AccDx / (double)c.AccDt);
    if (step == 0) {
        c.AccDx = 0;
        c.AccDt = 0;
        return;
    }
    KnobDrag(g, c.KnobX - step);
    c.AccDx *= kGlideDecay;
}

bool IsPastTapDelay(const LockGlobals& g) {
    // Unsigned subtraction stays right when the tick count wraps: a touch 32 ms before the wrap,
    // checked 20 ms after it, gives 52 and passes.
    return GetTickCount() - g.content.TouchDownTick > 50;
}

void SlideEndFeedback(LockGlobals& g) {
    DrawFrame(g, AlphaOpaque, AlphaOpaque);
    if (g.settings.HapticFeedback) PostToService(WM_Vibrate, 35, 0);
}

void SlideAnswerDone(LockGlobals& g) {
    HoldAtEnd(g, g.layout.KnobEndX);
    AnswerCall(g);
}

void SlideAnswerAtStart(LockGlobals& g) {
    HoldAtEnd(g, g.layout.KnobStartX);
    AnswerCall(g);
}

void AnswerCall(LockGlobals& g) {
    // KillAllTimer goes first so that it cannot stop the ANSWER_TIMER started next.
    KillAllTimer(g, false);
    StartLockTimer(g, ANSWER_TIMER, 0);
}

void SlideIgnoreDone(LockGlobals& g) {
    HoldAtEnd(g, g.layout.KnobEndX);
    StartLockTimer(g, IGNORE_TIMER, 0);
}

void PowerOffNow(LockGlobals& g) {
    SlideEndFeedback(g);
    g.modes.PenOnKnob = 0;
    g.modes.KnobLocked = 1;
    // KnobDrag leaves KnobX at its last position inside the track when an end is reached, so the
    // half it lies in picks the end to show.
    g.content.KnobX =
        g.content.KnobX > g.layout.KnobRestX ? g.layout.KnobEndX : g.layout.KnobStartX;
    g.content.ShimmerPhase = kHiddenShimmer;
    DrawFrame(g, AlphaOpaque, AlphaOpaque);
    FadeOutDisplay(g.display, 4);
    KillAllTimer(g, true);
    SendToService(WM_DeviceOff, 0, 0);
    Sleep(1000);
}
