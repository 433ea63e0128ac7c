// Time and date texts from pictures, as the phone's locale functions make them. Every
// locale formats as English (United States).
//
// Time pictures: h hh (12-hour), H HH (24-hour), m mm, s ss, t (A/P) tt (AM/PM).
// Date pictures: d dd, ddd (Mon) dddd (Monday), M MM, MMM (Jan) MMMM (January),
// y yy (year in century), yyyy. Text in single quotes is copied, '' gives a quote, and
// any other character is copied as it stands.
#pragma once

#include "base/types.h"

typedef DWORD LCID;
#define LOCALE_USER_DEFAULT ((LCID)0x400)
#define LOCALE_SYSTEM_DEFAULT ((LCID)0x800)

#define TIME_NOMINUTESORSECONDS 0x1
#define TIME_NOSECONDS 0x2
#define TIME_NOTIMEMARKER 0x4
#define TIME_FORCE24HOURFORMAT 0x8
#define DATE_SHORTDATE 0x1
#define DATE_LONGDATE 0x2


// The user's pictures, used when no picture is given.
constexpr const WCHAR* USER_SHORT_DATE_FORMAT = u"M/d/yyyy";
constexpr const WCHAR* USER_LONG_DATE_FORMAT = u"dddd, MMMM dd, yyyy";
constexpr const WCHAR* USER_TIME_FORMAT = u"h:mm:ss tt";

// time NULL means now (local). format NULL means the user's picture. The flags also
// apply to a given picture: a dropped element takes the separator before it along.
// Returns the characters written including the terminator, or the size needed when
// cchOut is 0; 0 with ERROR_INSUFFICIENT_BUFFER when out is too small (nothing written),
// 0 with ERROR_INVALID_PARAMETER for an invalid time or buffer.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out,
                   int cchOut);
// The day of the week is worked out from the date. DATE_LONGDATE picks the user's long
// picture; a picture together with DATE_SHORTDATE or DATE_LONGDATE, or both flags,
// fail with ERROR_INVALID_FLAGS. Otherwise as GetTimeFormatW, for a valid date.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out,
                   int cchOut);
