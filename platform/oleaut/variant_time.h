// OLE automation dates as Pocket Outlook and the file lists use them: days since
// 1899-12-30 as a double, the fraction being the time of day (for dates before 1899-12-30
// the fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00).
#pragma once

#include "base/types.h"

typedef double DATE;

// Years 100 to 9999; the time is rounded to the nearest second (milliseconds are 0).
INT VariantTimeToSystemTime(DATE vtime, LPSYSTEMTIME st);
// Milliseconds are ignored. FALSE for a field out of range.
INT SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* vtime);
