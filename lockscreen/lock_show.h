// Bringing the lock screen to the front and the moment of locking.
#pragma once

#include "base/types.h"

struct LockGlobals;

// Shows the lock screen, with the curtain transition when asked, and records the lock.
void FadeInStart(LockGlobals& g, bool transition);
void SetSlideForeground(LockGlobals& g);
// "LastLockTime": local seconds since 1601 as 8 little-endian bytes, 0 when unlocked.
void SaveLastLockTime(LONGLONG seconds);
LONGLONG LoadLastLockTime();
// The local time in seconds since 1 January 1601.
LONGLONG GetLocalSeconds();
