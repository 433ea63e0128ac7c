/*
 * Packs and unpacks the 16-bit MS-DOS date and time words, with SYSTEMTIME as the step between
 * them and FILETIME. When unpacking, most range checks are left to SystemTimeToFileTime.
 */
#include "time/dos_time.h"

#include "base/errors.h"
#include "time/time.h"

namespace {

BOOL Fail() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // namespace

BOOL DosDateTimeToFileTime(WORD fatDate, WORD fatTime, LPFILETIME ft) {
    if (!ft) return Fail();
    SYSTEMTIME st{};
    // 0x3C39 gives 30, 1 and 25 for the three date fields, which is 2010-01-25.
    st.wYear = WORD(1980 + (fatDate >> 9));
    st.wMonth = WORD((fatDate >> 5) & 0x0F);
    st.wDay = WORD(fatDate & 0x1F);
    st.wHour = WORD(fatTime >> 11);
    st.wMinute = WORD((fatTime >> 5) & 0x3F);
    WORD halfSeconds = WORD(fatTime & 0x1F);
    if (halfSeconds > 29) return Fail();
    st.wSecond = WORD(halfSeconds * 2);
    // SystemTimeToFileTime refuses a bad month, day, hour or minute.
    return SystemTimeToFileTime(&st, ft) ? TRUE : Fail();
}

BOOL FileTimeToDosDateTime(const FILETIME* ft, LPWORD fatDate, LPWORD fatTime) {
    SYSTEMTIME st;
    if (!ft || !fatDate || !fatTime || !FileTimeToSystemTime(ft, &st)) return Fail();
    // Seven bits hold the year, so 1980 + 127 = 2107 is the last one that fits.
    if (st.wYear < 1980 || st.wYear > 2107) return Fail();
    *fatDate = WORD((st.wYear - 1980) << 9 | st.wMonth << 5 | st.wDay);
    *fatTime = WORD(st.wHour << 11 | st.wMinute << 5 | st.wSecond / 2);
    return TRUE;
}
