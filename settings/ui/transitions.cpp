#include "transitions.h"
#include "page_drawing.h"
#include "settings_globals.h"
#include "settings_ids.h"
#include "status_bar.h"
#include "page_operations.h"

#include "common/image_load.h"
#include "kernel/thread.h"
#include "time/time.h"
#include "window/window.h"

namespace {

// Each frame lasts at least SLIDE_FRAME_MS of the phone's clock.
void HoldFrame(DWORD start) {
    DWORD used = GetTickCount() - start;
    if (used < SLIDE_FRAME_MS) Sleep(SLIDE_FRAME_MS - used);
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

// One way a slide moves: the page that stands still, the page that moves, and how.
struct Slide {
    void (*still)();
    void (*moving)(LONG x, BYTE alpha);
    bool returning; // the moving page comes in from the left, else leaves to the left
    BYTE first_alpha;
    int alpha_step;
    bool bar_moves;
};

const Slide kSlides[SLIDE_ROUTINES] = {
    {CurrentPageAtTop, MenuAtSavedScroll, false, 30, -6, false},  // to the Language page
    {SettingsPageAtTop, MenuAtSavedScroll, false, 30, -6, false}, // to a settings page
    {Snapshot, DrawMenu, true, 2, 6, false},                      // back to the menu
    {DrawThemePage, DrawMenu, false, 30, -6, false},              // to the Theme page
    {DrawSleepTimerPage, DrawSettingsPage, false, 32, -4, false}, // to the sleep timer
    {DrawSleepTimerPage, DrawSettingsPage, true, 0, 6, false},    // back from it
    {KeypadStill, DrawSettingsPage, false, 32, -4, true},         // to the keypad
    {KeypadStill, DrawSettingsPage, true, 0, 6, true},            // back from it
    {ExceptionPageAtTop, DrawSettingsPage, false, 32, -4, false}, // to the Exceptions page
    {DrawExceptionPage, DrawSettingsPage, true, 0, 6, false},     // back from it
};

// No tick comes between the frames: no repeat, glide or regular frame interleaves.
void RunSlide(SlideRoutine routine) {
    SettingsGlobals& g = g_settings;
    KillTimer(g_store.SettingsWindow, SettingsTimerTick);
    BeginFrame(g.display);
    for (int k = 0; k < SLIDE_FRAMES; k++) {
        const DWORD start = GetTickCount();
        DrawSlideFrame(routine, k);
        EndFrame(g.display);
        PresentFrame(g.display);
        HoldFrame(start);
    }
    StartTickTimer();
}

} // namespace

SlideFrame SlideFrameAt(SlideRoutine routine, int k) {
    const Slide& s = kSlides[routine];
    const LONG step = g_settings.ui.ScreenWidth / 5;
    SlideFrame f;
    f.x = s.returning ? -g_settings.ui.ScreenWidth + k * step : -k * step;
    f.alpha = (BYTE)(s.first_alpha + s.alpha_step * k);
    f.bar_x = s.bar_moves ? f.x : 0;
    f.bar_alpha = s.bar_moves ? f.alpha : AlphaOpaque;
    return f;
}

void DrawSlideFrame(SlideRoutine routine, int k) {
    const Slide& s = kSlides[routine];
    const SlideFrame f = SlideFrameAt(routine, k);
    s.still();
    s.moving(f.x, f.alpha);
    DrawButtonBar(f.bar_x, f.bar_alpha);
    AnimateScroll();
    DrawSettingsStatusBar();
}

void SlideToLanguagePage() {
    LeaveMenu();
    RunSlide(SlideLanguage);
    g_settings.ui.ScrollOffset = 0;
}

void SlideToSettingsPage() {
    LeaveMenu();
    RunSlide(SlideSettings);
    g_settings.ui.ScrollOffset = 0;
}

void SlideToThemePage() {
    LeaveMenu();
    g_settings.ui.ScrollOffset = g_settings.ui.SavedMenuScroll;
    RunSlide(SlideTheme);
}

void SlideToMenu() {
    SettingsGlobals& g = g_settings;
    LeaveMenu();
    // The page being left, as it was last shown.
    LoadImageFile(g.images.ScratchImage, g.display, nullptr, FitNone, 0, 0, FALSE);
    g.ui.ScrollOffset = g.ui.SavedMenuScroll;
    RunSlide(SlideMenuBack);
}

void SlideToSleepTimerPage() {
    RunSlide(SlideSleepTimer);
}

void SlideBackFromSleepTimer() {
    RunSlide(SlideSleepTimerBack);
}

void SlideToKeypad() {
    RunSlide(SlideKeypad);
}

void SlideBackFromKeypad() {
    RunSlide(SlideKeypadBack);
}

void SlideToExceptionPage() {
    RunSlide(SlideExceptions);
}

void SlideBackFromExceptions() {
    RunSlide(SlideExceptionsBack);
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
