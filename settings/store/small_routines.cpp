// The settings program's small helpers.
#include "small_routines.h"

#include "store_values.h"

#include "common/log.h"

#include "file/files.h"
#include "kernel/kernel.h"
#include "text/wstring.h"

bool CheckFileExists(LPCWSTR path) {
    if (!path || !path[0]) return false;
    // Only the failure value is tested, so a folder counts as existing too.
    bool exists = GetFileAttributesW(path) != 0xFFFFFFFFu;
    if (StoreDebugOn()) WriteLog(u"%s (%d)", path, (int)exists);
    return exists;
}

void GetFileNamePart(LPCWSTR path, WCHAR* out, size_t out_chars) {
    if (!out || !out_chars) return;
    out[0] = 0;
    if (!path) return;
    const WCHAR* slash = wcsrchr(path, u'\\');
    const WCHAR* name = slash ? slash + 1 : path;
    // One place is kept for the terminator: with out_chars 4, "clock.png" becomes "clo".
    size_t n = wcsnlen(name, out_chars - 1);
    for (size_t i = 0; i < n; i++)
        out[i] = name[i];
    out[n] = 0;
}

int AbsInt(int value) {
    return value < 0 ? -value : value;
}

// A null argument gives null here and does not reach wcsstr.
const WCHAR* FindSubstring(const WCHAR* text, const WCHAR* part) {
    return (text && part) ? wcsstr(text, part) : nullptr;
}

const WCHAR* FindLastChar(const WCHAR* text, WCHAR c) {
    return text ? wcsrchr(text, c) : nullptr;
}

// A pulse releases only threads waiting at that moment and leaves the event reset; with none
// waiting, the signal is lost.
void PulseThreadEvent(HANDLE event) {
    EventModify(event, EVENT_PULSE);
}

void ResetThreadEvent(HANDLE event) {
    EventModify(event, EVENT_RESET);
}
