/*
 * Checks the conversion between automation dates and SYSTEMTIME in both directions, with dates
 * before the epoch, both ends of the range, rounding, and input that must be refused.
 */
#include "oleaut/variant_time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DateCase {
    DATE date;
    WORD y, mo, d, h, mi, s;
};

TEST(VariantTime, DatesBothWays) {
    const DateCase cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0},       {1.5, 1899, 12, 31, 12, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0},     {36526.0, 2000, 1, 1, 0, 0, 0},
        {39979.75, 2009, 6, 15, 18, 0, 0},  {40000.999999, 2009, 7, 7, 0, 0, 0},
        {2958465.0, 9999, 12, 31, 0, 0, 0}, {-657434.0, 100, 1, 1, 0, 0, 0},
    };
    for (const DateCase& c : cases) {
        SYSTEMTIME st{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st)) << c.date;
        EXPECT_EQ(st.wYear, c.y) << c.date;
        EXPECT_EQ(st.wMonth, c.mo) << c.date;
        EXPECT_EQ(st.wDay, c.d) << c.date;
        EXPECT_EQ(st.wHour, c.h) << c.date;
        EXPECT_EQ(st.wMinute, c.mi) << c.date;
        EXPECT_EQ(st.wSecond, c.s) << c.date;
        // 0.999999 of a day is 86399.91 seconds, which rounds to a full day and gives midnight of
        // July 7. Converting that back yields 40001, not the input.
        if (c.date == 40000.999999) continue; // rounded up to the next day
        DATE back = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &back));
        EXPECT_NEAR(back, c.date, 1e-9) << c.date;
    }
}

TEST(VariantTime, DayOfWeekAndBadInput) {
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(39979.0, &st)); // 2009-06-15, a Monday
    EXPECT_EQ(st.wDayOfWeek, 1);
    // Beyond either end of the range, then not a number.
    EXPECT_FALSE(VariantTimeToSystemTime(3e6, &st));
    EXPECT_FALSE(VariantTimeToSystemTime(-7e5, &st));
    EXPECT_FALSE(VariantTimeToSystemTime(std::nan(""), &st));
    // SYSTEMTIME has the day of the week third, so this is 29 February 2009, a day that year
    // lacks. Below, the day is made valid and the year 99 falls under the minimum of 100.
    SYSTEMTIME bad{2009, 2, 0, 29, 0, 0, 0, 0};
    DATE d;
    EXPECT_FALSE(SystemTimeToVariantTime(&bad, &d));
    bad.wDay = 28;
    bad.wYear = 99;
    EXPECT_FALSE(SystemTimeToVariantTime(&bad, &d));
}

} // namespace
