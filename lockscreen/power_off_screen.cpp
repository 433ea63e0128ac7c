// The slide-to-power-off screen over a grey picture of whatever was in front: a slider at
// the top that switches the phone off through the service, and Cancel at the bottom.
#include "call_screens.h"

#include "blit.h"
#include "common/draw.h"
#include "common/image_load.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "kernel/thread.h"
#include "font/font.h"
#include "lock_globals.h"
#include "lock_input.h"
#include "lock_later.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "slider_forms.h"
#include "theme_file.h"
#include "time/time.h"
#include "window/window.h"

namespace {

// A phase that means no labels: DrawPowerOffScreen skips both of them while ShimmerPhase has this
// value.
constexpr LONG kHiddenShimmer = 3360;
// How long the screen stays without a touch; PowerOffPenUp starts the time again.
constexpr UINT kCloseMs = 20000;
constexpr DWORD kStepMs = 60;

// Everything here follows from StatusBarHeight and the loaded track and knob pictures, so those
// come first. The knob is centred on the track's height.
void PlaceTopSlider(LockGlobals& g) {
    LockLayout& l = g.layout;
    const LockGraphics& x = g.gfx;
    l.TrackY = g.sizes.StatusBarHeight + ScaleForDpi(13);
    l.KnobY = l.TrackY + (x.TrackImage.height - x.KnobImage.height) / 2;
    g.call.CancelButtonY = g.ScreenHeight - ScaleForDpi(47);
}

LONG LabelTop(const LockGlobals& g) {
    return g.layout.TrackY + (g.gfx.TrackImage.height - ScaleForDpi(19)) / 2;
}

} // namespace

// Takes over the screen in a fixed order: the old state and front window are remembered, the
// screen is captured, and only then is LockWindow shown, which would otherwise be in the picture
// itself. After the images are loaded and placed, the slide-in runs to its end before this
// returns.
void ShowPowerOffScreen(LockGlobals& g) {
    LockModes& m = g.modes;
    LockGraphics& x = g.gfx;
    PostToService(WM_ShutDown, 0, 0);
    m.SavedScreenState = m.ScreenState;
    m.ScreenState = ScreenPowerOff;
    g.PrevFrontWindow = GetForegroundWindow();
    CaptureScreen(x.WallpaperImage, g.display);
    CopyImageToBackBuffer(x.WallpaperImage, g.display, 9);
    GreyBackBuffer(g.display);
    LoadImageFile(x.WallpaperImage, g.display, nullptr, FitNone, 0, 0, FALSE);
    x.WallpaperFrameCount = 0;
    UpdateSmallClock(g);
    WriteLog(u"Start Load Shut Down");
    ResumeDisplay(g.display);
    RequestScreenTimer(g, 0);
    ShowWindow(g.LockWindow, SW_SHOW);
    SetForegroundWindow(g.LockWindow);
    SetFocus(g.LockWindow);
    // With SliderPosition set the present knob picture stays; otherwise the arrow is loaded, and
    // as it has one frame its full width is the knob's width.
    if (g.settings.SliderPosition) {
        g.content.KnobX = g.layout.KnobRestX;
    } else {
        LoadGfxFile(g, x.KnobImage, u"", u"arrowR.png");
        g.layout.KnobWidth = x.KnobImage.width; // a single frame
        g.content.KnobX = g.layout.KnobStartX;
    }
    CallState& c = g.call;
    LoadGfxFile(g, c.CancelImage, u"", u"buttonG.png");
    // The picture holds two cells side by side, the normal button and the pressed one.
    c.CancelButtonWidth = c.CancelImage.width / 2;
    RenderText(c.CancelLabelImage, g.display, ScaleForDpi(18), 700, g.settings.TextBackground,
               x.texts.Cancel, DT_SINGLELINE, 0, 0, 0, 0xC8C8C8, FALSE, 0);
    PlaceTopSlider(g);
    SetSliderLabel(g, x.texts.PowerOffText);
    // LabelTop reads TrackY, so this has to follow PlaceTopSlider.
    x.StartLabel.SetY(LabelTop(g));
    x.EndLabel.SetY(LabelTop(g));
    StartLockTimer(g, POWER_OFF_CLOSE_TIMER, kCloseMs);
    g.content.ShimmerSweeps = 1;
    m.ButtonPressed[2] = 0;
    AnimateShutDown(g, true, 1);
    m.RepeatLockCount = 0;
    StartLockTimer(g, WM_StartRepeatCallerLock, 200);
}

