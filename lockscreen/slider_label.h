// A slider text drawn grey with a band of white light sweeping across it: the grey text
// and thirty pre-cut frames of the white text, so a frame costs two blits per label.
#pragma once

#include "common/display.h"
#include "common/image.h"

constexpr int SLIDER_LABEL_FRAMES = 30;

class SliderLabel {
  public:
    Display* display = nullptr;
    Image label;                       // the grey text, no alpha plane
    Image frames[SLIDER_LABEL_FRAMES]; // 0: the white text; 1..29: with the band, or empty
    int highlightWidth = 0;
    int x = 0, y = 0;

    SliderLabel() = default;
    ~SliderLabel() = default;
    SliderLabel(const SliderLabel&) = delete;
    SliderLabel& operator=(const SliderLabel&) = delete;

    void Bind(Display* display, int highlightWidth);
    // Renders text (an empty text clears the label) and cuts the frames forward (the band
    // enters at the left) or backward; mirror turns the text left to right.
    void SetText(LPCWSTR text, int size, int weight, COLORREF greyColour, COLORREF whiteColour,
                 BOOL forward, BOOL mirror);
    void Place(int centreX, int centreY);
    // The grey text at most at alpha 20, then unless noHighlight the band of frame.
    void Draw(int dx, int dy, int frame, BOOL noHighlight, BYTE alpha);
    int GetY() const { return y; }
    void SetY(int newY) { y = newY; }
    // Frames 1..29 from frame 0: the band moves by a fifteenth of the width a frame.
    void CutFrames(BOOL forward);

  private:
    void Clear();
};
