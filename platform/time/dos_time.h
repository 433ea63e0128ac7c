// MS-DOS dates and times (2-second resolution, 1980..2107) as file archives carry them.
// No time zone is applied either way.
#pragma once

#include "base/types.h"

// date: year - 1980 in bits 9-15, month 5-8, day 0-4; time: hour 11-15, minute 5-10,
// seconds / 2 in 0-4. Fails with ERROR_INVALID_PARAMETER for a field out of range or a
// day the month does not have.
BOOL DosDateTimeToFileTime(WORD fatDate, WORD fatTime, LPFILETIME ft);
// Odd seconds round down. Fails with ERROR_INVALID_PARAMETER outside 1980..2107.
BOOL FileTimeToDosDateTime(const FILETIME* ft, LPWORD fatDate, LPWORD fatTime);
