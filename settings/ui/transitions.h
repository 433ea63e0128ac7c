// Page transitions: one page slides sideways over or off another while it fades, five
// frames of at least 50 ms on the phone's clock with the tick timer off.
#pragma once

#include "base/types.h"

void SlideToLanguagePage();
void SlideToSettingsPage();
void SlideToMenu();
void SlideToThemePage();
void SlideToSleepTimerPage();
void SlideBackFromSleepTimer();
void SlideToKeypad();
void SlideBackFromKeypad();
void SlideToExceptionPage();
void SlideBackFromExceptions();
// The keypad's prompt strip slides out and comes back from the right with text.
void ShowKeypadMessage(LPCWSTR text);

constexpr int SLIDE_FRAMES = 5;
constexpr DWORD SLIDE_FRAME_MS = 50;

// The ten slides, in the order of the routines above.
enum SlideRoutine : BYTE {
    SlideLanguage,
    SlideSettings,
    SlideMenuBack,
    SlideTheme,
    SlideSleepTimer,
    SlideSleepTimerBack,
    SlideKeypad,
    SlideKeypadBack,
    SlideExceptions,
    SlideExceptionsBack,
    SLIDE_ROUTINES
};

// Where frame k (0 to 4) of a slide draws the moving page and the button bar.
struct SlideFrame {
    LONG x;
    BYTE alpha;
    LONG bar_x;
    BYTE bar_alpha;
};
SlideFrame SlideFrameAt(SlideRoutine routine, int k);
// Frame k into the back buffer, as the slide draws it before presenting it (the routine's
// own preparations, such as the menu's snapshot of the page it leaves, come first).
void DrawSlideFrame(SlideRoutine routine, int k);
