/*
 * Animates the lock screen by moving the layout's own y fields and drawing it again, frame by
 * frame, while alphas fade the content and wallpaper. A transition first notes the resting
 * positions, then moves, draws and pauses in a loop, and ends in Settle, which rebuilds the layout
 * the loop has pushed out of place. Leaving items add a step to their present position; entering
 * ones are placed from the frame number. The layout must therefore be at rest when a transition
 * starts.
 */
#include "transitions.h"

#include "common/display.h"
#include "common/scale.h"
#include "kernel/thread.h"
#include "lock_globals.h"
#include "emergency_dialer.h"
#include "lock_operations.h"
#include "lock_screen_draw.h"
#include "password_pad.h"
#include "time/time.h"

#include <algorithm>
#include <vector>

namespace {

constexpr LONG kHiddenShimmer = 3360;
constexpr DWORD kFrameMs = 50;

// Every item that moves, with the y it enters from or leaves to.
struct Moving {
    std::vector<LONG*> top_band, top_lines, bottom;
};

Moving MovingItems(LockGlobals& g, bool with_pad) {
    LockLayout& l = g.layout;
    Moving m;
    // StatusBarHeight is a height but is moved like a y, so the bar shrinks away with the band.
    // That is why Settle sets it anew and PadFrameDraw swaps in the resting value.
    m.top_band = {&g.sizes.StatusBarHeight, &l.AppointmentsY, &l.MusicBarY, &l.MusicVolumeBarY,
                  &l.MusicVolumeKnobY};
    m.top_lines = {&l.TopBandBottom, &l.DateY, &l.AlarmY};
    m.bottom = {&l.BottomBarY, &l.TrackY, &l.KnobY, &l.NoticeY, &l.WeatherIconY, &l.WeatherTextY};
    if (with_pad) m.bottom.push_back(&l.PadY);
    return m;
}

// Pauses for the rest of the frame's 50 ms.
void PadFrame(DWORD start) {
    // Unsigned subtraction stays right when the tick count wraps round.
    DWORD spent = GetTickCount() - start;
    // After 30 ms of drawing this sleeps 20. A frame of 50 ms or more gets no pause, and the test
    // also keeps the unsigned difference from wrapping into a huge sleep.
    if (spent < kFrameMs) Sleep(kFrameMs - spent);
}

struct LabelYs {
    int start, end;
};

LabelYs GetLabelYs(const LockGlobals& g) {
    return {g.gfx.StartLabel.GetY(), g.gfx.EndLabel.GetY()};
}

void SetLabelYs(LockGlobals& g, int start, int end) {
    g.gfx.StartLabel.SetY(start);
    g.gfx.EndLabel.SetY(end);
}

// Back to the resting layout after a transition.
void Settle(LockGlobals& g, int end_label_y) {
    LayoutScreen(g);
    LayoutTopBar(g);
    g.sizes.StatusBarHeight = ScaleForDpi(16);
    // Both labels get the end label's y, so they rest on one line even if they started apart.
    SetLabelYs(g, end_label_y, end_label_y);
    g.content.ShimmerPhase = 0;
}

// The display is resumed for a transition and suspended again after it.
struct ResumedDisplay {
    LockGlobals& g;
    // Noted before the resume, so a display that was already on stays on afterwards.
    bool was_suspended;
    explicit ResumedDisplay(LockGlobals& lg)
        : g(lg), was_suspended(IsDisplaySuspended(lg.display) != 0) {
        if (was_suspended) ResumeDisplay(g.display);
    }
    ~ResumedDisplay() {
        if (was_suspended) SuspendDisplay(g.display);
    }
};

// Items leave: the top ones up, the bottom ones down toward the screen's bottom.
void StepOut(LockGlobals& g, const Moving& items, const std::vector<LONG>& from, int n,
             const LabelYs& labels_from, LONG pad_step) {
    // The band leaves within n frames, but by no less than 30 scaled pixels a frame, so a low band
    // moves faster than it needs to.
    LONG up = std::max<LONG>(ScaleForDpi(30), g.layout.TopBandHeight / n);
    for (LONG* y : items.top_band)
        *y -= up;
    for (LONG* y : items.top_lines)
        *y -= up;
    // from runs parallel to items.bottom and holds the resting positions, which keeps the steps
    // equal while the items move. The 1 makes up for the division: from 700 on a screen of 800 in
    // 6 frames the step is 100 / 6 + 1 = 17, and 102 pixels clear the edge. PadY is told apart by
    // its address and takes the caller's step.
    for (size_t i = 0; i < items.bottom.size(); i++) {
        LONG* y = items.bottom[i];
        *y += y == &g.layout.PadY ? pad_step : (g.ScreenHeight - from[i]) / n + 1;
    }
    LabelYs now = GetLabelYs(g);
    SetLabelYs(g, now.start + (g.ScreenHeight - labels_from.start) / n + 1,
               now.end + (g.ScreenHeight - labels_from.end) / n + 1);
}

// Items come in: each starts outside and covers its distance in n equal steps.
struct Entry {
    LONG* y;
    LONG from, step;
};

// Reads the resting positions as the goals and then overwrites them with the starting points, so
// calling it twice without a Settle in between would lose the goals.
std::vector<Entry> PlaceAtEntry(LockGlobals& g, const Moving& items, int n) {
    std::vector<Entry> entries;
    LONG band = g.layout.TopBandHeight, line = ScaleForDpi(30);
    for (LONG* y : items.top_band)
        entries.push_back({y, -band, (band + *y) / n});
    for (LONG* y : items.top_lines)
        entries.push_back({y, -line, (line + *y) / n});
    // The division cuts the step: 700 on a screen of 800 in 7 frames gives -14, which ends at 702.
    // Settle covers the remaining 2 pixels.
    for (LONG* y : items.bottom)
        entries.push_back({y, g.ScreenHeight, -((g.ScreenHeight - *y) / n)});
    for (Entry& e : entries)
        *e.y = e.from;
    return entries;
}

void StepIn(LockGlobals& g, std::vector<Entry>& entries, int n, int k, int end_label_y) {
    // Worked out from the start and k, not added to the last position, so drawing cannot make the
    // path drift.
    for (Entry& e : entries)
        *e.y = e.from + e.step * k;
    int label = g.ScreenHeight - (g.ScreenHeight - end_label_y) / n * k;
    SetLabelYs(g, label, label);
}

void PadFrameDraw(LockGlobals& g, TransitionAlphas a, LONG pad_x, BYTE pad_alpha,
                  BYTE label_alpha) {
    BeginFrame(g.display);
    DrawMainScreenComposite(g, a.content, a.wallpaper);
    // The pad is drawn with the resting bar height. The animated value is put back afterwards
    // because StepOut goes on subtracting from it.
    LONG status = g.sizes.StatusBarHeight;
    g.sizes.StatusBarHeight = ScaleForDpi(16);
    DrawPasswordPad(g, pad_x, 0, pad_alpha, label_alpha);
    g.sizes.StatusBarHeight = status;
    EndFrame(g.display);
    PresentFrame(g.display);
}

} // namespace

