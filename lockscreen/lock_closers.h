// The closers that put the lock screen back after an overlay or a preview. Each does
// nothing off its own screen, so they can run together.
#pragma once

#include "base/types.h"

struct LockGlobals;

void BusySms2Normal(LockGlobals& g);
void Notify2Normal(LockGlobals& g);
void Msg2Normal(LockGlobals& g);
void Task2Normal(LockGlobals& g);
void MissedCall2Normal(LockGlobals& g);
void VolumeControl2Normal(LockGlobals& g);
void ShutDown2Normal(LockGlobals& g, bool no_animation);
// Every overlay and preview closes (before the display goes off, a caller screen, the
// back light going off).
void AllToNormal(LockGlobals& g);
// A preview closes at the unlock, keeping its SlideTarget.
void Preview2Normal(LockGlobals& g);
