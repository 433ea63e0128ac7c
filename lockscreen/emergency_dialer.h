// The emergency dialer opened from the password pad: a number of listed emergency
// numbers only, dialled and hung up through the service.
#pragma once

#include "base/types.h"

struct LockGlobals;

void DialerKeyPress(LockGlobals& g, int code);
// The dialer's own buttons under the pen; true when one took the press or release.
bool DialerPenDown(LockGlobals& g);
bool DialerPenUp(LockGlobals& g);
void DialerHardwareKey(LockGlobals& g, UINT key);
// From the pad to the dialer.
void PadToDialer(LockGlobals& g);
void DrawEmergencyDialer(LockGlobals& g, LONG base_x, LONG offset, BYTE alpha);
