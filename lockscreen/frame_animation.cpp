// The per-frame animation step: the shimmer of the slider labels, the pulse counters, and
// whether the 66 ms animation timer has anything left to move.
#include "lock_screen_draw.h"

#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_timers.h"

#include <cstdlib>

static constexpr LONG kShimmerStep = 112, kShimmerLast = 3248;

bool IsKnobAtRest(const LockGlobals& g) {
    const LockLayout& l = g.layout;
    bool centred = g.settings.SliderPosition || g.modes.DualLabels;
    return g.content.KnobX == (centred ? l.KnobRestX : l.KnobStartX);
}

bool IsMusicControlShown(const LockGlobals& g) {
    return g.content.MusicTitleShown != 0;
}

void AdvanceShimmer(LockGlobals& g) {
    g.content.ShimmerPhase += kShimmerStep;
    if (g.content.ShimmerPhase > kShimmerLast) g.content.ShimmerPhase = 0;
}

void StepPulseCounters(LockGlobals& g) {
    LockContent& c = g.content;
    if (c.OnAcPower == 1 && ++c.ChargePulse > 45) c.ChargePulse = 3;
    if (c.ActiveSyncState == 1) {
        if (++c.SyncBlink > 45) c.SyncBlink = 3;
    } else if (c.SyncBlink <= 28) {
        c.SyncBlink++;
    } else if (c.SyncBlink >= 30) {
        c.SyncBlink--;
    }
}

// The labels fade out over the first 16 design pixels of a drag; the shimmer starts from
// its first frame when the knob comes back.
static void FadeLabelsByKnob(LockGlobals& g, bool from_centre) {
    LockContent& c = g.content;
    const LockLayout& l = g.layout;
    const LONG reference = from_centre ? l.KnobRestX : l.KnobStartX;
    if (c.KnobX == reference) {
        c.LabelAlpha = AlphaOpaque;
        return;
    }
    LONG d = from_centre ? labs(c.KnobX - l.KnobRestX) / ScaleForDpi(1)
                         : (c.KnobX - l.KnobStartX) / ScaleForDpi(1);
    if (2 * d > 32) {
        c.LabelAlpha = 0;
        c.ShimmerPhase = 0;
    } else {
        c.LabelAlpha = (BYTE)(32 - 2 * d);
    }
}

void SetLabelFadeByKnob(LockGlobals& g) {
    FadeLabelsByKnob(g, g.settings.SliderPosition || g.modes.DualLabels);
}

void SetCallerLabelFadeByKnob(LockGlobals& g) {
    FadeLabelsByKnob(g, g.settings.Slide2End != 0);
}

static bool AppointmentLinesShown(const LockGlobals& g) {
    return g.content.AppointmentLineCount > 0 && g.gfx.AppointmentSubjectImages[0].height > 0;
}

// A fade keeps the frame busy only while it differs from where it comes to rest.
static bool Fading(LONG fade, bool shown) {
    return fade != (shown ? AlphaOpaque : 0);
}

void StepFrameAnimations(LockGlobals& g) {
    LockContent& c = g.content;
    const LockSettings& s = g.settings;
    bool idle = true;
    if (c.ShimmerSweeps > 5) {
        g.modes.ScreenTimerRunning = 0;
    } else if (!g.modes.PenOnKnob && IsKnobAtRest(g)) {
        c.ShimmerPhase += kShimmerStep;
        if (c.ShimmerPhase > kShimmerLast) {
            c.ShimmerSweeps++;
            c.ShimmerPhase = 0;
        }
        idle = false;
    }
    StepPulseCounters(g);
    const bool busy =
        c.LastCallShown || c.OnAcPower || (s.GifEndless && g.gfx.WallpaperFrameCount >= 2) ||
        c.ClockFade != AlphaOpaque || c.MusicShown || Fading(c.MusicFade, c.MusicShown) ||
        Fading(c.ChargeFade, c.ChargingBatteryLoaded || s.ShowBattery == 2) ||
        Fading(c.AppointmentFade, AppointmentLinesShown(g)) || !IsKnobAtRest(g) ||
        c.CreditX > -(double)g.gfx.CreditImage.width || g.modes.ScreenState != ScreenLock;
    if (idle && !busy) {
        g.modes.ScreenTimerRunning = 0;
        KillScreenTimer(g);
    } else {
        RequestScreenTimer(g, 0);
    }
}
