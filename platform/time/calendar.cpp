/*
 * Converts between dates and day counts by working in 400-year eras of 146097 days, and joins or
 * splits the two halves of a FILETIME. DaysFromCivil and CivilFromDays undo each other, and the
 * weekday is read off the same count. The conversions do not check their input; IsValidDate and
 * IsValidTimeOfDay do that for a SYSTEMTIME.
 */
#include "time/calendar.h"

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Counting from 1 March keeps the leap day at the end of the counted year.
int64_t DaysFromCivil(int year, int month, int day) {
    // 1601-01-01 falls in counted year 1600: era 4, yoe 0, doy 306, so 4 * 146097 + 306 - 584694
    // gives 0.
    int64_t y = year - (month <= 2);
    int64_t era = y / 400; // years here are positive
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t fromYear0 = era * 146097 + doe; // days since 0000-03-01
    return fromYear0 - 584694;              // 1601-01-01 is day 584694 of that count
}

void CivilFromDays(int64_t days, int* year, int* month, int* day) {
    int64_t z = days + 584694;
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    // Dividing by 365 alone would run ahead because of leap days: doe 146096, the era's last day,
    // would give year 400. With the corrections it gives 399.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = int(yoe + era * 400 + (*month <= 2));
}

int DayOfWeekFromDays(int64_t days) {
    return int((days + 1) % 7);
} // 1601-01-01 was a Monday

// A bad month needs no test of its own: DaysInMonth gives 0 for it, and no wDay from 1 up passes.
bool IsValidDate(const SYSTEMTIME& st) {
    return st.wYear >= CALENDAR_FIRST_YEAR && st.wYear <= CALENDAR_LAST_YEAR && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth);
}

bool IsValidTimeOfDay(const SYSTEMTIME& st) {
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

uint64_t FileTimeTicks(const FILETIME& ft) {
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FileTimeFromTicks(uint64_t ticks) {
    return FILETIME{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
}
