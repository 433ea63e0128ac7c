// Keys, pen and kinetic scrolling of the browser's window, and the scroll of the lists.
#pragma once

#include "base/types.h"

constexpr UINT VK_RETURN_KEY = 0x0D;
constexpr UINT VK_LEFT_KEY = 0x25;
constexpr UINT VK_UP_KEY = 0x26;
constexpr UINT VK_RIGHT_KEY = 0x27;
constexpr UINT VK_DOWN_KEY = 0x28;
constexpr UINT VK_PROCESS_KEY = 0xE5; // a key the input method took first

constexpr double FLING_SPEED = 60.0; // pixels per second
constexpr LONG FLING_LATEST_MS = 150;
constexpr double KINETIC_DECAY = 0.85;
constexpr DWORD DOUBLE_TAP_MS = 300;
constexpr DWORD KEY_HOLD_MS = 500;

// Whether a key closes the browser in every view.
bool IsCloseKey(UINT key);
void BrowserKeyDown(UINT key);
void BrowserKeyUp(UINT key);
void BrowserPenDown(LONG x, LONG y);
void BrowserPenMove(LONG x, LONG y);
void BrowserPenUp(LONG x, LONG y);
// One kinetic step after a frame.
void BrowserKineticStep();
// The fling test of one axis at a release; spring_back for the lists and the grid.
void FlingTest(double speed, double prev_speed, double& dist, DWORD& time, bool spring_back);
void ScrollListBy(LONG delta);
