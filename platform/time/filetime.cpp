/*
 * Converts between SYSTEMTIME fields and FILETIME ticks through a day count and the milliseconds
 * within the day, and shifts ticks between UTC and local time. Input is checked before the output
 * is written, so a refused call leaves the output as it was and sets ERROR_INVALID_PARAMETER. Tick
 * values with the top bit set are refused.
 */
#include "time/time.h"

#include "base/errors.h"
#include "ipc/clock.h"
#include "time/calendar.h"

namespace {

constexpr uint64_t MAX_TICKS = 0x7FFFFFFFFFFFFFFFull;

BOOL Fail() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL Shift(const FILETIME* in, LPFILETIME out, int64_t offsetMs) {
    if (!in || !out) return Fail();
    int64_t ticks = int64_t(FileTimeTicks(*in));
    int64_t delta = offsetMs * int64_t(FILETIME_TICKS_PER_MS);
    // The limits are tested before the sum is made, so the addition cannot overflow and the result
    // stays within 0..MAX_TICKS. A set top bit shows up here as negative ticks.
    if (ticks < 0 || (delta < 0 && ticks < -delta) ||
        (delta > 0 && ticks > int64_t(MAX_TICKS) - delta))
        return Fail();
    *out = FileTimeFromTicks(uint64_t(ticks + delta));
    return TRUE;
}

} // namespace

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
    // wDayOfWeek is neither checked nor used.
    if (!st || !ft || !IsValidDate(*st) || !IsValidTimeOfDay(*st)) return Fail();
    uint64_t days = uint64_t(DaysFromCivil(st->wYear, st->wMonth, st->wDay));
    uint64_t ms =
        ((uint64_t(st->wHour) * 60 + st->wMinute) * 60 + st->wSecond) * 1000 + st->wMilliseconds;
    *ft = FileTimeFromTicks(days * FILETIME_TICKS_PER_DAY + ms * FILETIME_TICKS_PER_MS);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
    if (!ft || !st) return Fail();
    uint64_t ticks = FileTimeTicks(*ft);
    if (ticks > MAX_TICKS) return Fail();
    int64_t days = int64_t(ticks / FILETIME_TICKS_PER_DAY);
    // Ticks short of a whole millisecond are dropped here.
    uint64_t ms = (ticks % FILETIME_TICKS_PER_DAY) / FILETIME_TICKS_PER_MS;
    int y, m, d;
    CivilFromDays(days, &y, &m, &d);
    st->wYear = WORD(y);
    st->wMonth = WORD(m);
    st->wDay = WORD(d);
    st->wDayOfWeek = WORD(DayOfWeekFromDays(days));
    st->wHour = WORD(ms / 3600000);
    st->wMinute = WORD(ms / 60000 % 60);
    st->wSecond = WORD(ms / 1000 % 60);
    st->wMilliseconds = WORD(ms % 1000);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
    // The offset is the one the clock gives now, whatever date utc holds.
    return Shift(utc, local, ClockLocalOffsetMs());
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc) {
    return Shift(local, utc, -ClockLocalOffsetMs());
}
