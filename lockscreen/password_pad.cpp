#include "password_pad.h"

#include "lock_globals.h"

void BuildPasswordPad(LockGlobals&) {}
void BuildPadKeyLabels(LockGlobals&) {}
void DrawPasswordPad(LockGlobals&, LONG, LONG, BYTE, BYTE) {}
int PadKeyCode(const LockGlobals&, int) {
    return -1;
}
void PadKeyPress(LockGlobals&, int) {}