int TransitionFrames(TransitionKind kind) {
    switch (kind) {
    case OpenCurtainsFastKind:
        return 4;
    case OpenCurtainsKind:
        return 6;
    case CloseCurtainsKind:
        return 7;
    // Both pad transitions take eight frames, which the alpha steps of 4 below need to cover the
    // full 32.
    default:
        return 8;
    }
}

TransitionAlphas TransitionFrameAlphas(TransitionKind kind, bool wallpaper_fade, int k) {
    int n = TransitionFrames(kind);
    int content = 0, wallpaper = 0;
    switch (kind) {
    case OpenCurtainsKind:
    case OpenCurtainsFastKind: {
        // Starting from a * n instead of 32 makes the last frame land on 0. With 6 frames a is 5
        // and content runs 25, 20, 15, 10, 5, 0, while the wallpaper is one step ahead with 20,
        // 15, 10, 5, 0, 0. Without the max its last value would be -5 and wrap to 251 as a BYTE.
        int a = 32 / n;
        content = a * n - a * k;
        wallpaper = std::max(0, a * n - a - a * k);
        break;
    }
    case PadInKind:
        content = wallpaper = 32 - 4 * k;
        break;
    default: // the entering transitions
        // Sliding the pad out reaches 32 in its eighth frame. Closing the curtains has seven and
        // stops at 28, so CloseCurtains draws one more frame at full opacity.
        content = wallpaper = 4 * k;
        break;
    }
    if (!wallpaper_fade) wallpaper = AlphaOpaque;
    return {(BYTE)content, (BYTE)wallpaper};
}

