/*
 * Checks the SYSTEMTIME and FILETIME conversions against fixed tick counts, at the top of the
 * range, day by day over 800 years and with refused input, then compares local time and the tick
 * count with the clock. Make builds its inputs with a fixed weekday and SameFields leaves the
 * weekday out, so tests that care compare wDayOfWeek separately. The local-time tests read the
 * offset from the clock itself and need no particular time zone.
 */
#include "time/time.h"

#include "base/errors.h"
#include "ipc/clock.h"
#include "time/calendar.h"

#include <gtest/gtest.h>

namespace {

SYSTEMTIME Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = WORD(y), st.wMonth = WORD(mo), st.wDay = WORD(d);
    st.wHour = WORD(h), st.wMinute = WORD(mi), st.wSecond = WORD(s), st.wMilliseconds = WORD(ms);
    st.wDayOfWeek = 3; // deliberately wrong: must be ignored and recomputed
    return st;
}

// wDayOfWeek is left out because Make sets it to 3, whereas FileTimeToSystemTime fills in the real
// one.
bool SameFields(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

TEST(FileTime, KnownInstants) {
    struct {
        SYSTEMTIME st;
        uint64_t ticks;
        WORD dayOfWeek;
    } cases[] = {
        {Make(1601, 1, 1), 0, 1},
        {Make(1601, 12, 31, 23, 59, 59, 999), 315359999990000ull, 1},
        {Make(1900, 3, 1), 94405824000000000ull, 4}, // 1900 has no 29 February
        {Make(1970, 1, 1), 116444736000000000ull, 4},
        {Make(2000, 1, 1), 125911584000000000ull, 6},
        {Make(2000, 2, 29, 12, 34, 56, 789), 125963012967890000ull, 2},
        {Make(2038, 1, 19, 3, 14, 8), 137919572480000000ull, 2}, // past 32-bit Unix time
        {Make(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ull, 5},
    };
    // Comparing with written-out ticks also finds a mistake that both directions share. For the
    // end of 1601, 365 days of 864000000000 ticks less one millisecond of 10000 give
    // 315359999990000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.st.wYear);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(FileTimeTicks(ft), c.ticks);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_TRUE(SameFields(back, c.st));
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
    }
}

TEST(FileTime, LargestValue) {
    FILETIME ft = FileTimeFromTicks(0x7FFFFFFFFFFFFFFFull);
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    // The tick count ends in 4775807, which is 0.4775807 s, read as 477 ms with 5807 ticks
    // dropped. The year is past 30827, so this date can be read but not converted back.
    EXPECT_TRUE(SameFields(st, Make(30828, 9, 14, 2, 48, 5, 477)));

    // One tick more sets the top bit, which is refused.
    ft = FileTimeFromTicks(0x8000000000000000ull);
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    SYSTEMTIME last = Make(30827, 12, 31, 23, 59, 59, 999);
    ASSERT_TRUE(SystemTimeToFileTime(&last, &ft));
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_TRUE(SameFields(st, last));
}

// Walking day by day, each date is one day of ticks after the one before and one weekday
// later, and comes back unchanged; this covers every month end and leap rule in range.
TEST(FileTime, EveryDayRoundTrips) {
    FILETIME prev;
    // A time away from midnight shows that the time of day survives each conversion too.
    SYSTEMTIME first = Make(1601, 1, 1, 13, 7, 9, 250);
    ASSERT_TRUE(SystemTimeToFileTime(&first, &prev));
    int lastDow = 1;
    int days = 0;
    for (int y = 1601; y <= 2400; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                // Already converted above as the starting point for prev.
                if (y == 1601 && m == 1 && d == 1) continue;
                SYSTEMTIME st = Make(y, m, d, 13, 7, 9, 250), back;
                FILETIME ft;
                ASSERT_TRUE(SystemTimeToFileTime(&st, &ft)) << y << "-" << m << "-" << d;
                // A failure stops the walk at the first bad day, before prev and lastDow move on.
                ASSERT_EQ(FileTimeTicks(ft) - FileTimeTicks(prev), FILETIME_TICKS_PER_DAY);
                ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
                ASSERT_TRUE(SameFields(back, st)) << y << "-" << m << "-" << d;
                ASSERT_EQ(back.wDayOfWeek, (lastDow + 1) % 7);
                lastDow = back.wDayOfWeek;
                prev = ft;
                ++days;
            }
        }
    }
    // 1601 to 2400 has 200 years divisible by 4, less 8 century years, plus 2000 and 2400 again:
    // 194, so 800 * 365 + 194 = 292194. The first day is skipped in the loop.
    EXPECT_EQ(days, 292194 - 1); // 800 years, 194 of them leap
}

TEST(FileTime, InvalidSystemTimesAreRefused) {
    // 1900-02-29 and 2000-02-30 test both sides of the century rule; 1600 and 30828 are the years
    // just outside the range.
    const SYSTEMTIME bad[] = {
        Make(2024, 0, 1),           Make(2024, 13, 1),
        Make(1900, 2, 29),          Make(2000, 2, 30),
        Make(2023, 4, 31),          Make(2024, 1, 0),
        Make(2024, 1, 1, 24),       Make(2024, 1, 1, 0, 60),
        Make(2024, 1, 1, 0, 0, 60), Make(2024, 1, 1, 0, 0, 0, 1000),
        Make(1600, 12, 31),         Make(30828, 1, 1),
    };
    for (const auto& st : bad) {
        FILETIME ft{7, 7};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(ft.dwLowDateTime, 7u); // untouched
    }
    SYSTEMTIME leap = Make(2000, 2, 29);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, &ft));
}

TEST(FileTime, LocalConversionUsesTheClockOffset) {
    SYSTEMTIME st = Make(2024, 6, 1, 12);
    FILETIME utc, local, back;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &utc));
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    // The unsigned difference wraps when the offset is negative, and the cast to int64_t makes it
    // negative again.
    EXPECT_EQ(int64_t(FileTimeTicks(local) - FileTimeTicks(utc)),
              ClockLocalOffsetMs() * int64_t(FILETIME_TICKS_PER_MS));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(FileTimeTicks(back), FileTimeTicks(utc));

    FILETIME top = FileTimeFromTicks(0x8000000000000000ull);
    EXPECT_FALSE(FileTimeToLocalFileTime(&top, &local));
}

TEST(Clock, TickCountAndWallTimeAgreeWithTheClock) {
    DWORD tick = GetTickCount();
    // Unsigned subtraction stays right when the 32-bit count wraps: 3 - 0xFFFFFFFE is 5.
    EXPECT_LE(DWORD(DWORD(ClockTickMs()) - tick), 1000u);

    SYSTEMTIME sys, loc;
    GetSystemTime(&sys);
    GetLocalTime(&loc);
    FILETIME a, b;
    ASSERT_TRUE(SystemTimeToFileTime(&sys, &a));
    ASSERT_TRUE(SystemTimeToFileTime(&loc, &b));
    int64_t diffMs = (int64_t(FileTimeTicks(b)) - int64_t(FileTimeTicks(a))) / 10000;
    // The two times were read at different moments, so a difference of up to a second is allowed.
    EXPECT_NEAR(double(diffMs), double(ClockLocalOffsetMs()), 1000.0);
}

} // namespace
