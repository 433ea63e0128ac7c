// Presses, releases and keys on the caller and dialing screens: which control lies under
// the pen or key, and what its release sends to the service.
#include "call_screens.h"

#include "common/log.h"
#include "common/scale.h"
#include "lock_globals.h"
#include "lock_input.h"
#include "lock_service.h"
#include "lock_timers.h"
#include "protocol/protocol.h"
#include "slider.h"

namespace {

// The test reads the pen position at the time of the call, so the same function serves the press
// and the release. The height comes from PanelBoxImage, which therefore has to be loaded before
// the button can be hit.
bool InWideButton(const LockGlobals& g) {
    const LockLayout& l = g.layout;
    return InRect(g.content.PenX, g.content.PenY, l.TrackX, l.TrackY, g.dialer.WideButtonWidth,
                  g.gfx.PanelBoxImage.height);
}

// The width is one frame of the ButtonsImage strip, not the whole image, because the strip holds
// its pressed and unpressed frames side by side.
bool InButtonAt(const LockGlobals& g, LONG x, LONG y) {
    return InRect(g.content.PenX, g.content.PenY, x, y, g.gfx.ButtonsFrameWidth,
                  g.gfx.ButtonsImage.height);
}

// The three controls of the caller screen under the pen: 0 answer (row 2), 1 ignore
// (row 3), 2 end and answer (row 1); -1 none.
int CallerButtonAt(const LockGlobals& g) {
    const LockLayout& l = g.layout;
    // A waiting call stacks its controls upwards from TrackY in scaled steps of 50. DrawControls
    // uses the same offsets, so the two must change together.
    if (g.modes.CallType == CallWaiting) {
        if (InWideButton(g)) return 2;
        if (InButtonAt(g, l.TrackX, l.TrackY - ScaleForDpi(50))) return 0;
        if (InButtonAt(g, l.TrackX, l.TrackY - ScaleForDpi(100))) return 1;
        return -1;
    }
    if (InButtonAt(g, l.TrackX, l.TrackY)) return 0;
    // The ignore button mirrors the answer button. With a screen 320 wide, TrackX 10 and frames
    // 140 wide, it starts at 320 - 10 - 140 = 170.
    if (InButtonAt(g, g.ScreenWidth - l.TrackX - g.gfx.ButtonsFrameWidth, l.TrackY)) return 1;
    return -1;
}

void EndAndAnswer(LockGlobals& g) {
    KillAllTimer(g, false);
    PostToService(WM_PhoneKey, PHONE_KEY_END, 0);
}

// Whether a key may press the answer or the ignore control.
bool KeyAnswers(const LockGlobals& g) {
    // The setting matters only in slide mode; with plain buttons the key is accepted regardless.
    return !IsSlide2AnswerCall(g) || g.settings.S2AAnsKey;
}

bool KeyIgnores(const LockGlobals& g) {
    return !IsSlide2AnswerCall(g) || g.settings.S2AEndKey;
}

} // namespace

// A pen press only marks a control or takes the knob. Phone messages for the buttons wait for
// CallerButtonRelease, so sliding off a button cancels it.
void CallerPenDown(LockGlobals& g) {
    LockModes& m = g.modes;
    if (g.settings.NoSoftKey) return;
    if (m.ScreenState == ScreenOutgoingCall) {
        m.ButtonPressed[2] = 0;
        if (InWideButton(g)) {
            m.ButtonPressed[2] = 1;
            PressFeedback(g);
        }
        return;
    }
    if (IsSlide2AnswerCall(g)) {
        const LockLayout& l = g.layout;
        const LONG kw = l.KnobWidth, kh = g.gfx.KnobImage.height;
        // The grab area is twice the knob's width and centred on it. With KnobX 40 and a width of
        // 60 it starts at 10 and is 120 wide.
        if (InRect(g.content.PenX, g.content.PenY, g.content.KnobX - kw / 2, l.KnobY, kw + kw, kh))
            TakeKnob(g);
        else
            m.PenOnKnob = 0;
        return;
    }
    // All marks are cleared before the hit test, so at most one control is marked after a pen
    // press.
    m.ButtonPressed[0] = m.ButtonPressed[1] = m.ButtonPressed[2] = 0;
    int hit = CallerButtonAt(g);
    if (hit < 0) return;
    m.ButtonPressed[hit] = 1;
    PressFeedback(g);
}

