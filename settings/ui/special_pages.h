// The three special pages of the settings program: the password keypad, the sleep timer
// with its two wheels and the Theme page with the overlay of a theme job. Each has a
// loader that flattens its static picture into SpecialPageImage and an unloader.
#pragma once

#include "base/types.h"
#include "common/image.h"

constexpr int KEYPAD_CELLS = 12;
constexpr int KEYPAD_DIGITS = 4;
constexpr int KEY_IMAGE_COUNT = 13;
constexpr BYTE KEY_CANCEL = 10;
constexpr BYTE KEY_BACK = 11;
constexpr BYTE KEY_MARK = 12;
// The value of each grid cell, bottom row first, left to right.
constexpr BYTE KeyOrder[KEYPAD_CELLS] = {10, 0, 11, 7, 8, 9, 4, 5, 6, 1, 2, 3};
// Wrong entries in a row before each further one makes the keypad wait.
constexpr int KEYPAD_FREE_TRIES = 4;
constexpr DWORD KEYPAD_FIRST_WAIT_MS = 30000;
constexpr DWORD KEYPAD_LONGEST_WAIT_MS = 15 * 60 * 1000;

struct KeypadPage {
    WCHAR KeypadDigits[KEYPAD_DIGITS]; // 0: an empty slot
    BYTE KeypadPressed[KEYPAD_CELLS];
    BYTE KeypadStage; // 0 turn the lock off, 1 a new password, 2 its second entry
    BYTE KeypadError;
    WCHAR FirstEntry[KEYPAD_DIGITS];
    BYTE KeypadSpacing;
    LONG KeypadBottomRowY;
    BYTE PromptFontHeight;
    // The hardware key held on the page: its repeats keep the press time.
    WPARAM HeldKey;
    // Wrong entries in a row in this run, and the wait they started (GetTickCount).
    int WrongEntries;
    BYTE Waiting;
    DWORD WaitStart, WaitLength;
    int ShownWaitSeconds;
    Image PasswordBoxImage, PasswordKeyImage, PasswordPromptImage, PromptBarImage;
    Image KeyImages[KEY_IMAGE_COUNT];
};

struct SleepTimerPage {
    int HourOffset, MinuteOffset, WheelStep;
    LONG DigitCellWidth, WheelTop, WheelBottom, WheelCoverY;
    LONG StartButtonX, StartButtonY, StartTextX, StartTextY;
    BYTE StartPressed;
    Image WheelDigitImages[10];
    Image HourLabelImage, HoursLabelImage, MinLabelImage, MinsLabelImage, StartTextImage;
    Image WheelCoverImage, SleepButtonImage;
};

struct ThemePage {
    LONG PanelX, PanelY, PanelButtonHalfWidth, CancelButtonX, CancelButtonY;
    LONG SaveThemeButtonX, SaveThemeButtonY, SaveThemeTextX, SaveThemeTextY;
    LONG LoadThemeButtonX, LoadThemeButtonY, LoadThemeTextX, LoadThemeTextY;
    LONG ProgressBarX, ProgressBarY;
    BYTE SaveThemePressed, LoadThemePressed, CancelPressed;
    BYTE ThemeOverlayAlpha; // 0..32
    Image ThemeButtonImage, SaveThemeTextImage, LoadThemeTextImage;
    Image ProgressOnImage, ProgressOffImage, PanelButtonImage, CancelTextImage;
    Image ThemeStatusImage, ThemeFileImage, ThemeMessageImage;
};

struct SpecialPages {
    KeypadPage keypad;
    SleepTimerPage sleep;
    ThemePage theme;
};

// Every image freed and every field as at start (the keypad's wrong-entry count too).
void ResetSpecialPages(SpecialPages& pages);

// Shared by the loaders: a picture of the gfx folder (empty when it cannot be loaded);
// SpecialPageImage made of stbg.png at the screen's size; the page image made exactly
// what the back buffer shows.
bool LoadPageGfx(Image& image, LPCWSTR name);
bool MakeSpecialPageBackground();
void FlattenSpecialPage();

// The keypad.
// The entry and the first entry of a new password overwritten with zeros.
void WipePasswordFields(KeypadPage& keypad);
int LoadKeypadGraphics();
void UnloadKeypadGraphics();
void ClearKeypadDigits();
void DrawKeypadPage(LONG x);
void KeypadPenDown(LONG x, LONG y);
void CheckReleaseKeypad(LONG x, LONG y);
void KeypadKey(BYTE value);
void ReleaseKeypadKey(WPARAM key);
// The cell under a point: the pen-down test (edges included) and the pen-up test
// (strictly inside); -1 outside the grid.
int KeypadCellAtDown(LONG x, LONG y);
int KeypadCellAtUp(LONG x, LONG y);
// One box's width, and the prompt re-rendered with text (the entry emptied).
LONG KeypadBoxWidth();
void ReplaceKeypadPrompt(LPCWSTR text);
// Timer 1031 on the keypad page: the wait's seconds left, or its end.
void RefreshKeypadWait();
// The seconds the keypad still waits (0: none).
int KeypadWaitSecondsLeft();

// The sleep timer.
int LoadSleepTimerGraphics();
void UnloadSleepTimerGraphics();
void DrawSleepTimerPage();
void DrawWheelColumn(LONG x, LONG y, int value, int count);
void ScrollWheel(LONG x, LONG dy);
void ClampWheel(LONG x, LONG dy);
void SnapHourWheel();
void SnapMinuteWheel();
// The snapping step for a wheel remainder r (d: the digit height): the dy ClampWheel gets.
LONG WheelSnapStep(LONG r, LONG d);
bool InsideWheelBand(LONG y);
void SleepTimerPenDown(LONG x, LONG y);
void SleepTimerPenUp(LONG x, LONG y);

// The Theme page and the overlay of a job.
int LoadThemePageGraphics();
void UnloadThemePageGraphics();
void DrawThemePage();
void DrawProgressOverlay();
void ThemePagePenDown(LONG x, LONG y);
void ThemePagePenUp(LONG x, LONG y);
// The pen-up clears the sleep-timer and Theme pages' pressed buttons.
void ClearSpecialPagePresses();
// The store's entries: one overlay line rendered (empty: reset), and a job's start.
void SetThemeText(int line, LPCWSTR text);
void StartThemeOverlay();
// The end of the program with the workers still there: each stopped and joined, and what
// a stopped job leaves put right.
void EndThemeJobs();
