/*
 * Turns pen positions and hardware keys into key codes and hands them to the password pad or the
 * emergency dialer, whichever ScreenState selects. On the dialer, its own pen handlers are asked
 * first, and the grid is tried only when they decline. Pen down marks one cell in PadKeyPressed,
 * and pen up sends a code only if it lands on that marked cell. Released hardware keys skip the
 * grid and are mapped straight to codes.
 */
#include "pad_input.h"

#include "common/log.h"
#include "emergency_dialer.h"
#include "lock_globals.h"
#include "lock_input.h"
#include "lock_timers.h"
#include "password_pad.h"
#include "time/time.h"
#include "window/keyboard.h"

#include <cstring>

namespace {

constexpr UINT VK_SEND = 0x72, VK_END = 0x73;

bool OnDialer(const LockGlobals& g) {
    return g.modes.ScreenState == ScreenEmergencyDialer;
}

// A code of the grid or the keys to the pad or the dialer.
void PassCode(LockGlobals& g, int code) {
    if (OnDialer(g))
        DialerKeyPress(g, code);
    else
        PadKeyPress(g, code);
}

} // namespace

int PadCellAt(const LockGlobals& g, LONG x, LONG y) {
    const Image& key = g.gfx.PadKeyImage;
    LONG kw = key.width, kh = key.height;
    if (kw <= 0 || kh <= 0) return -1;
    LONG left = (g.ScreenWidth - 3 * kw) / 2, top = g.layout.PadY - 3 * kh;
    // Tested before the division, which rounds toward zero and would count a pen just left of the
    // grid as column 0.
    if (!InRect(x, y, left, top, 3 * kw, 4 * kh)) return -1;
    int column = (int)((x - left) / kw), row = (int)((y - top) / kh);
    // Rows are counted from the top but cells from the bottom. With keys 60 by 40, left 30 and top
    // 160, a pen at (100, 250) is in column 1, row 2, so cell 9 + 1 - 6 = 4.
    return 9 + column - 3 * row;
}

void PadPenDown(LockGlobals& g) {
    LockModes& m = g.modes;
    if (OnDialer(g) && DialerPenDown(g)) return;
    int cell = PadCellAt(g, g.content.PenX, g.content.PenY);
    if (cell < 0) return;
    memset(m.PadKeyPressed, 0, sizeof m.PadKeyPressed);
    m.PadKeyPressed[cell] = 1;
    PressFeedback(g);
    g.content.TouchDownTick = GetTickCount();
    RequestScreenTimer(g, 0);
}

void PadPenUp(LockGlobals& g) {
    LockModes& m = g.modes;
    if (OnDialer(g) && DialerPenUp(g)) return;
    int cell = PadCellAt(g, g.content.PenX, g.content.PenY);
    // Sliding off the pressed key before lifting the pen cancels it.
    if (cell >= 0 && m.PadKeyPressed[cell]) {
        memset(m.PadKeyPressed, 0, sizeof m.PadKeyPressed);
        int code = PadKeyCode(g, cell);
        // Which cell went to the pad would tell the digit: the pad's line says nothing.
        if (OnDialer(g))
            WriteLog(u"PW Released %d(%d, %d)", cell, code, 1);
        else
            WriteLog(u"PW Released");
        PassCode(g, code);
    }
    memset(m.PadKeyPressed, 0, sizeof m.PadKeyPressed);
    RequestScreenTimer(g, 0);
    SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
}

void PadHardwareKey(LockGlobals& g, UINT key) {
    if (OnDialer(g)) {
        DialerHardwareKey(g, key);
        return;
    }
    // End acts as the bottom right cell, whose code is looked up, while Send passes a fixed code.
    if (key == VK_END)
        PadKeyPress(g, PadKeyCode(g, 2));
    else if (key == VK_SEND)
        PadKeyPress(g, 10);
}

int PadCodeOfKey(UINT key) {
    if (key == 0x03 || key == 0x08 || key == 0x0C) return 11;
    // The digit row and the number pad give the same codes: 0x35 and 0x65 both become 5. As 0 is a
    // real code, callers test for a negative result.
    if (key >= 0x30 && key <= 0x39) return (int)key - 0x30;
    if (key >= 0x60 && key <= 0x69) return (int)key - 0x60;
    if (key == 0x77 || key == 0x78) return (int)key;
    return -1;
}

void PadKeyRelease(LockGlobals& g, UINT key) {
    if (OnDialer(g)) {
        WriteLog(u"CheckReleasedButton S=%d K=%d", g.modes.ScreenState, (int)key);
    } else {
        WriteLog(u"CheckReleasedButton S=%d", g.modes.ScreenState);
    }
    int code = PadCodeOfKey(key);
    if (code < 0) return;
    if (OnDialer(g))
        WriteLog(u"PW Released Key %0X", key);
    else
        WriteLog(u"PW Released Key");
    PassCode(g, code);
}
