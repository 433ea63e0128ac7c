// Steps of the settings program that later work fills: layout and drawing, input, the
// special pages and the theme jobs. Each does nothing yet (a page build succeeds) and
// counts its calls by name, so the routing tests see what was reached.
#pragma once

#include "base/types.h"

#include <map>
#include <string>

// Calls of the empty steps since the last clear, by name.
std::map<std::string, int>& LaterCalls();
int LaterCallCount(const char* name);
void ClearLaterCalls();

// The keypad page's loading and input.
int LoadKeypadGraphics();
void KeypadPenDown(LONG x, LONG y);
void CheckReleaseKeypad(LONG x, LONG y);
void ReleaseKeypadKey(WPARAM key);
// The width of one entry box (pwbox.png); the prompt strip's new text with the entered
// digits cleared.
LONG KeypadBoxWidth();
void ReplaceKeypadPrompt(LPCWSTR text);

// The sleep-timer page's loading, input and wheels.
int LoadSleepTimerGraphics();
void SleepTimerPenDown(LONG x, LONG y);
void SleepTimerPenUp(LONG x, LONG y);
// True while y lies strictly inside the wheels' vertical band.
bool InsideWheelBand(LONG y);
void ScrollWheel(LONG x, LONG dy);
void SnapHourWheel();
void SnapMinuteWheel();

// The Theme page's input.
void ThemePagePenDown(LONG x, LONG y);
void ThemePagePenUp(LONG x, LONG y);
void UnloadThemePageGraphics();
// The pen-up clears the sleep-timer and Theme pages' pressed buttons.
void ClearSpecialPagePresses();

// The special pages.
void DrawKeypadPage(LONG x);
void DrawSleepTimerPage();
void DrawThemePage();
void DrawProgressOverlay();
void UnloadKeypadGraphics();
void UnloadSleepTimerGraphics();
int LoadThemePageGraphics();

// Theme packages and the list pages' store halves.
#include "exception_list.h"
#include "language_pack.h"
#include "theme_package.h"
#include "theme_swap.h"

// The language and exception lists (language_page.cpp, exception_page.cpp).
int BuildLanguageList();
struct PageUiState;
// A list page's scroll limits: rows (plus one) of row_height; below the button bar the
// list does not scroll, else up to a quarter screen past its end.
void SetListScrollLimits(PageUiState& ui, LONG rows, LONG row_height, bool reset_offset);
int BuildExceptionList();
// The selected row's language / program, after the question was confirmed.
void ChangeLanguage();
void DeleteException();
