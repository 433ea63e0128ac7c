// Requests of the screen and input area (range OP_RANGE_SCREEN).
#pragma once

#include "ipc/ops.h"

#include <cstdint>

enum : uint32_t {
    OP_SCREEN_ROTATE = OP_RANGE_SCREEN + 0, // ScrPair (orientation) -> nothing
    OP_SCREEN_TOUCH = OP_RANGE_SCREEN + 1,  // ScrTouch -> ScrPair (hwnd)
    OP_SCREEN_DRAG = OP_RANGE_SCREEN + 2,   // ScrDrag -> ScrPair (hwnd), when done
    OP_SCREEN_KEY =
        OP_RANGE_SCREEN + 3, // KeyWireEvent (window/keyboard_ops.h) -> ScrPair (route, hwnd)
    OP_SCREEN_CAPTURE_KEYS = OP_RANGE_SCREEN + 4, // ScrPair (KeyCapture, on) -> nothing
    OP_SCREEN_INPUT_STATE = OP_RANGE_SCREEN + 5,  // -> ScrInputState
};

enum TouchAction : uint32_t { TOUCH_DOWN = 0, TOUCH_MOVE = 1, TOUCH_UP = 2 };
// KEY_SWALLOWED: a low-level keyboard hook kept it (the reply's second number is its
// program's id).
enum KeyRoute : uint32_t {
    KEY_DROPPED = 0,
    KEY_TO_WINDOW = 1,
    KEY_TO_SHELL = 2,
    KEY_SWALLOWED = 3
};
enum KeyCapture : uint32_t { CAPTURE_ALLKEYS = 0, CAPTURE_GX = 1 };

// Up to two numbers; the requests that carry one leave b out of the message.
struct ScrPair {
    uint32_t a = 0, b = 0;
};

inline void ScrPutPair(WireWriter& w, const ScrPair& p, bool both = true) {
    WirePutU32(w, p.a);
    if (both) WirePutU32(w, p.b);
}

inline ScrPair ScrGetPair(WireReader& r, bool both = true) {
    ScrPair p;
    p.a = WireGetU32(r);
    if (both) p.b = WireGetU32(r);
    return p;
}

struct ScrTouch {
    uint32_t action = TOUCH_DOWN; // TouchAction
    int32_t x = 0, y = 0;         // user-view coordinates
};

inline void ScrPutTouch(WireWriter& w, const ScrTouch& t) {
    WirePutU32(w, t.action);
    WirePutI32(w, t.x);
    WirePutI32(w, t.y);
}

inline ScrTouch ScrGetTouch(WireReader& r) {
    ScrTouch t;
    t.action = WireGetU32(r);
    t.x = WireGetI32(r);
    t.y = WireGetI32(r);
    return t;
}

struct ScrDrag {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t ms = 0;
};

inline void ScrPutDrag(WireWriter& w, const ScrDrag& d) {
    WirePutI32(w, d.x1);
    WirePutI32(w, d.y1);
    WirePutI32(w, d.x2);
    WirePutI32(w, d.y2);
    WirePutU32(w, d.ms);
}

inline ScrDrag ScrGetDrag(WireReader& r) {
    ScrDrag d;
    d.x1 = WireGetI32(r);
    d.y1 = WireGetI32(r);
    d.x2 = WireGetI32(r);
    d.y2 = WireGetI32(r);
    d.ms = WireGetU32(r);
    return d;
}

struct ScrInputState {
    uint32_t capture_pid = 0; // the program that holds the keys (0: the shell has them)
    uint32_t shell_keys = 0;  // key presses the shell received
    uint32_t last_shell_key = 0;
    uint32_t touch_window = 0; // the window a pen press went to last
};

inline void ScrPutInputState(WireWriter& w, const ScrInputState& s) {
    WirePutU32(w, s.capture_pid);
    WirePutU32(w, s.shell_keys);
    WirePutU32(w, s.last_shell_key);
    WirePutU32(w, s.touch_window);
}

inline ScrInputState ScrGetInputState(WireReader& r) {
    ScrInputState s;
    s.capture_pid = WireGetU32(r);
    s.shell_keys = WireGetU32(r);
    s.last_shell_key = WireGetU32(r);
    s.touch_window = WireGetU32(r);
    return s;
}
