// The pen-down of every page: it records the touch, marks what lies under the pen and
// starts a drag where the page can scroll.
#include "press_release.h"
#include "settings_globals.h"
#include "page_operations.h"

#include "common/scale.h"
#include "time/time.h"

namespace {

// The right and bottom edges are outside: left 10 and width 5 cover 10 to 14. Boxes that touch
// never both claim a point, and an empty box is never hit.
bool InBox(LONG x, LONG y, LONG left, LONG top, LONG width, LONG height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

// Clearing the fling stops a page that is still gliding as soon as the pen comes down on it.
// LastPenY is the point from which the drag goes on.
void StartDrag(LONG y) {
    PageUiState& ui = g_settings.ui;
    ui.Dragging = 1;
    ui.LastPenY = y;
    ui.FlingVelocity = 0;
    ui.FlingTime = 0;
    ui.LastMoveTick = GetTickCount();
}

void ClearBarMarks() {
    for (BYTE& b : g_settings.ui.BottomButtonPressed)
        b = 0;
}

// Which of the bar's buttons a page lets the pen press: the sleep-timer and Theme pages
// have no Save or Default, and no way back while a theme job runs.
bool BarButtonLive(int index) {
    const PageUiState& ui = g_settings.ui;
    const bool special = ui.PageState == State_SleepTimer || ui.PageState == State_Theme;
    if (index == 0) {
        if (ui.PageState == State_Menu) return false;
        return g_theme_job.ThemeJobState == ThemeIdle;
    }
    if (index == 3) return true;
    return !special;
}

// On a screen 240 wide a quarter is 60, so x = 130 presses button 2. On one 241 wide, x = 240
// gives 4 and is refused. The old marks go first, so at most one button is marked, and a refused
// press leaves none.
bool PressBar(LONG x) {
    PageUiState& ui = g_settings.ui;
    ClearBarMarks();
    const LONG quarter = ui.ScreenWidth / 4;
    const int index = quarter > 0 ? (int)(x / quarter) : -1;
    if (index < 0 || index > 3 || !BarButtonLive(index)) return false;
    ui.BottomButtonPressed[index] = 1;
    return true;
}

// The first row under the pen takes the press.
bool PressRow(LONG x, LONG y) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    return WalkTouchRows([&](int i, LONG top) {
        SettingsItem& item = g.table.items[ui.CurrentCategory][i];
        const BYTE kind = item.kind;
        if (kind == KindSwitch) {
            if (!HitSwitch(top, x, y)) return false;
            item.pressedPart = 1;
            ui.HighlightedRow = (BYTE)i;
            return true;
        }
        if ((kind >= 2 && kind <= 8) || (kind >= 10 && kind <= 25) || (kind >= 30 && kind <= 35) ||
            (kind >= 50 && kind <= 55)) {
            // Part 1 is minus and part 2 is plus. RepeatHeldButton steps a value only while its
            // row carries such a mark.
            if (HitMinusButton(ui.ControlX, top, x, y))
                item.pressedPart = 1;
            else if (HitPlusButton(ui.ControlX, top, x, y))
                item.pressedPart = 2;
            else
                return false;
            return true;
        }
        if (kind == KindPassword || kind == KindExceptions) {
            if (!HitRowBox(top, x, y)) return false;
            item.pressedPart = 1;
            ui.HighlightedRow = (BYTE)i;
            // This row can be tapped or dragged, so the press marks it and starts a drag at once;
            // TapRow decides at pen-up.
            ui.Dragging = 1;
            ui.LastPenY = y;
            return true;
        }
        // The range covers the browse rows and the sleep timer, and it depends on the order of the
        // kind values. These rows are highlighted but get no pressedPart.
        if (kind >= KindWallpaper && kind <= KindUnlockRunExe) {
            if (!HitRowBox(top, x, y)) return false;
            ui.HighlightedRow = (BYTE)i;
            ui.Dragging = 1;
            ui.LastPenY = y;
            return true;
        }
        if (kind == KindWebLink || kind == KindDonate) {
            if (!(kind == KindWebLink ? HitWebLink(top, x, y) : HitDonateButton(top, x, y)))
                return false;
            item.pressedPart = 1;
            return true;
        }
        return false;
    });
}

} // namespace

