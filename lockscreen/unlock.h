// The unlock decision with its password rule, the unlock itself and what each target
// opens.
#pragma once

#include "base/types.h"

struct LockGlobals;

// Whether an unlock must ask for the password: a lock time of 0, a clock that went back
// past the lock time, or more than time seconds since it.
bool IsPasswordDue(BYTE password_lock, LONGLONG password_time, LONGLONG last, LONGLONG now);
// A slide reached an unlocking end, the service asked (forced: plainly, no target), or a
// right password was entered.
void SlideUnlockDone(LockGlobals& g, bool forced);
int Unlock(LockGlobals& g, bool sound, bool forced);
// "UnlockRunEXE" started when it names an existing file.
bool RunUnlockProgram(LockGlobals& g);
