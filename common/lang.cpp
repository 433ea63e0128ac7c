/*
 * Finds a text by scanning the file from its start on each call, so keys may be asked for in any
 * order.
 */
#include "common/lang.h"

#include "file/crt_file.h"
#include "text/wstring.h"

namespace {

// A null text gives an empty string; size must be at least 1 for the terminator.
void CopyBounded(LPWSTR out, LPCWSTR text, int size, bool stop_at_line_end) {
    int n = 0;
    if (text)
        while (n < size - 1 && text[n] &&
               !(stop_at_line_end && (text[n] == u'\r' || text[n] == u'\n'))) {
            out[n] = text[n];
            n++;
        }
    out[n] = 0;
}

} // namespace

void ReadLangString(FILE* file, LPCWSTR key, LPWSTR buffer, LPCWSTR default_text, int size) {
    if (!buffer || size <= 0) return;
    if (!file || !key) {
        CopyBounded(buffer, default_text, size, false);
        return;
    }
    fseek(file, 0, SEEK_SET);
    // A line over 259 characters is read and searched in pieces, and a text ends with its piece.
    WCHAR line[260];
    while (fgetws(line, 260, file)) {
        const WCHAR* found = wcsstr(line, key);
        if (found) {
            CopyBounded(buffer, found + wcslen(key), size, true);
            return;
        }
    }
    CopyBounded(buffer, default_text, size, false);
}
