// What the settings program's and the browser's status bars share: the cells of the icon
// strip (stsystem.png), the signal bars and the operator name's shortening.
#pragma once

#include "common/display.h"
#include "common/image.h"

constexpr int STATUS_ICON_CODES = 10;
struct StatusIconSpan {
    BYTE x, width; // design pixels in stsystem.png
};
extern const StatusIconSpan StatusIconTable[STATUS_ICON_CODES];

// The strip's cell for code at x, scaled for the screen.
void DrawStripIcon(Display& d, const Image& strip, BYTE code, LONG x, BYTE alpha);

// Five bars in the selected brush, the first `bars` of them raised.
void FillSignalBars(Display& d, int bars, BYTE alpha);

// Longer than limit characters: its first limit - 2 and "...".
void ShortenName(WCHAR* text, size_t limit);
