// The four-digit password pad: its images and layout, the entry, the check with the
// wait after repeated wrong entries, and its painter.
#pragma once

#include "base/types.h"

struct LockGlobals;

constexpr int PAD_CODE_EMERGENCY = 10, PAD_CODE_CANCEL = 11, PAD_CODE_BACKSPACE = 13;
constexpr DWORD PAD_FREE_WRONG_ENTRIES = 4; // the fifth wrong entry in a row starts a wait
constexpr DWORD PAD_FIRST_WAIT_MS = 30000, PAD_LONGEST_WAIT_MS = 15 * 60 * 1000;

void BuildPasswordPad(LockGlobals& g);
void BuildPadKeyLabels(LockGlobals& g);
void RenderPadPrompt(LockGlobals& g, LPCWSTR text, LONG size_delta, LONG weight);
void ClearPadEntry(LockGlobals& g);
// The code of a grid cell (0 bottom left .. 11 top right); the bottom-right cell is
// Cancel while the entry is empty and backspace once a position is filled.
int PadKeyCode(const LockGlobals& g, int cell);
void PadKeyPress(LockGlobals& g, int code);
void CheckPassword(LockGlobals& g);
void ShakeWrongPassword(LockGlobals& g, LPCWSTR text);
// The wait after the wrong entries: the ms it lasts for that many wrong entries in a row
// (0 for none), and whether it still runs.
DWORD PadWaitMs(DWORD wrong_count);
bool IsPadWaiting(const LockGlobals& g);
// Once a clock tick while the pad shows: the seconds left in the prompt, or the prompt
// back when the wait is over.
void PadClockTick(LockGlobals& g);
// One frame of the pad or the dialer with the prompt and boxes moved by offset.
void DrawPasswordScreenAt(LockGlobals& g, LONG offset, BYTE alpha, BYTE wallpaper_alpha);
void DrawPasswordScreen(LockGlobals& g, BYTE alpha, BYTE wallpaper_alpha);
// The pad with its left edge at base_x, the prompt and boxes moved by offset.
void DrawPasswordPad(LockGlobals& g, LONG base_x, LONG offset, BYTE alpha, BYTE label_alpha);
void LeavePadScreen(LockGlobals& g, bool transition, bool wallpaper_fade);
void UnloadPasswordPad(LockGlobals& g);
void RestoreClockImages(LockGlobals& g);
bool IsLongPress(const LockGlobals& g);
bool IsPastTouchDelay(const LockGlobals& g, DWORD ms);
// A text with exactly one %d and no other %.
bool IsOneNumberFormat(LPCWSTR text);
// Leaving the pad while a call is on the dialer is refused: a dial request without its
// report yet counts as a call.
bool DialerCallInProgress(const LockGlobals& g);
