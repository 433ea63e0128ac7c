/*
 * Measures the leading run of allowed characters, then accepts the text only if that run is
 * followed by one final backslash; "clock\" gives a run of 5.
 */
#include "theme_clock_folder.h"

namespace {

bool ClockNameChar(WCHAR c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u' ' || c == u'_' || c == u'.' || c == u'-';
}

} // namespace

bool IsThemeClockFolder(LPCWSTR text) {
    if (!text) return false;
    if (!text[0]) return true;
    size_t n = 0;
    while (text[n] && ClockNameChar(text[n]))
        n++;
    // A run of 0 must stop here, as text[n - 1] is read below.
    if (n == 0 || n > THEME_CLOCK_NAME_MAX) return false;
    if (text[n] != u'\\' || text[n + 1] != 0) return false;
    if (text[n - 1] == u'.' || text[n - 1] == u' ') return false; // also "." and ".."
    return true;
}
