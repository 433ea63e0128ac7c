/*
 * Draws the parts the status bars share straight into a Display. Positions are design pixels that
 * ScaleForDpi doubles on a high-dpi screen.
 */
#include "common/status_strip.h"

#include "common/draw.h"
#include "common/scale.h"
#include "text/wprintf.h"
#include "text/wstring.h"

const StatusIconSpan StatusIconTable[STATUS_ICON_CODES] = {
    {0, 21},   {23, 18},  {45, 18},  {66, 18},  {89, 13},
    {110, 21}, {152, 17}, {170, 18}, {188, 17}, {206, 17},
};

void DrawStripIcon(Display& d, const Image& strip, BYTE code, LONG x, BYTE alpha) {
    // The code indexes the table directly, so callers must pass one below STATUS_ICON_CODES.
    const StatusIconSpan& span = StatusIconTable[code];
    DrawImageRect(strip, d, x, 0, ScaleForDpi(span.width), GetImageSize(strip).cy,
                  ScaleForDpi(span.x), 0, BlitColorKey, alpha);
}

void FillSignalBars(Display& d, int bars, BYTE alpha) {
    const LONG s = ScaleForDpi(1);
    for (int k = 0; k < 5; k++) {
        const LONG x = s + k * 4 * s;
        // At s = 1 the raised bars start at 10, 8, 6, 4 and 2, the others at 11; all end at 12.
        const LONG top = k < bars ? 10 * s - k * 2 * s : 11 * s;
        FillDisplayRect(d, x, top, x + 3 * s, 12 * s, alpha);
    }
}

void ShortenName(WCHAR* text, size_t limit) {
    if (wcslen(text) <= limit) return;
    // With limit 10, eight characters stay and the result has eleven. A text over the limit
    // already fills limit + 2 elements with its terminator, so the dots and their terminator fit
    // in place. The limit must be at least 2.
    StringCchCopyW(text + limit - 2, 4, u"...");
}
