// The caller and dialing screens' painter: the background with the picture and the
// caller's texts, the status bar, and the screen's controls.
#include "call_screens.h"

#include "blit.h"
#include "common/draw.h"
#include "common/scale.h"
#include "lock_globals.h"
#include "lock_later.h"
#include "lock_screen_draw.h"
#include "lock_timers.h"

#include <algorithm>

namespace {

// FoldCaller in caller_screen.cpp stores this same value in ShimmerPhase to keep the slider labels
// off the screen, so both constants must stay equal.
constexpr LONG kHiddenShimmer = 3360;

// An image that was reset has no width and is skipped, so callers need not test whether an
// optional picture exists.
void Copy(const Image& image, Display& d, LONG x, LONG y, BYTE alpha) {
    if (image.width > 0) DrawImageRect(image, d, x, y, 0, 0, 0, 0, BlitCopy, alpha);
}

// Frame `frame` of a strip whose frames are `width` wide.
void Frame(const Image& image, Display& d, LONG x, LONG y, LONG width, int frame, DWORD mode,
           BYTE alpha) {
    // The source x is the frame number times the frame width: frame 2 of a strip with 80-pixel
    // frames starts at 160.
    if (image.width > 0 && width > 0)
        DrawImageRect(image, d, x, y, width, 0, frame * width, 0, mode, alpha);
}

void TopCurtain(LockGlobals& g) {
    const Image& curtain = g.call.CallerTopCurtainImage;
    if (!g.settings.TopCurtain || curtain.width <= 0) return;
    DrawImage(curtain, g.display, 0, g.sizes.StatusBarHeight, 0, g.ScreenWidth, 0, BlitCopy,
              g.settings.CurtainAlpha);
}

void DrawSlider(LockGlobals& g, BYTE alpha) {
    LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    LockContent& c = g.content;
    // The track never gets an alpha above 14, so it stays fainter than the knob even when the
    // screen has fully faded in.
    DrawImageRect(x.TrackImage, g.display, l.TrackX, l.TrackY, 0, 0, 0, 0, BlitColorKey,
                  std::min<BYTE>(alpha, 14));
    if (c.ShimmerPhase != kHiddenShimmer) {
        // Each label frame lasts 112 units of the phase, so a phase of 560 gives frame 5.
        const int frame = c.ShimmerPhase / 112;
        x.StartLabel.Draw(0, 0, frame, g.modes.PenOnKnob, c.LabelAlpha);
        x.EndLabel.Draw(0, 0, frame, g.modes.PenOnKnob, c.LabelAlpha);
        SetCallerLabelFadeByKnob(g);
    }
    const LONG kw = l.KnobWidth;
    Frame(x.KnobImage, g.display, c.KnobX, l.KnobY, kw, 1, BlitColorKey, alpha);
    // Frame 0 is laid over frame 1 more strongly as the knob moves right. With rest 20, end 220
    // and the knob at 120, the alpha is 32 * 100 / 200 = 16. The comparison of end and rest also
    // keeps the divisor above zero.
    if (g.settings.Slide2End && c.KnobX > l.KnobRestX && l.KnobEndX > l.KnobRestX) {
        BYTE over = (BYTE)(32 * (c.KnobX - l.KnobRestX) / (l.KnobEndX - l.KnobRestX));
        Frame(x.KnobImage, g.display, c.KnobX, l.KnobY, kw, 0, BlitColorKey,
              std::min<BYTE>(over, AlphaOpaque));
    }
    // A locked knob freezes the shimmer at its current phase.
    if (!g.modes.KnobLocked) AdvanceShimmer(g);
}

// One row of the waiting call's screen: a pressed row shows its label under the pressed
// frame, an unpressed one its frame under the label.
void WaitingRow(LockGlobals& g, const Image& button, LONG width, LONG y, BYTE pressed,
                const Image& label, BYTE alpha) {
    const LockLayout& l = g.layout;
    const LONG wide = g.dialer.WideButtonWidth;
    // The label is centred on the wide button's width even in rows whose own button is narrower,
    // so the labels of all three rows share one centre line.
    const LONG lx = l.TrackX + (wide - label.width) / 2;
    // The vertical offset uses the end-and-answer label's height for every row, which keeps the
    // same text offset in each.
    const LONG ly = y + (g.gfx.PanelBoxImage.height - g.call.EndAnswerLabelImage.height) / 2;
    if (pressed) {
        BlitKeyed(label, g.display, lx, ly, alpha);
        Frame(button, g.display, l.TrackX, y, width, 1, BlitColorKey, alpha);
    } else {
        Frame(button, g.display, l.TrackX, y, width, 0, BlitColorKey, alpha);
        BlitKeyed(label, g.display, lx, ly, alpha);
    }
}

// The branches are tried in order: dialing, slide, waiting, then two plain buttons. Positions and
// ButtonPressed slots match the hit tests in call_input.cpp; moving a control here without moving
// it there would separate picture and touch area.
void DrawControls(LockGlobals& g, BYTE alpha) {
    LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    const LockModes& m = g.modes;
    if (m.CallType == CallDialing) {
        Frame(x.PanelBoxImage, g.display, l.TrackX, l.TrackY, g.dialer.WideButtonWidth,
              m.ButtonPressed[2], BlitColorKey, alpha);
    } else if (IsSlide2AnswerCall(g)) {
        DrawSlider(g, alpha);
    } else if (m.CallType == CallWaiting) {
        WaitingRow(g, x.PanelBoxImage, g.dialer.WideButtonWidth, l.TrackY, m.ButtonPressed[2],
                   g.call.EndAnswerLabelImage, alpha);
        WaitingRow(g, x.ButtonsImage, x.ButtonsFrameWidth, l.TrackY - ScaleForDpi(50),
                   m.ButtonPressed[0], g.call.AnswerLabelImage, alpha);
        WaitingRow(g, x.ButtonsImage, x.ButtonsFrameWidth, l.TrackY - ScaleForDpi(100),
                   m.ButtonPressed[1], x.IgnoreLabelImage, alpha);
    } else {
        const LONG bw = x.ButtonsFrameWidth;
        Frame(x.ButtonsImage, g.display, l.TrackX, l.TrackY, bw, m.ButtonPressed[0] ? 1 : 0,
              BlitColorKey, alpha);
        // The four-frame strip holds answer in frames 0 and 1 and ignore in frames 2 and 3, with
        // the pressed frame second in each pair.
        Frame(x.ButtonsImage, g.display, g.ScreenWidth - l.TrackX - bw, l.TrackY, bw,
              2 + (m.ButtonPressed[1] ? 1 : 0), BlitColorKey, alpha);
    }
}

} // namespace

