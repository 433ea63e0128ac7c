/*
 * Renders a slider text in grey and in white and cuts the white one into frames with a shine band,
 * leaving just blits for drawing time. Bind must come before SetText, which clears the label when
 * it has no display. Place centres by the rendered size, so it belongs after SetText.
 */
#include "slider_label.h"

#include "common/draw.h"
#include "common/image_transform.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"

#include <algorithm>

// The display is kept by pointer and must outlive its use by the label.
void SliderLabel::Bind(Display* d, int width) {
    display = d;
    highlightWidth = width;
}

void SliderLabel::Clear() {
    ResetImage(label, TRUE);
    for (Image& f : frames)
        ResetImage(f, TRUE);
}

static void RenderInto(Image& dest, const Display& display, HFONT font, COLORREF colour,
                       LPCWSTR text, BOOL mirror) {
    if (!mirror) {
        RenderTextWithFont(dest, display, font, colour, text, 0, 0, 0, 0, 0, FALSE, 0);
        return;
    }
    Image scratch;
    RenderTextWithFont(scratch, display, font, colour, text, 0, 0, 0, 0, 0, FALSE, 0);
    // A failed mirror leaves an empty image rather than unmirrored text.
    if (!MirrorImage(dest, scratch)) ResetImage(dest, TRUE);
}

void SliderLabel::SetText(LPCWSTR text, int size, int weight, COLORREF grey, COLORREF white,
                          BOOL forward, BOOL mirror) {
    if (!text || !text[0] || !display) {
        Clear();
        return;
    }
    HFONT font = CreateTahomaFont(size, weight, FALSE);
    RenderInto(label, *display, font, grey, text, mirror);
    RenderInto(frames[0], *display, font, white, text, mirror);
    DeleteObject(font);
    CutFrames(forward);
}

void SliderLabel::CutFrames(BOOL forward) {
    const int w = frames[0].width;
    const int band = highlightWidth < w / 2 ? highlightWidth : w / 2;
    for (int i = 1; i < SLIDER_LABEL_FRAMES; i++) {
        // With w 150 and band 48, forward frames start at -48, -38 and so on to 142 in frame 20;
        // later ones would start past the text and stay empty. Backward, frame 1 starts at 150 and
        // is empty, then the band moves left from 140.
        int start = forward ? (i - 1) * w / 15 - band : w - (i - 1) * w / 15;
        // A band too narrow to ramp (a text below 6 pixels) shows nothing.
        bool made = start < w && CropImage(frames[i], frames[0], 0, 0, 0, 0, 0) &&
                    ApplyShineBand(frames[i], start, band);
        if (!made) ResetImage(frames[i], TRUE);
    }
}

void SliderLabel::Place(int centreX, int centreY) {
    x = centreX - label.width / 2;
    y = centreY - label.height / 2;
}

void SliderLabel::Draw(int dx, int dy, int frame, BOOL noHighlight, BYTE alpha) {
    if (label.width == 0 || !display) return;
    DrawImageRect(label, *display, x + dx, y + dy, 0, 0, 0, 0, BlitColorKey,
                  std::min<BYTE>(alpha, 20));
    if (noHighlight || frame < 0 || frame >= SLIDER_LABEL_FRAMES) return;
    const Image& f = frames[frame];
    if (f.width == 0 || f.alpha_bytes == 0) return;
    DrawImageRect(f, *display, x + dx, y + dy, 0, 0, 0, 0, BlitAlphaKey, alpha);
}
