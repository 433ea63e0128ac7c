// The phone's one clock, read from the page the device shares with every program.
// Without a device (pure unit tests) the clock is a real-time clock local to the process.
#pragma once

#include <cstdint>

// Milliseconds since the phone booted (what GetTickCount returns, before wrapping).
uint64_t ClockTickMs();
// UTC now, in milliseconds since 1970-01-01, as the phone sees it.
int64_t ClockUtcMs();
// Local time minus UTC, in milliseconds.
int64_t ClockLocalOffsetMs();
// True while the clock is frozen (tests step it by hand).
bool ClockFrozen();
