/*
 * Turns the clock's Unix milliseconds into SYSTEMTIME by way of FILETIME ticks; local time is UTC
 * plus the clock's offset.
 */
#include "time/time.h"

#include "ipc/clock.h"
#include "time/calendar.h"

namespace {

void FromUnixMs(int64_t ms, LPSYSTEMTIME st) {
    if (!st) return;
    int64_t ticks = ms * int64_t(FILETIME_TICKS_PER_MS) + int64_t(FILETIME_UNIX_EPOCH);
    // Times before 1601 become 1601-01-01.
    FILETIME ft = FileTimeFromTicks(uint64_t(ticks < 0 ? 0 : ticks));
    FileTimeToSystemTime(&ft, st);
}

} // namespace

DWORD GetTickCount() {
    // The cast keeps the low 32 bits, so the count wraps about every 49.7 days.
    return DWORD(ClockTickMs());
}

void GetSystemTime(LPSYSTEMTIME st) {
    FromUnixMs(ClockUtcMs(), st);
}

void GetLocalTime(LPSYSTEMTIME st) {
    FromUnixMs(ClockUtcMs() + ClockLocalOffsetMs(), st);
}