void OpenCurtains(LockGlobals& g, bool wallpaper_fade, bool fast) {
    ResumedDisplay resumed(g);
    TransitionKind kind = fast ? OpenCurtainsFastKind : OpenCurtainsKind;
    int n = TransitionFrames(kind);
    // The pad is included because the curtains may open right after a password was entered on it.
    Moving items = MovingItems(g, true);
    std::vector<LONG> from;
    for (LONG* y : items.bottom)
        from.push_back(*y);
    LabelYs labels = GetLabelYs(g);
    // Over the whole transition the pad sinks by a little more than four key heights.
    LONG pad_step = 4 * g.gfx.PadKeyImage.height / n + 1;
    for (int k = 1; k <= n; k++) {
        DWORD start = GetTickCount();
        g.content.ShimmerPhase = kHiddenShimmer;
        StepOut(g, items, from, n, labels, pad_step);
        TransitionAlphas a = TransitionFrameAlphas(kind, wallpaper_fade, k);
        DrawFrame(g, a.content, a.wallpaper);
        PadFrame(start);
    }
    // Nothing is drawn after this, so the items do not flash back into view although their
    // positions are at rest again.
    Settle(g, labels.end);
}

void CloseCurtains(LockGlobals& g, bool wallpaper_fade) {
    ResumedDisplay resumed(g);
    const int n = TransitionFrames(CloseCurtainsKind);
    // Read before PlaceAtEntry and StepIn, since StepIn overwrites the label positions.
    int label_y = g.gfx.EndLabel.GetY();
    std::vector<Entry> entries = PlaceAtEntry(g, MovingItems(g, false), n);
    for (int k = 1; k <= n; k++) {
        DWORD start = GetTickCount();
        g.content.ShimmerPhase = 0;
        StepIn(g, entries, n, k, label_y);
        TransitionAlphas a = TransitionFrameAlphas(CloseCurtainsKind, wallpaper_fade, k);
        DrawFrame(g, a.content, a.wallpaper);
        PadFrame(start);
    }
    Settle(g, label_y);
    DrawFrame(g, AlphaOpaque, AlphaOpaque);
}

void PadSlideIn(LockGlobals& g, bool wallpaper_fade) {
    ResumedDisplay resumed(g);
    const int n = TransitionFrames(PadInKind);
    Moving items = MovingItems(g, false);
    std::vector<LONG> from;
    for (LONG* y : items.bottom)
        from.push_back(*y);
    LabelYs labels = GetLabelYs(g);
    for (int k = 1; k <= n; k++) {
        DWORD start = GetTickCount();
        g.content.ShimmerPhase = kHiddenShimmer;
        // The step is 0 because PadY is not among the items; PadFrameDraw places the pad by
        // itself.
        StepOut(g, items, from, n, labels, 0);
        TransitionAlphas a = TransitionFrameAlphas(PadInKind, wallpaper_fade, k);
        // On a screen 480 wide the pad's x runs -420, -360 and so on to 0. Its alpha rises by 4 a
        // frame while the main screen's falls by 4. The label alpha stays 0: SlideUnlockDone
        // builds the key labels after the slide.
        PadFrameDraw(g, a, -g.ScreenWidth + k * (g.ScreenWidth / n), (BYTE)(4 * k), 0);
        if (k < n) PadFrame(start);
    }
    Settle(g, labels.end);
}

void PadSlideOut(LockGlobals& g, bool wallpaper_fade) {
    ResumedDisplay resumed(g);
    LockContent& c = g.content;
    // Leaving the pad drops an accepted entry, so it cannot count for a later slide.
    g.modes.PasswordAccepted = 0;
    auto rest = [&] {
        c.ShimmerPhase = 0;
        c.AccDx = 0;
        c.AccDt = 0;
        c.LabelAlpha = 0;
        c.KnobX = KnobRestPosition(g);
        c.ClockFade = 0;
    };
    rest();
    const int n = TransitionFrames(PadOutKind);
    int label_y = g.gfx.EndLabel.GetY();
    std::vector<Entry> entries = PlaceAtEntry(g, MovingItems(g, false), n);
    for (int k = 1; k <= n; k++) {
        DWORD start = GetTickCount();
        rest();
        // Must follow rest, which has just set the phase to 0.
        c.ShimmerPhase = kHiddenShimmer;
        StepIn(g, entries, n, k, label_y);
        TransitionAlphas a = TransitionFrameAlphas(PadOutKind, wallpaper_fade, k);
        // The pad fades by exactly what the main screen gains.
        BYTE pad = (BYTE)(AlphaOpaque - a.content);
        PadFrameDraw(g, a, -k * (g.ScreenWidth / n), pad, pad);
        if (k < n) PadFrame(start);
    }
    // The dialer gives the pad back before the pad is unloaded, and unloading waits until the last
    // frame that draws it is done.
    if (g.modes.ScreenState == ScreenEmergencyDialer) RestorePadFromDialer(g);
    UnloadPasswordPad(g);
    Settle(g, label_y);
    g.modes.KnobLocked = 0;
    g.modes.SlideTarget = TargetNone;
}
