// Helpers that ask the system: files, the platform type, events, OLE dates.
#include "common/helpers.h"

#include "file/files.h"
#include "kernel/kernel.h"
#include "oleaut/variant_time.h"
#include "system/system.h"
#include "text/wstring.h"
#include "time/time.h"

bool FileExists(LPCWSTR path) {
    return path && path[0] && GetFileAttributesW(path) != 0xFFFFFFFFu;
}

void SignalEvent(HANDLE event) {
    EventModify(event, EVENT_SET);
}

bool IsSmartphone() {
    WCHAR type[32] = {}; // 64 bytes
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) return false;
    type[31] = 0;
    return _wcsicmp(type, u"Smartphone") == 0;
}

BOOL VariantDateToFileTime(DATE date, FILETIME* file_time) {
    SYSTEMTIME st;
    if (!file_time || !VariantTimeToSystemTime(date, &st)) return FALSE;
    return SystemTimeToFileTime(&st, file_time);
}

DATE FileTimeToVariantDate(const FILETIME* file_time) {
    SYSTEMTIME st;
    DATE date = 0;
    if (!file_time || !FileTimeToSystemTime(file_time, &st)) return 0;
    if (!SystemTimeToVariantTime(&st, &date)) return 0;
    return date;
}
