// The four looks of a value label, and the status bar's clock text.
#pragma once

#include "base/types.h"
#include "common/image.h"

enum LabelStyle : BYTE {
    LabelGrey,   // an option name
    LabelBlue,   // a state shown on the blue control
    LabelPath,   // a path, wrapped over two rows
    LabelSample, // a format above its sample
};

// An empty text leaves the label empty.
void RenderLabel(Image& label, const WCHAR* text, LabelStyle style);
void RenderClockText(Image& clock, const WCHAR* text);
