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
