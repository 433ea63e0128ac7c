/*
 * Turns the pen and key messages of the settings window into presses, scrolls and releases,
 * according to the page shown. A press records the point and checks what it hit, each move scrolls
 * by the distance from the previous point, and the release decides on a glide before it acts on
 * the page. The steps share the ui state in g_settings, and every pen point is remapped before it
 * is used, so that positions from different steps can be compared.
 */
#include "settings_input.h"
#include "kinetic_scroll.h"
#include "keep_awake.h"
#include "page_drawing.h"
#include "press_release.h"
#include "settings_globals.h"
#include "settings_ids.h"
#include "settings_shell.h"
#include "page_operations.h"

#include "common/log.h"
#include "common/scale.h"
#include "kernel/thread.h"
#include "window/keyboard.h"
#include "window/window.h"

namespace {

constexpr LONG TAP_DISTANCE = 15;
constexpr UINT HIGHLIGHT_KEEP_MS = 1000;

bool ScrollsWithKeys(BYTE state) {
    return state == State_Menu || state == State_Settings;
}

} // namespace

void SettingsPenDown(LONG x, LONG y, WPARAM flags) {
    PageUiState& ui = g_settings.ui;
    RemapTouchPoint(x, y);
    ui.PenX = x;
    ui.PenY = y;
    if (DebugLog()) {
        // On the keypad every point is a digit of the password.
        if (ui.PageState == State_Password)
            WriteLog(u"x, y (pad)");
        else
            WriteLog(u"x=%d, y=%d, wParam=%d", (int)x, (int)y, (int)flags);
    }
    ui.HighlightedRow = NO_ROW;
    CheckPress(x, y);
}

void SettingsPenMove(LONG x, LONG y) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    RemapTouchPoint(x, y);
    ui.PenX = x;
    ui.PenY = y;
    TrackPenMove(y);
    if (ui.PageState == State_SleepTimer) {
        // The distance is the last point minus the new one, so a pen moving up scrolls forward:
        // from y 200 to y 180 gives 20.
        if (InsideWheelBand(y)) ScrollWheel(x, ui.LastPenY - y);
    } else {
        ScrollPage(ui.LastPenY - y);
    }
    // The two list pages follow the pen themselves; elsewhere the lit row goes dark once the pen
    // has strayed too far to count as a tap.
    if (ui.PageState == State_Language || ui.PageState == State_Exception)
        g.images.List.PenMove(x, y, ui.ScrollOffset);
    else if (!IsTap(x, y, TAP_DISTANCE))
        ui.HighlightedRow = NO_ROW;
    DrawSettingsFrame();
    // Stored last, since the scroll above still needs the old point; set earlier, the distance
    // would be 0.
    ui.LastPenY = y;
}

void SettingsPenUp(LONG x, LONG y) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    RemapTouchPoint(x, y);
    if (ui.PageState == State_Password) {
        CheckReleaseKeypad(x, y);
        return;
    }
    DecideGlide();
    const BYTE state = ui.PageState;
    if (state == State_Settings || state == State_SleepTimer || state == State_Theme) {
        // A held button that repeated in the last tick has already acted, so lifting the pen must
        // not count as one more press.
        if (!ui.LastTickRepeated) CheckReleasePage(x, y);
        // After a browse tap the row stays lit a moment while the browser comes up.
        if (ui.HighlightedRow != NO_ROW && g_store.BrowserLaunched)
            SetTimer(g_store.SettingsWindow, SettingsTimerHighlight, HIGHLIGHT_KEEP_MS, nullptr);
        else
            ui.HighlightedRow = NO_ROW;
        ClearSpecialPagePresses();
        if (ui.CurrentCategory < CATEGORY_COUNT)
            for (SettingsItem& item : g.table.items[ui.CurrentCategory])
                item.pressedPart = 0;
        // The release point replaces the press point here; SettingsTick reads its x to choose
        // which sleep timer wheel glides.
        ui.PenDownPoint[0] = x;
        ui.PenDownPoint[1] = y;
    } else {
        CheckRelease(x, y);
        ui.HighlightedRow = NO_ROW;
    }
    ui.Dragging = 0;
    ui.AddButtonPressed = 0;
    for (BYTE& b : ui.BottomButtonPressed)
        b = 0;
}

void SettingsKeyDown(WPARAM key) {
    PageUiState& ui = g_settings.ui;
    // The input method hides the real key behind this code, so it is switched off for this thread
    // and asked which key it took.
    if (key == VK_PROCESS_KEY) {
        ImmDisableIME(0);
        key = ImmGetVirtualKey(g_store.SettingsWindow);
    }
    UINT k = (UINT)key;
    RemapArrowKey(k);
    if (DebugLog()) {
        if (ui.PageState == State_Password)
            WriteLog(u"WM_KEYDOWN (pad)");
        else
            WriteLog(u"WM_KEYDOWN %0X", k);
    }
    if (k == VK_END_KEY || k == VK_TALK_KEY || k == VK_START_KEY) {
        ExitSettings();
        return;
    }
    // These two pages swallow the other keys whether or not they scroll, so nothing but the arrows
    // has an effect there.
    if (ScrollsWithKeys(ui.PageState) && !ui.Quitting) {
        if (k == VK_UP_KEY || k == VK_DOWN_KEY) ArrowScrollStart(k == VK_DOWN_KEY);
        return;
    }
    if (ui.PageState == State_Password) PressKeypadKey(k);
}

void SettingsKeyUp(WPARAM key) {
    PageUiState& ui = g_settings.ui;
    UINT k = (UINT)key;
    RemapArrowKey(k);
    if (ui.PageState == State_Password) {
        ReleaseKeypadKey(k);
        return;
    }
    // The release of any key ends a running arrow scroll, not just the release of the arrow that
    // started it.
    if (ui.ArrowKeyScroll) ArrowScrollEnd();
}
