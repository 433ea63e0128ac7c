#include "transitions.h"
#include "page_drawing.h"
#include "settings_globals.h"
#include "settings_ids.h"
#include "status_bar.h"
#include "ui_later.h"

#include "common/image_load.h"
#include "kernel/thread.h"
#include "time/time.h"
#include "window/window.h"

namespace {

// One way a slide moves: the page that stands still, the page that moves, and how.
struct Slide {
    void (*still)();
    void (*moving)(LONG x, BYTE alpha);
    bool returning; // the moving page comes in from the left, else leaves to the left
    BYTE first_alpha;
    int alpha_step;
    bool bar_moves;
};

// Each frame lasts at least SLIDE_FRAME_MS of the phone's clock.
void HoldFrame(DWORD start) {
    DWORD used = GetTickCount() - start;
    if (used < SLIDE_FRAME_MS) Sleep(SLIDE_FRAME_MS - used);
}

void RunSlide(const Slide& s) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    KillTimer(g_store.SettingsWindow, SettingsTimerTick);
    const LONG step = ui.ScreenWidth / 5;
    BeginFrame(g.display);
    for (int k = 0; k < SLIDE_FRAMES; k++) {
        const DWORD start = GetTickCount();
        const LONG x = s.returning ? -ui.ScreenWidth + k * step : -k * step;
        const BYTE alpha = (BYTE)(s.first_alpha + s.alpha_step * k);
        s.still();
        s.moving(x, alpha);
        if (s.bar_moves)
            DrawButtonBar(x, alpha);
        else
            DrawButtonBar(0, AlphaOpaque);
        AnimateScroll();
        DrawSettingsStatusBar();
        EndFrame(g.display);
        PresentFrame(g.display);
        HoldFrame(start);
    }
    StartTickTimer();
}

// The menu as it stood when a page was opened from it.
void MenuAtSavedScroll(LONG x, BYTE alpha) {
    PageUiState& ui = g_settings.ui;
    const LONG offset = ui.ScrollOffset;
    ui.ScrollOffset = ui.SavedMenuScroll;
    DrawMenu(x, alpha);
    ui.ScrollOffset = offset;
}

void CurrentPageAtTop() {
    PageUiState& ui = g_settings.ui;
    const LONG offset = ui.ScrollOffset;
    ui.ScrollOffset = 0;
    DrawCurrentPage(0, AlphaOpaque);
    ui.ScrollOffset = offset;
}

void SettingsPageAtTop() {
    PageUiState& ui = g_settings.ui;
    const LONG offset = ui.ScrollOffset;
    ui.ScrollOffset = 0;
    DrawSettingsPage(0, AlphaOpaque);
    ui.ScrollOffset = offset;
}

void ExceptionPageAtTop() {
    PageUiState& ui = g_settings.ui;
    const LONG offset = ui.ScrollOffset;
    ui.ScrollOffset = 0;
    DrawExceptionPage();
    ui.ScrollOffset = offset;
}

void KeypadStill() {
    DrawKeypadPage(0);
}

void Snapshot() {
    SettingsGlobals& g = g_settings;
    CopyImageToBackBuffer(g.images.ScratchImage, g.display, AlphaOpaque);
}

void LeaveMenu() {
    PageUiState& ui = g_settings.ui;
    ui.ScrollBarAlpha = 0;
    ui.Dragging = 0;
}

} // namespace

void SlideToLanguagePage() {
    LeaveMenu();
    RunSlide({CurrentPageAtTop, MenuAtSavedScroll, false, 30, -6, false});
    g_settings.ui.ScrollOffset = 0;
}

void SlideToSettingsPage() {
    LeaveMenu();
    RunSlide({SettingsPageAtTop, MenuAtSavedScroll, false, 30, -6, false});
    g_settings.ui.ScrollOffset = 0;
}

void SlideToThemePage() {
    LeaveMenu();
    g_settings.ui.ScrollOffset = g_settings.ui.SavedMenuScroll;
    RunSlide({DrawThemePage, DrawMenu, false, 30, -6, false});
}

void SlideToMenu() {
    SettingsGlobals& g = g_settings;
    LeaveMenu();
    // The page being left, as it was last shown.
    LoadImageFile(g.images.ScratchImage, g.display, nullptr, FitNone, 0, 0, FALSE);
    g.ui.ScrollOffset = g.ui.SavedMenuScroll;
    RunSlide({Snapshot, DrawMenu, true, 2, 6, false});
}

void SlideToSleepTimerPage() {
    RunSlide({DrawSleepTimerPage, DrawSettingsPage, false, 32, -4, false});
}

void SlideBackFromSleepTimer() {
    RunSlide({DrawSleepTimerPage, DrawSettingsPage, true, 0, 6, false});
}

void SlideToKeypad() {
    RunSlide({KeypadStill, DrawSettingsPage, false, 32, -4, true});
}

void SlideBackFromKeypad() {
    RunSlide({KeypadStill, DrawSettingsPage, true, 0, 6, true});
}

void SlideToExceptionPage() {
    RunSlide({ExceptionPageAtTop, DrawSettingsPage, false, 32, -4, false});
}

void SlideBackFromExceptions() {
    RunSlide({DrawExceptionPage, DrawSettingsPage, true, 0, 6, false});
}

void ShowKeypadMessage(LPCWSTR text) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    KillTimer(g_store.SettingsWindow, SettingsTimerTick);
    const LONG gap = (ui.ScreenWidth - 4 * KeypadBoxWidth()) / 7;
    const LONG step = (ui.ScreenWidth - 2 * gap) / 5;
    LONG x = 0;
    BeginFrame(g.display);
    auto frames = [&] {
        for (int k = 0; k < SLIDE_FRAMES; k++) {
            const DWORD start = GetTickCount();
            DrawKeypadPage(x);
            DrawSettingsStatusBar();
            EndFrame(g.display);
            PresentFrame(g.display);
            HoldFrame(start);
            x -= step;
        }
    };
    frames();
    x = ui.ScreenWidth - 2 * gap;
    ReplaceKeypadPrompt(text);
    frames();
    StartTickTimer();
}
