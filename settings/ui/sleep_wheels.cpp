// The two number wheels of the sleep-timer page: drawing a column cut at the band's
// edges, scrolling with a bounce beyond the ends, the hard limits and the snapping that
// settles a wheel on the nearer value.
#include "settings_globals.h"
#include "special_pages.h"

#include "common/draw.h"

#include <algorithm>

namespace {

// Draws one wheel column and moves the wheels' offsets, which live in the shared SleepTimerPage.
// The caller's x picks the wheel, and value v rests at offset -v * WheelStep. ScrollWheel lets an
// offset run past its ends and turns a fling round there, while ClampWheel stops it half a step
// beyond. Snapping goes through ClampWheel a few pixels per call until the remainder is 0, so it
// has to be called repeatedly.
SleepTimerPage& Page() {
    return g_settings.special.sleep;
}

bool IsMinuteWheel(LONG x) {
    return x > g_settings.ui.ScreenWidth / 2;
}

// Returns a reference, so callers change the stored offset in place.
int& OffsetOf(LONG x) {
    return IsMinuteWheel(x) ? Page().MinuteOffset : Page().HourOffset;
}

// With a step of 40 the hours end at -23 * 40 = -920 and the minutes at -59 * 40 = -2360.
int LowestOffset(LONG x) {
    return -((IsMinuteWheel(x) ? 60 : 24) - 1) * Page().WheelStep;
}

LONG DigitHeight() {
    return Page().WheelDigitImages[0].height;
}

// One number: the ones digit at x + DigitCellWidth, a tens digit to its left; rows
// source_y .. source_y + height of the digits drawn at y.
void DrawNumber(LONG x, LONG y, int number, LONG source_y, LONG height) {
    SleepTimerPage& p = Page();
    Display& d = g_settings.display;
    // A row just leaving the top can be cut to nothing: digits 20 high at WheelTop - 20 give a cut
    // of 21 and a height of -1.
    if (height <= 0) return;
    const LONG ones_x = x + p.DigitCellWidth;
    const Image& ones = p.WheelDigitImages[number % 10];
    DrawImageRect(ones, d, ones_x, y, ones.width, height, 0, source_y, BlitColorKey, AlphaOpaque);
    if (number >= 10) {
        const Image& tens = p.WheelDigitImages[(number / 10) % 10];
        // The tens digit ends where the ones digit begins, whatever its width; numbers below 10
        // get no leading zero.
        DrawImageRect(tens, d, ones_x - tens.width, y, tens.width, height, 0, source_y,
                      BlitColorKey, AlphaOpaque);
    }
}

void Snap(LONG x) {
    SleepTimerPage& p = Page();
    if (p.WheelStep <= 0) return;
    // At remainder 0 the step is 0, so neither a move nor a redraw follows and the wheel rests.
    const LONG dy = WheelSnapStep(OffsetOf(x) % p.WheelStep, DigitHeight());
    if (dy != 0) {
        ClampWheel(x, dy);
        g_settings.ui.RedrawPending = 1;
    }
}

} // namespace

void DrawWheelColumn(LONG x, LONG y, int value, int count) {
    const SleepTimerPage& p = Page();
    const LONG d = DigitHeight();
    const LONG start_y = y;
    const int start_value = value;
    for (int k = 0; k < 4; k++, y += p.WheelStep, value++) {
        if (y >= p.WheelBottom - 1) break;
        // Skipped rather than ended, because a wheel pulled past 0 starts with negative values and
        // reaches 0 further down.
        if (value < 0 || value >= count) continue;
        DrawNumber(x, y, value, 0, std::min(d, p.WheelBottom - y - 1));
    }
    y = start_y - p.WheelStep;
    value = start_value - 1;
    for (int k = 0; k < 2; k++, y -= p.WheelStep, value--) {
        if (value < 0 || y < p.WheelTop - d) break;
        if (value >= count) continue;
        if (y < p.WheelTop) {
            // The cut keeps the digit in place: WheelTop 40, y 33 and height 20 give a cut of 8,
            // so source rows 8 to 19 land on screen rows 41 to 52.
            const LONG cut = p.WheelTop - y + 1;
            DrawNumber(x, p.WheelTop + 1, value, cut, d - cut);
        } else {
            DrawNumber(x, y, value, 0, d);
        }
    }
}

void ScrollWheel(LONG x, LONG dy) {
    PageUiState& ui = g_settings.ui;
    int& offset = OffsetOf(x);
    const int lowest = LowestOffset(x);
    offset -= (int)dy;
    ui.RedrawPending = 1;
    // A released wheel on its way back from beyond an end. Offset 12 with dy 15 would become -3
    // and is pinned to 0, ending the fling; until then the early return keeps the velocity from
    // being reversed again.
    if (!ui.Dragging && ui.Overscrolled) {
        bool pinned = false;
        if (ui.FlingVelocity > 0 && offset < 0) {
            offset = 0;
            pinned = true;
        } else if (ui.FlingVelocity < 0 && offset > lowest) {
            offset = lowest;
            pinned = true;
        }
        if (pinned) {
            ui.FlingVelocity = 0;
            ui.FlingTime = 0;
            ui.Overscrolled = 0;
        }
        return;
    }
    if (offset < lowest || offset > 0) {
        ui.Overscrolled = 1;
        if (!ui.Dragging) ui.FlingVelocity = -ui.FlingVelocity;
    } else {
        ui.Overscrolled = 0;
    }
}

void ClampWheel(LONG x, LONG dy) {
    const int step = Page().WheelStep;
    int& offset = OffsetOf(x);
    offset -= (int)dy;
    // Half a step is at most one digit height, so a wheel held at this limit snaps back to its end
    // value. A step of 40 keeps the hours within -940 and 20.
    offset = std::clamp(offset, LowestOffset(x) - step / 2, step / 2);
}

// With a step of 40 and d 21, remainder -10 goes back through -7, -4 and -1 to 0. Remainder -30
// goes on to the next value: offset -110 passes -119 to -122, then returns by single pixels to
// -120.
LONG WheelSnapStep(LONG r, LONG d) {
    if (r == 0) return 0;
    if (r < 0 && r >= -d) return r < -2 ? -3 : -1;
    if (r > 0 && r <= d) return r > 2 ? 3 : 1;
    if (r < -d) return 3;
    return r - d > 2 ? -3 : -1;
}

void SnapHourWheel() {
    Snap(0);
}

void SnapMinuteWheel() {
    // The right edge lies beyond the middle, which selects the minute wheel as 0 selects the
    // hours.
    Snap(g_settings.ui.ScreenWidth);
}
