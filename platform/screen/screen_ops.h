// Requests of the screen and input area (range OP_RANGE_SCREEN).
#pragma once

#include "ipc/ops.h"

enum : uint32_t {
    OP_SCREEN_ROTATE = OP_RANGE_SCREEN + 0, // u32 orientation -> nothing
    OP_SCREEN_TOUCH = OP_RANGE_SCREEN + 1,  // u32 action (TouchAction), i32 x, i32 y -> u32 hwnd
    OP_SCREEN_DRAG = OP_RANGE_SCREEN + 2,   // i32 x1, y1, x2, y2, u32 ms -> u32 hwnd, when done
    OP_SCREEN_KEY = OP_RANGE_SCREEN + 3,    // KeyWireEvent -> u32 route (KeyRoute), u32 hwnd
    OP_SCREEN_CAPTURE_KEYS = OP_RANGE_SCREEN + 4, // u32 how (KeyCapture), u32 on -> nothing
    OP_SCREEN_INPUT_STATE = OP_RANGE_SCREEN + 5,  // -> ScreenInputState fields in order
};

enum TouchAction : uint32_t { TOUCH_DOWN = 0, TOUCH_MOVE = 1, TOUCH_UP = 2 };
enum KeyRoute : uint32_t { KEY_DROPPED = 0, KEY_TO_WINDOW = 1, KEY_TO_SHELL = 2 };
enum KeyCapture : uint32_t { CAPTURE_ALLKEYS = 0, CAPTURE_GX = 1 };
