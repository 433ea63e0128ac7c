// The browser's log and text helpers. The line format is the library's own; only the
// opening differs from the lock screen's log.
#include "browser/browser_log.h"

#include "common/text_render.h"
#include "text/wstring.h"

#include <cstdarg>

void OpenBrowserLogFile(LogFile& log, LPCWSTR name) {
    OpenFreshLogFile(log, name);
}

void WriteBrowserLogLine(LogFile& log, LPCWSTR text) {
    WriteLogLine(log, text);
}

void WriteBrowserLog(LPCWSTR format, ...) {
    va_list ap;
    va_start(ap, format);
    WriteLogV(format, ap);
    va_end(ap);
}

void GetPathTail(LPCWSTR path, LPWSTR out, size_t out_size) {
    if (!out || out_size == 0) return;
    out[0] = 0;
    if (!path || !path[0]) return;
    // Whole characters are compared: a name holding U+015C is not split at its low byte.
    const WCHAR first = path[0];
    size_t n = wcslen(path), tail = 1;
    for (size_t i = n; i-- > 1;) {
        if (path[i] == first) {
            tail = i + 1;
            break;
        }
    }
    size_t len = n - tail;
    if (len >= out_size) len = out_size - 1;
    for (size_t i = 0; i < len; i++)
        out[i] = path[tail + i];
    out[len] = 0;
}

HFONT CreateBrowserFont(LONG height, LONG weight) {
    return CreateTahomaFont(height, weight, FALSE);
}
