/*
 * Checks the formatters through tables of picture, flags, time and expected text, then their
 * buffer rules, refused input and use of the current time. The Time and Date helpers call with a
 * 64-character buffer, check that the returned count includes the terminator, and turn a failure
 * into a marker text, so each row needs a single comparison. The sample times are shared constants
 * with a fixed wDayOfWeek of 6, so "Tuesday" or "Friday" in a result must come from the date.
 */
#include "time/format.h"

#include "base/errors.h"
#include "text/utf.h"
#include "time/time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME st{};
    st.wYear = WORD(y), st.wMonth = WORD(mo), st.wDay = WORD(d);
    st.wHour = WORD(h), st.wMinute = WORD(mi), st.wSecond = WORD(s), st.wMilliseconds = 250;
    st.wDayOfWeek = 6; // wrong on purpose: the functions work the weekday out themselves
    return st;
}

// The four hours cover the 12-hour cases: 14 shows as 2 PM, 0 as 12 AM, 9 as 9 AM and 12 as 12 PM.
const SYSTEMTIME AFTERNOON = At(2024, 3, 5, 14, 7, 9); // a Tuesday
const SYSTEMTIME MIDNIGHT = At(2024, 3, 5, 0, 5, 3);
const SYSTEMTIME MORNING = At(2009, 12, 25, 9, 30, 0); // a Friday
const SYSTEMTIME NOON = At(2000, 1, 1, 12, 0, 0);      // a Saturday

std::u16string Time(const WCHAR* picture, DWORD flags, const SYSTEMTIME& st) {
    WCHAR buf[64];
    int n = GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &st, picture, buf, 64);
    // 0 can only mean failure, as an empty text still returns 1 for its terminator. The marker
    // then shows up in the failed comparison.
    if (n == 0) return u"<failed>";
    EXPECT_EQ(size_t(n), std::u16string(buf).size() + 1);
    return buf;
}

std::u16string Date(const WCHAR* picture, DWORD flags, const SYSTEMTIME& st) {
    WCHAR buf[64];
    int n = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &st, picture, buf, 64);
    if (n == 0) return u"<failed>";
    EXPECT_EQ(size_t(n), std::u16string(buf).size() + 1);
    return buf;
}

struct Case {
    // Null selects the user's picture.
    const WCHAR* picture;
    DWORD flags;
    const SYSTEMTIME* st;
    const WCHAR* want;
};

// The rows with flags show separators going with their fields: without minutes and seconds, the
// user's picture leaves "2 PM", and a dropped leading tt takes the space after it.
TEST(TimeFormat, Table) {
    const Case cases[] = {
        // The suite's presets and the pictures the clocks switch to.
        {u"H':'mm", 0, &AFTERNOON, u"14:07"},
        {u"H':'mm", 0, &MIDNIGHT, u"0:05"},
        {u"h':'mm tt", 0, &AFTERNOON, u"2:07 PM"},
        {u"h':'mm tt", 0, &MIDNIGHT, u"12:05 AM"},
        {u"h':'mm tt", 0, &NOON, u"12:00 PM"},
        {u"h':'mm':'ss tt", 0, &AFTERNOON, u"2:07:09 PM"},
        {u"h':'mmt", 0, &AFTERNOON, u"2:07P"},
        {u"h':'mmt", 0, &MORNING, u"9:30A"},
        {u"h':'mmtt", 0, &MORNING, u"9:30AM"},
        {u"HH':'mm", 0, &MIDNIGHT, u"00:05"},
        {u"hh':'mm", 0, &MORNING, u"09:30"},
        {u"hh':'mm", 0, &MIDNIGHT, u"12:05"},
        {u"Hmmss", 0, &MIDNIGHT, u"00503"},
        {u"Hmmss", 0, &AFTERNOON, u"140709"},
        // The user's picture and the flags.
        {nullptr, 0, &AFTERNOON, u"2:07:09 PM"},
        {nullptr, TIME_NOSECONDS, &AFTERNOON, u"2:07 PM"},
        {nullptr, TIME_NOSECONDS | TIME_NOTIMEMARKER, &AFTERNOON, u"2:07"},
        {nullptr, TIME_NOMINUTESORSECONDS, &AFTERNOON, u"2 PM"},
        {nullptr, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, &AFTERNOON, u"14:07:09"},
        {u"h':'mm':'ss tt", TIME_NOSECONDS, &AFTERNOON, u"2:07 PM"},
        {u"tt h:mm", TIME_NOTIMEMARKER, &AFTERNOON, u"2:07"},
        {u"hh:mm", TIME_FORCE24HOURFORMAT, &MORNING, u"09:30"},
        // Quotes, repeats and copied characters.
        {u"h 'o''clock'", 0, &AFTERNOON, u"2 o'clock"},
        {u"'h'h''", 0, &AFTERNOON, u"h2'"},
        {u"H:mm", 0, &AFTERNOON, u"14:07"},
        {u"H 'abc", 0, &AFTERNOON, u"14 abc"}, // an open quote runs to the end
        {u"hhh:mmm", 0, &MORNING, u"09:30"},
        {u"H d/M/y", 0, &AFTERNOON, u"14 d/M/y"}, // date letters are plain text here
        {u"", 0, &AFTERNOON, u""},
    };
    for (const auto& c : cases) {
        // The rows for the user's picture hold null, so they get a fixed label instead.
        SCOPED_TRACE(c.picture ? Utf16ToUtf8(c.picture) : "(user picture)");
        EXPECT_EQ(Time(c.picture, c.flags, *c.st), c.want);
    }
}