// Slides the bars in when direction is above 0, else out, by changing the shared layout values
// that DrawFrame paints from. The true positions are saved first and put back at the end in both
// directions, so later code finds the layout where it was. Six frames of at least 60 ms hold the
// caller for about 360 ms.
void AnimateShutDown(LockGlobals& g, bool fade, int direction) {
    LockLayout& l = g.layout;
    LockGraphics& x = g.gfx;
    WriteLog(u"AnimateShutDown");
    // A suspended display is woken for the animation and suspended again at the end.
    bool suspended = IsDisplaySuspended(g.display) != 0;
    if (suspended) ResumeDisplay(g.display);
    g.content.ShimmerSweeps = 1;
    g.content.ShimmerPhase = kHiddenShimmer;
    SetOffLCD(g, 0, 0);
    g.modes.FrameHold = 0;
    // Keeps DrawPowerOffScreen from stepping its frame animations while the parts move.
    g.modes.KnobLocked = 1;
    const LONG e = ScaleForDpi(60), sh = g.ScreenHeight;
    LONG* top[] = {&g.sizes.StatusBarHeight, &l.TrackY, &l.KnobY};
    LONG* bottom[] = {&l.BottomBarY, &g.call.CancelButtonY};
    LONG final_top[3], final_bottom[2];
    for (int i = 0; i < 3; i++)
        final_top[i] = *top[i];
    for (int i = 0; i < 2; i++)
        final_bottom[i] = *bottom[i];
    const LONG label_y[2] = {x.StartLabel.GetY(), x.EndLabel.GetY()};
    LONG labels[2] = {label_y[0], label_y[1]};
    // On the way in, the top parts start above the screen and the bottom parts just below it; on
    // the way out they start from where they are.
    if (direction > 0) {
        for (LONG* v : top)
            *v = -e;
        for (LONG* v : bottom)
            *v = sh;
        labels[0] = labels[1] = -e;
    }
    for (int k = 1; k <= 6; k++) {
        DWORD start = GetTickCount();
        const int sign = direction > 0 ? 1 : -1;
        // Each frame moves a sixth of the way, rounded down. Unscaled, a track at 29 starts at -60
        // and moves 89 / 6 = 14 a frame, reaching 24 after six; the loops after the animation set
        // the exact 29.
        for (int i = 0; i < 3; i++)
            *top[i] += sign * ((e + final_top[i]) / 6);
        for (int i = 0; i < 2; i++)
            *bottom[i] -= sign * ((sh - final_bottom[i]) / 6);
        for (int i = 0; i < 2; i++)
            labels[i] += sign * ((e + label_y[i]) / 6);
        x.StartLabel.SetY(labels[0]);
        x.EndLabel.SetY(labels[1]);
        // Rises 5, 10 .. 30 on the way in and falls 25, 20 .. 0 on the way out.
        BYTE content = (BYTE)(direction > 0 ? 5 * k : 30 - 5 * k);
        DrawFrame(g, content, fade ? content : AlphaOpaque);
        DWORD spent = GetTickCount() - start;
        if (spent < kStepMs) Sleep(kStepMs - spent);
    }
    g.content.ShimmerPhase = 0;
    for (int i = 0; i < 3; i++)
        *top[i] = final_top[i];
    for (int i = 0; i < 2; i++)
        *bottom[i] = final_bottom[i];
    g.sizes.StatusBarHeight = ScaleForDpi(16);
    x.StartLabel.SetY(label_y[0]);
    x.EndLabel.SetY(label_y[1]);
    // The last animated frame can be a few pixels short, so one more is drawn at the exact
    // positions.
    if (direction > 0) DrawFrame(g, AlphaOpaque, AlphaOpaque);
    g.modes.KnobLocked = 0;
    if (suspended) SuspendDisplay(g.display);
}