void CallerButtonRelease(LockGlobals& g) {
    LockModes& m = g.modes;
    if (m.ScreenState == ScreenOutgoingCall) {
        bool pressed = m.ButtonPressed[2] != 0;
        m.ButtonPressed[2] = 0;
        if (pressed && InWideButton(g)) PostToService(WM_EndCallerKey, PHONE_KEY_END, 0);
        return;
    }
    int hit = CallerButtonAt(g);
    // The release counts only on the control that took the press; hit is also the index into
    // ButtonPressed.
    if (hit >= 0 && m.ButtonPressed[hit]) {
        if (hit == 0)
            AnswerCall(g);
        else if (hit == 1)
            IgnoreCall(g, PHONE_KEY_IGNORE);
        else
            EndAndAnswer(g);
    }
    m.ButtonPressed[0] = m.ButtonPressed[1] = m.ButtonPressed[2] = 0;
}

void CallerKeyDown(LockGlobals& g, UINT key) {
    LockModes& m = g.modes;
    if (m.ScreenState == ScreenOutgoingCall) {
        // Slot 2 is the end button here, the slot the painter and the pen code use for the wide
        // button.
        if (key == 0x71 || key == 0x73) m.ButtonPressed[2] = 1;
        return;
    }
    switch (key) {
    case 0x27:
        // The key moves the knob only in the slide form without Slide2End; PenOnKnob is then set
        // although no pen is down.
        if (g.settings.DpadOn && !m.KnobLocked && IsSlide2AnswerCall(g) && !g.settings.Slide2End) {
            m.PenOnKnob = 1;
            m.KeyAutoSlide = 1;
        }
        break;
    case 0x70:
    case 0x72:
        if (KeyAnswers(g)) m.ButtonPressed[0] = 1;
        break;
    case 0x71:
        if (KeyIgnores(g)) m.ButtonPressed[1] = 1;
        break;
    case 0x73:
        // For a waiting call this key belongs to end and answer (slot 2), otherwise to ignore
        // (slot 1).
        if (KeyIgnores(g)) m.ButtonPressed[m.CallType == CallWaiting ? 2 : 1] = 1;
        break;
    default:
        break;
    }
}

// A release acts only when CallerKeyDown left its mark, so the settings checked there also govern
// the release. The mark is cleared before the call is answered or ignored. Muting needs no mark.
void CallerKeyReleased(LockGlobals& g, UINT key) {
    LockModes& m = g.modes;
    if (m.ScreenState == ScreenOutgoingCall) {
        if ((key == 0x71 || key == 0x73) && m.ButtonPressed[2]) {
            m.ButtonPressed[2] = 0;
            PostToService(WM_EndCallerKey, key, 0);
        }
        return;
    }
    switch (key) {
    case 0x70:
    case 0x72:
        if (m.ButtonPressed[0]) {
            m.ButtonPressed[0] = 0;
            AnswerCall(g);
        }
        break;
    case 0x71:
        if (m.ButtonPressed[1]) {
            m.ButtonPressed[1] = 0;
            IgnoreCall(g, PHONE_KEY_IGNORE);
        }
        break;
    case 0x73:
        if (m.CallType == CallWaiting && m.ButtonPressed[2]) {
            KillAllTimer(g, false);
            m.ButtonPressed[2] = 0;
            PostToService(WM_PhoneKey, PHONE_KEY_END, 0);
        } else if (m.ButtonPressed[1]) {
            m.ButtonPressed[1] = 0;
            // This key ignores the call with PHONE_KEY_END, while 0x71 passes PHONE_KEY_IGNORE.
            IgnoreCall(g, PHONE_KEY_END);
        }
        break;
    case 0x75:
    case 0x76:
        MuteRing(g);
        break;
    default:
        break;
    }
}
