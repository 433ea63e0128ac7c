// The lock screen's operations built in their own files, gathered for the window
// procedure, the timers and start-up, and the counters of the placeholders they replaced.
#pragma once

#include "weather.h"

#include "base/types.h"
#include "call_screens.h" // the filled ones, for the callers of this header
#include "lock_content.h" // the filled ones, for the callers of this header
#include "appointments.h"
#include "detail_panels.h"
#include "music_controls.h"
#include "unlock_launchers.h"

struct LockGlobals;

// Calls of the placeholder of that name since the last reset; -1 for a name that is not
// a placeholder (any more).
int LaterCalls(const char* name);
void ResetLaterCalls();

// ---- Weather: weather.h ----