// A strip 20 scaled pixels high that ends 5 above the row's top: unscaled, top 200 gives 175 to
// 194. Its width is the one BuildAboutPage stored for the banner.
bool HitWebLink(LONG top, LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    const LONG b = ui.AboutBannerWidth;
    return InBox(x, y, (ui.ScreenWidth - b) / 2, top - ScaleForDpi(25), b, ScaleForDpi(20));
}

// ButtonHalfWidth is half the picture's width, and here it is the whole width of the target. With
// no picture loaded the height is 0 and nothing is hit.
bool HitDonateButton(LONG top, LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    const LONG w = ui.ButtonHalfWidth;
    return InBox(x, y, (ui.ScreenWidth - w) / 2, top + ScaleForDpi(15), w,
                 GetImageSize(g_settings.images.DonateButtonImage).cy);
}

bool HitConfirmYes(LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    return InBox(x, y, ui.YesButtonX, ui.ConfirmButtonY, ui.ButtonWidth, ui.ButtonHeight);
}

bool HitConfirmNo(LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    return InBox(x, y, ui.NoButtonX, ui.ConfirmButtonY, ui.ButtonWidth, ui.ButtonHeight);
}

// Starts at the left screen edge, so the gap beside the picture counts as part of the button.
bool HitAddButton(LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    return InBox(x, y, 0, ui.StatusBarHeight,
                 ui.ScaledPixel + GetImageSize(g_settings.images.AddButtonImage).cx,
                 ScaleForDpi(40));
}

// The point and tick are stored before anything else, for every page and for an open question too,
// because RepeatHeldButton works from them.
void CheckPress(LONG x, LONG y) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    ui.PenDownPoint[0] = x;
    ui.PenDownPoint[1] = y;
    ui.PenDownTick = GetTickCount();

    // An open question takes every press, so nothing behind it can be marked or dragged.
    if (ui.PendingConfirm) {
        ui.ConfirmYesPressed = ui.ConfirmNoPressed = 0;
        if (HitConfirmYes(x, y))
            ui.ConfirmYesPressed = 1;
        else if (HitConfirmNo(x, y))
            ui.ConfirmNoPressed = 1;
        if (ui.ConfirmYesPressed || ui.ConfirmNoPressed) RedrawSettingsFrame();
        return;
    }

    const BYTE state = ui.PageState;
    const bool listed = state == State_Menu || state == State_Language || state == State_Exception;
    // On these pages a press on the bar that finds no live button goes on to the page's own case
    // below. The settings, sleep-timer and Theme pages end there in any case.
    if (listed && y >= ui.BottomBarTop && x > 0) {
        if (PressBar(x)) {
            RedrawSettingsFrame();
            return;
        }
    }
    switch (state) {
    case State_Menu:
        if (x >= 0 && x < ui.ScreenWidth && y >= 0 && y < ui.BottomBarTop) {
            StartDrag(y);
            const int row = MenuRowAt(y);
            if (row >= 0 && row < CATEGORY_COUNT) ui.HighlightedRow = (BYTE)row;
            RedrawSettingsFrame();
        }
        return;
    case State_Exception:
    case State_Language:
        // The list gets the same press after the add button, so both may react to it.
        if (state == State_Exception && HitAddButton(x, y)) ui.AddButtonPressed = 1;
        if (g.images.List.PenDown(x, y, ui.ScrollOffset)) StartDrag(y);
        RedrawSettingsFrame();
        return;
    case State_Settings:
    case State_SleepTimer:
    case State_Theme:
        if (y >= ui.BottomBarTop && x >= 1) {
            PressBar(x);
            RedrawSettingsFrame();
            return;
        }
        break;
    }
    // Reached by presses above the bar on the settings, sleep-timer and Theme pages, and by every
    // press on the keypad page, whose bar area has no handling here.
    switch (state) {
    case State_Settings:
        if (PressRow(x, y)) {
            RedrawSettingsFrame();
            return;
        }
        // A press that no row takes can still drag the page, from anywhere above the bar.
        if (x >= 0 && x < ui.ScreenWidth && y >= 0 && y < ui.BottomBarTop) StartDrag(y);
        return;
    case State_Password:
        KeypadPenDown(x, y);
        return;
    case State_SleepTimer:
        SleepTimerPenDown(x, y);
        return;
    case State_Theme:
        ThemePagePenDown(x, y);
        return;
    }
}
