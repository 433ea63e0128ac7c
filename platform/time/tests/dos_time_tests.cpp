/*
 * Checks the MS-DOS conversions at the edges of their ranges, in both directions. DosDate and
 * DosTime pack fields without checking them, so the refusal test can build impossible dates. At
 * makes the expected FILETIME through SystemTimeToFileTime, so the expected ticks rest on that
 * function rather than on written-out numbers.
 */
#include "time/dos_time.h"

#include "base/errors.h"
#include "time/calendar.h"
#include "time/time.h"

#include <gtest/gtest.h>

namespace {

WORD DosDate(int y, int mo, int d) {
    return WORD((y - 1980) << 9 | mo << 5 | d);
}
// The third argument is the stored field, so 29 stands for 58 seconds.
WORD DosTime(int h, int mi, int halfSeconds) {
    return WORD(h << 11 | mi << 5 | halfSeconds);
}

FILETIME At(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME st{};
    st.wYear = WORD(y), st.wMonth = WORD(mo), st.wDay = WORD(d);
    st.wHour = WORD(h), st.wMinute = WORD(mi), st.wSecond = WORD(s);
    FILETIME ft{};
    // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and this function
    // must return one.
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return ft;
}

TEST(DosTime, ValidCornersBothWays) {
    struct {
        WORD date, time;
        FILETIME ft;
    } cases[] = {
        {0x0021, 0x0000, At(1980, 1, 1, 0, 0, 0)},
        {DosDate(2107, 12, 31), DosTime(23, 59, 29), At(2107, 12, 31, 23, 59, 58)},
        {0x3C39, 0x73C8, At(2010, 1, 25, 14, 30, 16)},
        {DosDate(2000, 2, 29), DosTime(12, 0, 0), At(2000, 2, 29, 12, 0, 0)},
    };
    // Each row is also packed again from its FILETIME, so its seconds must be even.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        FILETIME ft{};
        ASSERT_TRUE(DosDateTimeToFileTime(c.date, c.time, &ft));
        EXPECT_EQ(FileTimeTicks(ft), FileTimeTicks(c.ft));
        WORD date = 0, time = 0;
        ASSERT_TRUE(FileTimeToDosDateTime(&c.ft, &date, &time));
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.time);
    }
}

TEST(DosTime, OddSecondsRoundDown) {
    // 17 / 2 is 8, the same stored field as for 16 seconds.
    FILETIME ft = At(2010, 1, 25, 14, 30, 17);
    WORD date = 0, time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &time));
    EXPECT_EQ(date, 0x3C39);
    EXPECT_EQ(time, 0x73C8);
}

// Each bad value still fits its bits: month 13 fits four, hour 24 five and minute 60 six, so
// nothing spills into a neighbouring field.
TEST(DosTime, RefusedFields) {
    struct {
        const char* what;
        WORD date, time;
    } cases[] = {
        {"month 0", DosDate(2010, 0, 1), 0},
        {"month 13", DosDate(2010, 13, 1), 0},
        {"day 0", DosDate(2010, 1, 0), 0},
        {"31 April", DosDate(2010, 4, 31), 0},
        {"29 February 2011", DosDate(2011, 2, 29), 0},
        {"hour 24", DosDate(2010, 1, 1), DosTime(24, 0, 0)},
        {"minute 60", DosDate(2010, 1, 1), DosTime(0, 60, 0)},
        {"seconds field 30", DosDate(2010, 1, 1), DosTime(0, 0, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FILETIME ft{};
        // Clears the code so that one left by an earlier row cannot satisfy the check below.
        SetLastError(0);
        EXPECT_FALSE(DosDateTimeToFileTime(c.date, c.time, &ft));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

TEST(DosTime, YearsOutsideTheRangeAreRefused) {
    // The last second before the first year that fits, and the first moment after the last.
    for (FILETIME ft : {At(1979, 12, 31, 23, 59, 59), At(2108, 1, 1, 0, 0, 0)}) {
        WORD date = 1, time = 1;
        SetLastError(0);
        EXPECT_FALSE(FileTimeToDosDateTime(&ft, &date, &time));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

} // namespace
