// The slider pieces start-up and the screens share: label binding, the caller screen's
// labels, the knob's rest position and the track back at the bottom.
#include "lock_screen_draw.h"

#include "lock_globals.h"
#include "lock_timers.h"

static constexpr COLORREF kLabelGrey = 0x969696, kLabelWhite = 0xFFFFFF;

static void SetLabel(LockGlobals& g, SliderLabel& label, LPCWSTR text, BOOL forward) {
    label.SetText(text, g.sizes.LabelFontSize, 500, kLabelGrey, kLabelWhite, forward, FALSE);
}

void BindSliderLabels(LockGlobals& g) {
    g.gfx.StartLabel.Bind(&g.display, ScaleForDpi(48));
    g.gfx.EndLabel.Bind(&g.display, ScaleForDpi(48));
}

void BuildSliderLabels(LockGlobals& g) {
    if (!IsSlide2AnswerCall(g)) return;
    LockGraphics& x = g.gfx;
    const LockLayout& l = g.layout;
    if (g.settings.Slide2End) { // two-way: answer to the left, ignore to the right
        SetLabel(g, x.StartLabel, x.texts.S2EAnswer, FALSE);
        SetLabel(g, x.EndLabel, x.texts.S2EEnd, TRUE);
        x.StartLabel.Place(l.LabelLeftX, l.LabelY);
        x.EndLabel.Place(l.LabelRightX, l.LabelY);
    } else {
        SetLabel(g, x.EndLabel, x.texts.S2AText, TRUE);
        x.EndLabel.Place(l.LabelEndX, l.LabelY);
    }
}

LONG KnobRestPosition(const LockGlobals& g) {
    return g.settings.SliderPosition ? g.layout.KnobRestX : g.layout.KnobStartX;
}

void PlaceSliderAtBottom(LockGlobals& g) {
    LockLayout& l = g.layout;
    const LockGraphics& x = g.gfx;
    l.TrackY = l.BottomBarY + (ScaleForDpi(60) - x.TrackImage.height) / 2;
    l.KnobY = l.TrackY + (x.TrackImage.height - x.KnobImage.height) / 2;
    l.LabelY = x.TrackImage.height / 2 + l.TrackY;
    g.gfx.StartLabel.SetY(l.LabelY - x.StartLabel.label.height / 2);
    g.gfx.EndLabel.SetY(l.LabelY - x.EndLabel.label.height / 2);
}
