// Where the touches of the settings pages land: the press delays, the tap tolerance and
// the boxes of the rows, buttons and switches.
#include "press_release.h"
#include "row_controls.h"
#include "settings_globals.h"

#include "common/scale.h"
#include "time/time.h"

#include <cstdlib>

namespace {

constexpr DWORD PRESS_DELAY_MS = 100;
constexpr DWORD REPEAT_DELAY_MS = 250;

bool Inside(LONG x, LONG y, LONG left, LONG top, LONG right, LONG bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// How far a row moves the next touch row down (the hit walk's own rule).
LONG HitAdvance(BYTE kind) {
    const PageUiState& ui = g_settings.ui;
    if (kind == KindHeader) return ui.HeaderRowHeight;
    // These two do not move the walk on, so the row after them is tested from the same top.
    if (kind == KindWebLink || kind == KindDonate) return 0;
    // Kinds 30 to 66 take two rows, so with a RowHeight of 45 the next top is 90 lower.
    if (kind >= 30 && kind <= 66) return 2 * ui.RowHeight;
    return ui.RowHeight;
}

} // namespace

bool IsPastPressDelay() {
    // The unsigned difference stays right when the tick count wraps: a press at 0xFFFFFFF0 read at
    // 0x64 gives 116 ms, which is past the delay. Exactly 100 ms is not yet past.
    return GetTickCount() - g_settings.ui.PenDownTick > PRESS_DELAY_MS;
}

bool IsPastRepeatDelay() {
    return GetTickCount() - g_settings.ui.PenDownTick > REPEAT_DELAY_MS;
}

bool IsTap(LONG x, LONG y, LONG d) {
    const PageUiState& ui = g_settings.ui;
    const LONG limit = ScaleForDpi(d);
    return std::abs(ui.PenDownPoint[0] - x) < limit && std::abs(ui.PenDownPoint[1] - y) < limit;
}

// The box reaches one pressed part's width to both sides of cx, and SideMargin above and below the
// picture, so it is larger than the part that is drawn.
bool HitMinusButton(LONG cx, LONG top, LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    const LONG h = GetImageSize(g_settings.images.PressedPartImage).cy;
    return Inside(x, y, cx - ui.PressedPartWidth, top - ui.SideMargin, cx + ui.PressedPartWidth,
                  top + h + ui.SideMargin);
}

// Same box, moved right by ControlHalfWidth: with a half of 100 and a part of 30 it spans cx + 70
// up to cx + 130.
bool HitPlusButton(LONG cx, LONG top, LONG x, LONG y) {
    return HitMinusButton(cx + g_settings.ui.ControlHalfWidth, top, x, y);
}

bool HitSwitch(LONG top, LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    const LONG h = GetImageSize(g_settings.images.OnOffImage).cy;
    // The right edge comes from the screen width and not from the picture, so the touch area runs
    // on to the side margin.
    return Inside(x, y, ui.OnOffX, top - ui.SideMargin, ui.ScreenWidth - ui.SideMargin,
                  top + h + ui.SideMargin);
}

bool HitRowBox(LONG top, LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    return Inside(x, y, ui.SideMargin, top, ui.ScreenWidth - ui.SideMargin, top + ui.RowHeight);
}

bool WalkTouchRows(const std::function<bool(int item, LONG top)>& visit) {
    SettingsGlobals& g = g_settings;
    const PageUiState& ui = g.ui;
    if (ui.CurrentCategory >= CATEGORY_COUNT) return false;
    const SettingsCategory& c = g.table.categories[ui.CurrentCategory];
    LONG y = ScaleForDpi(45) + ui.ScrollOffset;
    for (int i = 0; i < c.count && i < ITEMS_PER_CATEGORY; i++) {
        const SettingsItem& item = g.table.items[ui.CurrentCategory][i];
        const bool always = item.kind == KindWebLink || item.kind == KindDonate;
        // Rows with their top at or above the screen edge and disabled rows get no visit, but they
        // still move y on, or the rows below would be hit in the wrong place. The link and
        // donation rows are visited even when disabled.
        if (y > 0 && (always || !IsItemDisabled(i)) && visit(i, y)) return true;
        y += HitAdvance(item.kind);
        // A row starting exactly at ConfirmButtonY is still visited; one starting below it ends
        // the walk.
        if (y > ui.ConfirmButtonY) break;
    }
    return false;
}

// With a RowHeight of 45, a scroll offset of -90 and a scaled top of 40, y = 200 gives (200 + 90 -
// 40) / 45 = row 5. A height of 0, as when the box picture is empty, gives -1 instead of a
// division by zero.
int MenuRowAt(LONG y) {
    const PageUiState& ui = g_settings.ui;
    if (ui.RowHeight == 0) return -1;
    // Truncates toward zero: less than a row above row 0 still counts as row 0.
    return (y - ui.ScrollOffset - ScaleForDpi(40)) / (LONG)ui.RowHeight;
}