// The width rows fix where the form changes: ddddd and MMMMM give the full name just as four
// letters do, and for 2009 y gives 9 where yy gives 09.
TEST(DateFormat, Table) {
    const Case cases[] = {
        // The suite's presets.
        {u"dddd', 'd MMMM", 0, &AFTERNOON, u"Tuesday, 5 March"},
        {u"dddd', 'MMMM d", 0, &AFTERNOON, u"Tuesday, March 5"},
        {u"d MMMM', 'dddd", 0, &AFTERNOON, u"5 March, Tuesday"},
        {u"ddd', 'd' 'MMM", 0, &MORNING, u"Fri, 25 Dec"},
        {u"d'/'M", 0, &MORNING, u"25/12"},
        {u"yyyy/MM/dd", 0, &NOON, u"2000/01/01"},
        // The user's pictures.
        {nullptr, 0, &AFTERNOON, u"3/5/2024"},
        {nullptr, DATE_SHORTDATE, &MORNING, u"12/25/2009"},
        {nullptr, DATE_LONGDATE, &AFTERNOON, u"Tuesday, March 05, 2024"},
        {nullptr, DATE_LONGDATE, &NOON, u"Saturday, January 01, 2000"},
        // Each field width.
        {u"d dd ddd dddd ddddd", 0, &NOON, u"1 01 Sat Saturday Saturday"},
        {u"M MM MMM MMMM MMMMM", 0, &MORNING, u"12 12 Dec December December"},
        {u"y yy yyyy", 0, &MORNING, u"9 09 2009"},
        {u"'Today is' dddd", 0, &MORNING, u"Today is Friday"},
        {u"h:mm d", 0, &AFTERNOON, u"h:mm 5"}, // time letters are plain text here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture ? Utf16ToUtf8(c.picture) : "(user picture)");
        EXPECT_EQ(Date(c.picture, c.flags, *c.st), c.want);
    }
}

TEST(DateFormat, EveryLocaleIsEnglish) {
    // The locale argument is ignored, so 0x407 must give the same English names as the default.
    for (LCID lcid : {LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, LCID(1033), LCID(0x407)}) {
        WCHAR buf[32];
        ASSERT_GT(GetDateFormatW(lcid, 0, &MORNING, u"dddd MMMM", buf, 32), 0);
        EXPECT_EQ(std::u16string(buf), u"Friday December");
    }
}

