// The phone's clock and its time records: SYSTEMTIME (calendar fields) and FILETIME
// (100-nanosecond ticks since 1601-01-01), both declared in base/types.h.
#pragma once

#include "base/types.h"

// Milliseconds since the phone booted; wraps after 49.7 days, as on the phone.
DWORD GetTickCount();
void GetLocalTime(LPSYSTEMTIME st);
void GetSystemTime(LPSYSTEMTIME st);

// wDayOfWeek is ignored here. Fails with ERROR_INVALID_PARAMETER for a field out of range,
// a day the month does not have, or a year outside 1601..30827.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
// Fills wDayOfWeek. Fails with ERROR_INVALID_PARAMETER when the top bit is set.
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
// Apply the phone's current offset of local time from UTC; fail with
// ERROR_INVALID_PARAMETER when the result would leave the FILETIME range.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc);
