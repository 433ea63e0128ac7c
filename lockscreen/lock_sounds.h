// The lock and unlock sounds (or the vibration that stands for them).
#pragma once

struct LockGlobals;

void PlayLockSound(LockGlobals& g);
void PlayUnlockSound(LockGlobals& g);
