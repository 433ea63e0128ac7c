/*
 * Converts automation dates to calendar fields and back by way of a day count from 1970-01-01.
 * kEpoch shifts between that count and the automation one, while the time of day is handled apart
 * in whole seconds.
 */
#include "oleaut/variant_time.h"

#include <cmath>

namespace {

constexpr double kMinDate = -657434.0;          // 0100-01-01
constexpr double kMaxDate = 2958465.9999999884; // 9999-12-31 23:59:59

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1899-12-30: era 4, yoe 299, doy 304, doe 109511, so 584388 + 109511 - 719468 = -25569.
    return era * 146097 + (int64_t)doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years: -25569 gives doe 109511, yoe 299,
// doy 304, mp 9, which is 1899-12-30.
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = (int64_t)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = (int)(yy + (m <= 2));
}

// -25569, the day number of automation date 0.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

bool LeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(int y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

} // namespace

INT VariantTimeToSystemTime(DATE vtime, LPSYSTEMTIME st) {
    if (!st || !std::isfinite(vtime) || vtime < kMinDate || vtime > kMaxDate) return FALSE;
    double whole = std::trunc(vtime);
    int64_t days = (int64_t)whole;
    // The absolute value makes the fraction count forward for negative dates as well: -1.25 gives
    // 21600 seconds, 06:00.
    int64_t seconds = (int64_t)std::llround(std::fabs(vtime - whole) * 86400.0);
    // Rounding can reach a full day, which must carry over or the hour would be 24.
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    int64_t z = kEpoch + days;
    int y;
    unsigned m, d;
    CivilFromDays(z, y, m, d);
    // The carry can pass the last day: kMaxDate itself rounds up to 10000-01-01. Nothing has been
    // written to st yet.
    if (y > 9999) return FALSE;
    st->wYear = (WORD)y;
    st->wMonth = (WORD)m;
    st->wDay = (WORD)d;
    // Adding 7 keeps the remainder positive for days before 1970. For 39979, z is 14410 and z % 7
    // is 4, so (4 + 7 + 4) % 7 = 1, a Monday.
    st->wDayOfWeek = (WORD)(((z % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    st->wHour = (WORD)(seconds / 3600);
    st->wMinute = (WORD)(seconds / 60 % 60);
    st->wSecond = (WORD)(seconds % 60);
    st->wMilliseconds = 0;
    return TRUE;
}

INT SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* vtime) {
    if (!st || !vtime) return FALSE;
    // The month is tested before DaysInMonth uses it as an index.
    if (st->wYear < 100 || st->wYear > 9999 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
        st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
        st->wSecond > 59)
        return FALSE;
    int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) - kEpoch;
    double time = (st->wHour * 3600 + st->wMinute * 60 + st->wSecond) / 86400.0;
    *vtime = days >= 0 ? (double)days + time : (double)days - time;
    return TRUE;
}
