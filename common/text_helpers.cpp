// Trimming white space.
#include "common/helpers.h"

#include "text/wcase.h"
#include "text/wstring.h"

// Trims in place and hands back the same pointer. "  ab " gives start 2, end 4 and n 2; all blanks
// give n 0.
LPWSTR TrimWhiteSpace(LPWSTR text) {
    if (!text || !text[0]) return text;
    size_t start = 0;
    while (text[start] && iswspace(text[start]))
        start++;
    size_t end = wcslen(text);
    while (end > start && iswspace(text[end - 1]))
        end--;
    size_t n = end - start;
    // Copying upwards suits the overlap, as the source never lies before the target.
    for (size_t i = 0; i < n; i++)
        text[i] = text[start + i];
    text[n] = 0;
    return text;
}
