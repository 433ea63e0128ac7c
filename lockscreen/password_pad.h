// The four-digit password pad: its images and layout, the entry, the check with the
// wait after repeated wrong entries, and its painter.
#pragma once

#include "base/types.h"

struct LockGlobals;

void BuildPasswordPad(LockGlobals& g);
void BuildPadKeyLabels(LockGlobals& g);
// The pad with its left edge at base_x, the prompt and boxes moved by offset.
void DrawPasswordPad(LockGlobals& g, LONG base_x, LONG offset, BYTE alpha, BYTE label_alpha);
// The code of a grid cell; the bottom-right cell is Cancel while the entry is empty and
// backspace once a position is filled.
int PadKeyCode(const LockGlobals& g, int cell);
void PadKeyPress(LockGlobals& g, int code);
