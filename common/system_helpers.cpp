// Helpers that ask the system: files, the platform type, events, OLE dates.
#include "common/helpers.h"

#include "file/files.h"
#include "kernel/kernel.h"
#include "process/modules.h"
#include "oleaut/variant_time.h"
#include "system/system.h"
#include "text/wstring.h"
#include "time/time.h"

// A folder counts as well, since any attributes but the failure value pass.
bool FileExists(LPCWSTR path) {
    return path && path[0] && GetFileAttributesW(path) != 0xFFFFFFFFu;
}

bool ProgramFilePath(LPCWSTR name, WCHAR* out) {
    if (!name || !out) return false;
    size_t len = wcslen(name);
    // Very short names and names with a drive are copied as they stand. Anything else goes behind
    // the program's folder: "a.png" for \Apps\x.exe becomes \Apps\a.png. In both cases out must
    // hold MAX_PATH characters.
    if (len <= 3 || name[1] == u':') {
        if (len >= MAX_PATH) return false;
        wcscpy(out, name);
        return true;
    }
    WCHAR module[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(0, module, MAX_PATH);
    // A length of MAX_PATH means the path was cut off. A length of 0 leaves module empty, so the
    // name goes out without a folder.
    if (n >= MAX_PATH) return false;
    module[n] = 0;
    WCHAR* slash = wcsrchr(module, u'\\');
    size_t folder = slash ? (size_t)(slash - module) + 1 : 0;
    // The sum leaves out the terminator, which the second loop copies with i == len.
    if (folder + len >= MAX_PATH) return false;
    for (size_t i = 0; i < folder; i++)
        out[i] = module[i];
    for (size_t i = 0; i <= len; i++)
        out[folder + i] = name[i];
    return true;
}

void SignalEvent(HANDLE event) {
    EventModify(event, EVENT_SET);
}

bool IsSmartphone() {
    WCHAR type[32] = {}; // 64 bytes
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) return false;
    // Ends the text even if the system filled the whole buffer, so that the comparison stops.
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
    // 0 is also a real OLE date, 30 December 1899, so callers cannot tell it from a failure.
    if (!file_time || !FileTimeToSystemTime(file_time, &st)) return 0;
    if (!SystemTimeToVariantTime(&st, &date)) return 0;
    return date;
}
