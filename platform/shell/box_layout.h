// Where the phone's message box dialog puts its parts: a caption bar, the text wrapped
// to the box, and a row of buttons, the box centred on the screen. Pure layout on the
// widths of the characters, so it can be tested by itself.
#pragma once

#include "base/types.h"
#include "font/text_layout.h"

#include <string>
#include <vector>

struct BoxRect {
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct BoxButton {
    int32_t id = 0; // IDOK, IDCANCEL, ...
    std::u16string label;
    BoxRect rect;
};

struct BoxLine {
    std::u16string text;
    int x = 0, y = 0; // the top-left of the line's cell
};

// Sizes in pixels for a screen of the given dpi.
struct BoxMetrics {
    int caption_height, line_height, button_height, pad, gap, min_button_width;
};
BoxMetrics BoxMetricsFor(int dpi);

struct BoxLayout {
    uint32_t id = 0; // the phone's id of the box
    BoxRect frame;
    BoxRect caption_bar;
    BoxLine caption;
    std::vector<BoxLine> lines;
    std::vector<BoxButton> buttons;
};

// The buttons of a message box type, left to right.
std::vector<BoxButton> BoxButtonsOf(uint32_t type);

// Lays out a box on a screen_w × screen_h screen. caption_advances measures the
// caption's font, text_advances the text's and the buttons'. A text too long for the
// screen is cut to the lines that fit.
BoxLayout BoxLay(const BoxMetrics& m, int screen_w, int screen_h, const std::u16string& caption,
                 const std::u16string& text, uint32_t type, const AdvanceFn& caption_advances,
                 const AdvanceFn& text_advances);

// The topmost of the boxes (the last) under (x, y) and its button there (0: none);
// false when no box is there.
bool BoxHit(const std::vector<BoxLayout>& boxes, int x, int y, uint32_t* box, int32_t* button);
