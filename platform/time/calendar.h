// Gregorian calendar arithmetic behind SYSTEMTIME and FILETIME, in days since 1601-01-01.
#pragma once

#include "base/types.h"

#include <cstdint>

constexpr uint64_t FILETIME_TICKS_PER_MS = 10000;
constexpr uint64_t FILETIME_TICKS_PER_DAY = 864000000000ull;
// 1970-01-01 in FILETIME ticks.
constexpr uint64_t FILETIME_UNIX_EPOCH = 116444736000000000ull;
// SYSTEMTIME years a FILETIME can be made from.
constexpr int CALENDAR_FIRST_YEAR = 1601;
constexpr int CALENDAR_LAST_YEAR = 30827;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int* year, int* month, int* day);
// 0 = Sunday, as in SYSTEMTIME.
int DayOfWeekFromDays(int64_t days);

// Year, month and day lie in the calendar's range and make a real date.
bool IsValidDate(const SYSTEMTIME& st);
bool IsValidTimeOfDay(const SYSTEMTIME& st);

uint64_t FileTimeTicks(const FILETIME& ft);
FILETIME FileTimeFromTicks(uint64_t ticks);
