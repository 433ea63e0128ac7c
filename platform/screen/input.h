// The phone's hardware keys: a program takes every key (the soft keys, Talk and End
// included) with AllKeys(TRUE) and gives them back to the shell with AllKeys(FALSE).
#pragma once

#include "base/types.h"

BOOL AllKeys(BOOL all);

// ---- For tests and the control tool: driving the screen from outside. ----
struct ScreenInputState {
    uint32_t capture_pid; // the program that holds the keys (0: the shell has them)
    uint32_t shell_keys;  // key presses the shell received
    uint32_t last_shell_key;
    uint32_t touch_window; // the window a pen press went to last
};
bool ScreenGetInputState(ScreenInputState* state);
// Turns the screen (0, 1, 2 or 4) as the harness does: the metrics change, the memory
// does not, DirectDraw surfaces are lost, full-screen windows are resized.
bool ScreenRotate(uint32_t orientation);
// A pen action at user-view coordinates; the window it went to, 0 when none.
uint32_t ScreenTouch(uint32_t action, int x, int y);
// A drag from (x1, y1) to (x2, y2) over ms phone milliseconds; returns once released.
uint32_t ScreenDrag(int x1, int y1, int x2, int y2, uint32_t ms);
// A hardware key; where it went (KeyRoute).
uint32_t ScreenKey(uint32_t vk, bool down);