void DrawCallerBackground(LockGlobals& g, BYTE alpha) {
    LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    const BYTE mode = g.settings.CallerID;
    const bool contact = g.call.CallerPictureLoaded != 0;
    // A contact's own picture gets a cleared background, except in modes 2 and 3, which keep the
    // wallpaper.
    if (contact && mode != 2 && mode != 3) {
        ClearBackBuffer(g.display, 0);
    } else {
        // The wallpaper is capped at alpha 20 in mode 3, and in mode 1 when there is no contact
        // picture. Mode 2 uses the full alpha passed in.
        BYTE a = (mode == 3 || (mode == 1 && !contact)) ? std::min<BYTE>(alpha, 20) : alpha;
        if (x.AlbumShown)
            DrawAlbumWallpaper(g, a);
        else if (x.WallpaperFrameCount >= 2)
            DrawAnimatedWallpaper(g, a);
        else
            DrawWallpaper(g, a);
    }
    // The drawing order differs by mode: in mode 2 the picture lies on top of the curtain, in the
    // others the curtain covers the picture.
    if (mode == 2) {
        TopCurtain(g);
        Copy(x.CallerPictureImage, g.display, l.CallerPictureX, l.CallerPictureY, alpha);
    } else {
        // RunIncomingCaller makes this frame 8 scaled pixels larger than the picture each way, so
        // an offset of 4 leaves an even border.
        if (mode == 3)
            Copy(x.ClockImages[3], g.display, l.CallerPictureX - ScaleForDpi(4),
                 l.CallerPictureY - ScaleForDpi(4), alpha);
        Copy(x.CallerPictureImage, g.display, l.CallerPictureX, l.CallerPictureY, alpha);
        TopCurtain(g);
    }
    if (!g.settings.NoSoftKey && x.BottomCurtainImage.width > 0)
        DrawImage(x.BottomCurtainImage, g.display, 0, g.call.CallerCurtainY, 0, g.ScreenWidth, 0,
                  BlitCopy, g.settings.CurtainAlpha);
    // On this screen the clock's images hold the caller's texts: 0 the name, 1 the number, 2 the
    // property label. EndCaller has them rebuilt as a clock.
    BlitKeyed(x.ClockImages[0], g.display, l.CallerNameX, g.sizes.CallerTop, alpha);
    // In mode 2 the number lines up with the name beside the picture; otherwise it has its own x.
    const LONG nx = mode == 2 ? l.CallerNameX : l.CallerNumberX;
    BlitKeyed(x.ClockImages[1], g.display, nx, l.CallerTextY, alpha);
    // The label sits 5 scaled pixels right of the number with their bottoms level: a number 24
    // high and a label 18 high put the label 6 lower.
    BlitKeyed(x.ClockImages[2], g.display, nx + x.ClockImages[1].width + ScaleForDpi(5),
              l.CallerTextY + x.ClockImages[1].height - x.ClockImages[2].height, alpha);
}

// Layers go from back to front: background, status bar, small clock, controls. With NoSoftKey no
// controls are drawn, just as CallerPenDown then ignores the pen.
void DrawCallerScreen(LockGlobals& g, BYTE content_alpha) {
    DrawCallerBackground(g, content_alpha);
    DrawStatusBarBand(g, 12);
    DrawStatusBarIcons(g);
    const Image& clock = g.clock.SmallClockImage;
    BlitKeyed(clock, g.display, g.layout.ScreenCentreX - clock.width / 2, 1, AlphaOpaque);
    if (g.settings.NoSoftKey) return;
    DrawControls(g, content_alpha);
}
