// The slider's forms: plain unlock, view of a target, and the two-label form over a
// preview; and the knob picture each form uses.
#include "slider_forms.h"

#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_screen_draw.h"

namespace {
constexpr COLORREF kLabelGrey = 0x969696, kLabelWhite = 0xFFFFFF;

void SetLabel(LockGlobals& g, SliderLabel& label, LPCWSTR text, BOOL forward, BOOL mirror) {
    label.SetText(text, g.sizes.LabelFontSize, 500, kLabelGrey, kLabelWhite, forward, mirror);
}
} // namespace

// With a centred knob the light runs outward on both sides: forward on the right, backward on the
// left.
void SetSliderLabel(LockGlobals& g, LPCWSTR text) {
    LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    SetLabel(g, x.EndLabel, text, TRUE, FALSE);
    if (g.settings.SliderPosition) {
        SetLabel(g, x.StartLabel, text, FALSE, g.settings.SlideTextMirror);
        x.EndLabel.Place(l.LabelRightX, l.LabelY);
        x.StartLabel.Place(l.LabelLeftX, l.LabelY);
    } else {
        x.EndLabel.Place(l.LabelEndX, l.LabelY);
        // An empty text clears the label, so nothing from an earlier two-sided form stays on
        // screen.
        SetLabel(g, x.StartLabel, u"", FALSE, FALSE);
    }
}

void SetDualSliderLabels(LockGlobals& g, LPCWSTR text) {
    LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    SetLabel(g, x.StartLabel, text, FALSE, FALSE);
    SetLabel(g, x.EndLabel, x.texts.S2DView, TRUE, FALSE);
    x.StartLabel.Place(l.LabelLeftX, l.LabelY);
    x.EndLabel.Place(l.LabelRightX, l.LabelY);
    g.modes.DualLabels = 1;
    // A knob already in the centre keeps its KnobFade; one that has to move there starts again
    // from 0.
    if (g.content.KnobX != l.KnobRestX) {
        g.content.KnobX = l.KnobRestX;
        g.content.KnobFade = 0;
    }
    // ResetSliderKnob loads arrows.png under this same condition, so the two checks must stay
    // matched.
    if (!g.settings.SliderPosition) LoadKnobPicture(g, u"arrows2.png");
}

void ResetSliderKnob(LockGlobals& g) {
    if (!g.settings.SliderPosition) LoadKnobPicture(g, u"arrows.png");
    if (!g.modes.KnobLocked) g.content.KnobX = KnobRestPosition(g);
    g.modes.DualLabels = 0;
}

// Clearing the target here and DualLabels in ResetSliderKnob brings GetSliderKind back to
// SlideUnlock, unless a caller or power-off slider is in force.
void SetUnlockSlider(LockGlobals& g) {
    SetSliderLabel(g, g.gfx.texts.UnlockText);
    g.modes.SlideTarget = TargetNone;
    g.content.ShimmerSweeps = 1;
    ResetBadgeFades(g);
    ResetSliderKnob(g);
}

bool OffersDismiss(const LockGlobals& g, BYTE target) {
    const LockSettings& s = g.settings;
    if (s.AutoDismissNotification) return true;
    // Marking read applies to messages only; other previews have nothing to mark.
    if (target != TargetMessage) return false;
    // MessageKind 1 matches neither setting, so an MMS preview offers "cancel" unless
    // AutoDismissNotification is on.
    return (g.modes.MessageKind == 0 && s.AutoMarkReadSMS) ||
           (g.modes.MessageKind == 2 && s.AutoMarkReadEmail);
}

void SetSlideTarget(LockGlobals& g, BYTE target, bool dual) {
    // SlideTarget still holds the old value while the label is chosen, so OffersDismiss is given
    // the new target as an argument.
    const LangTexts& t = g.gfx.texts;
    if (dual && g.settings.Slide2Dismiss)
        SetDualSliderLabels(g, OffersDismiss(g, target) ? t.S2DDismiss : t.S2DCancel);
    else
        SetSliderLabel(g, t.ViewText);
    g.modes.SlideTarget = target;
    g.content.ShimmerSweeps = 1;
}
