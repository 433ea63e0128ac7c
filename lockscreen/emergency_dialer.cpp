#include "emergency_dialer.h"

#include "lock_globals.h"

void DialerKeyPress(LockGlobals&, int) {}
bool DialerPenDown(LockGlobals&) {
    return false;
}
bool DialerPenUp(LockGlobals&) {
    return false;
}
void DialerHardwareKey(LockGlobals&, UINT) {}
void PadToDialer(LockGlobals&) {}
void DrawEmergencyDialer(LockGlobals&, LONG, LONG, BYTE) {}