TEST(TimeFormat, BufferConventions) {
    WCHAR buf[8];
    // The filler shows whether a call has written to the buffer.
    for (auto& c : buf)
        c = u'#';
    // A size query without a buffer: the five characters of 14:07 and the terminator.
    EXPECT_EQ(GetTimeFormatW(0, 0, &AFTERNOON, u"H':'mm", nullptr, 0), 6);
    EXPECT_EQ(GetTimeFormatW(0, 0, &AFTERNOON, u"H':'mm", buf, 6), 6);
    EXPECT_EQ(std::u16string(buf), u"14:07");

    for (auto& c : buf)
        c = u'#';
    SetLastError(0);
    // One short of the 6 needed; the first # must survive, as nothing is written on failure.
    EXPECT_EQ(GetTimeFormatW(0, 0, &AFTERNOON, u"H':'mm", buf, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buf[0], u'#');

    EXPECT_EQ(GetDateFormatW(0, 0, &AFTERNOON, u"d'/'M", nullptr, 0), 4);
    SetLastError(0);
    EXPECT_EQ(GetDateFormatW(0, 0, &AFTERNOON, u"d'/'M", buf, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    SetLastError(0);
    EXPECT_EQ(GetTimeFormatW(0, 0, &AFTERNOON, u"H", buf, -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A null buffer is accepted only with a size of 0.
    EXPECT_EQ(GetTimeFormatW(0, 0, &AFTERNOON, u"H", nullptr, 8), 0);
}

TEST(TimeFormat, InvalidInputIsRefused) {
    SYSTEMTIME lateHour = AFTERNOON, lateMinute = AFTERNOON, badMs = AFTERNOON;
    // Each of the three values is one past the largest valid one.
    lateHour.wHour = 24;
    lateMinute.wMinute = 60;
    badMs.wMilliseconds = 1000;
    // The picture shows no milliseconds, yet the bad value is refused: the whole time of day is
    // checked before formatting.
    for (const SYSTEMTIME* st : {&lateHour, &lateMinute, &badMs}) {
        WCHAR buf[16];
        SetLastError(0);
        EXPECT_EQ(GetTimeFormatW(0, 0, st, u"H':'mm", buf, 16), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }

    SYSTEMTIME feb30 = AFTERNOON, month13 = AFTERNOON, year0 = AFTERNOON;
    // The other two keep the valid day 5 from AFTERNOON, so only their month or year is at fault.
    feb30.wMonth = 2, feb30.wDay = 30;
    month13.wMonth = 13;
    year0.wYear = 0;
    for (const SYSTEMTIME* st : {&feb30, &month13, &year0}) {
        WCHAR buf[16];
        SetLastError(0);
        EXPECT_EQ(GetDateFormatW(0, 0, st, u"d MMMM", buf, 16), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        // The date is checked before the length is worked out, so a size query fails as well.
        EXPECT_EQ(GetDateFormatW(0, 0, st, u"d MMMM", nullptr, 0), 0); // not even a size
    }

    WCHAR buf[32];
    SetLastError(0);
    // Asking for both kinds at once is refused; below, one kind beside a given picture is refused
    // too.
    EXPECT_EQ(GetDateFormatW(0, DATE_SHORTDATE | DATE_LONGDATE, &NOON, nullptr, buf, 32), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    SetLastError(0);
    EXPECT_EQ(GetDateFormatW(0, DATE_LONGDATE, &NOON, u"d", buf, 32), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(DateFormat, NoTimeMeansNow) {
    // The clock is read on both sides of the call. If the day changed in between, the expected
    // text is uncertain and another attempt is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SYSTEMTIME before, after;
        WCHAR buf[32];
        GetLocalTime(&before);
        ASSERT_GT(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, nullptr, u"yyyy MM dd", buf, 32), 0);
        GetLocalTime(&after);
        if (before.wDay != after.wDay) continue; // midnight passed in between
        // Made from the earlier reading by the same function, so this checks which date was used
        // and not how it is formatted.
        std::u16string want = Date(u"yyyy MM dd", 0, before);
        EXPECT_EQ(std::u16string(buf), want);
        return;
    }
}

} // namespace