// Paints from back to front: the greyed picture, the status bar, the track, the labels, the knob
// over them, then the bottom bar and Cancel.
void DrawPowerOffScreen(LockGlobals& g, BYTE alpha) {
    LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    const LockSettings& s = g.settings;
    LockContent& c = g.content;
    const CallState& call = g.call;
    CopyImageToBackBuffer(x.WallpaperImage, g.display, AlphaOpaque);
    DrawStatusBarBand(g, AlphaOpaque);
    DrawStatusBarIcons(g);
    DrawCreditTicker(g, alpha);
    const Image& clock = g.clock.SmallClockImage;
    BlitKeyed(clock, g.display, l.ScreenCentreX - clock.width / 2, 1, AlphaOpaque);
    if (s.TopCurtain == 1 && x.BottomCurtainImage.width > 0)
        DrawImage(x.BottomCurtainImage, g.display, 0, g.sizes.StatusBarHeight, 0, g.ScreenWidth,
                  ScaleForDpi(60), BlitCopy, s.CurtainAlpha);
    DrawImageRect(x.TrackImage, g.display, l.TrackX, l.TrackY, 0, 0, 0, 0, BlitColorKey,
                  alpha < 14 ? alpha : 14);
    if (c.ShimmerPhase != kHiddenShimmer) {
        // Every 112 units of phase are one shimmer frame, so a phase of 560 draws frame 5.
        const int frame = c.ShimmerPhase / 112;
        x.StartLabel.Draw(0, 0, frame, g.modes.PenOnKnob, c.LabelAlpha);
        x.EndLabel.Draw(0, 0, frame, g.modes.PenOnKnob, c.LabelAlpha);
        SetLabelFadeByKnob(g);
    }
    BlitKeyedCell(x.KnobImage, g.display, c.KnobX, l.KnobY, 0, l.KnobWidth, alpha);
    if (s.BottomCurtain && x.BottomCurtainImage.width > 0)
        DrawImage(x.BottomCurtainImage, g.display, 0, l.BottomBarY, 0, g.ScreenWidth, 0, BlitCopy,
                  s.CurtainAlpha);
    const LONG bw = call.CancelButtonWidth, by = call.CancelButtonY;
    const Image& label = call.CancelLabelImage;
    BlitKeyedCell(call.CancelImage, g.display, l.TrackX, by, 0, bw, alpha);
    BlitKeyed(label, g.display, l.TrackX + (bw - label.width) / 2,
              by + (call.CancelImage.height - label.height) / 2, alpha);
    // The second cell of the picture, drawn last so that it lies over the label as well.
    if (g.modes.ButtonPressed[2])
        BlitKeyedCell(call.CancelImage, g.display, l.TrackX, by, bw, bw, alpha);
    if (!g.modes.KnobLocked) StepFrameAnimations(g);
}

void FreePowerOffImages(LockGlobals& g) {
    ResetImage(g.call.CancelImage, TRUE);
    ResetImage(g.call.CancelLabelImage, TRUE);
    g.call.CancelButtonWidth = 0;
}

// Tests against the resting place that PlaceTopSlider gives the button, so the two offsets of 47
// must stay equal.
bool PowerOffCancelHit(const LockGlobals& g) {
    const CallState& c = g.call;
    return InRect(g.content.PenX, g.content.PenY, g.layout.TrackX, g.ScreenHeight - ScaleForDpi(47),
                  c.CancelButtonWidth, c.CancelImage.height);
}

// Cancel needs both the press and the release on the button. It then closes through the same timer
// as the timeout, with a delay of 0; any other release clears the press and gives another 20 s.
void PowerOffPenUp(LockGlobals& g) {
    LockModes& m = g.modes;
    if (m.ButtonPressed[2] && PowerOffCancelHit(g)) {
        StartLockTimer(g, POWER_OFF_CLOSE_TIMER, 0);
        return;
    }
    m.ButtonPressed[2] = 0;
    StartLockTimer(g, POWER_OFF_CLOSE_TIMER, kCloseMs);
    RequestScreenTimer(g, 0);
}
