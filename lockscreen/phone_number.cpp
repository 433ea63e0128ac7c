// Phone numbers as the caller screen shows them: the canonical form and the call
// window's two lines.
#include "call_screens.h"

#include "text/wprintf.h"
#include "text/wstring.h"

// Needs at least four characters, all with codes from 32 to 63: digits, space and signs such as +
// ( ) - pass, letters do not. "911" is refused for its length.
bool IsPlainNumber(LPCWSTR text) {
    size_t n = 0;
    for (; text[n]; n++)
        if (text[n] < 32 || text[n] > 63) return false;
    return n > 3;
}

// Keeps only the digits and accepts ten, or the prefix followed by ten. With prefix 1,
// "1-425-555-0100" becomes "+1 (425) 555-0100". On false the number is left untouched.
bool FormatCanonicalNumber(LPWSTR number, size_t capacity, DWORD prefix) {
    constexpr size_t kCopyChars = 80;
    if (capacity == 0 || wcslen(number) >= kCopyChars) return false;
    char16_t digits[kCopyChars];
    size_t n = 0;
    for (const WCHAR* p = number; *p; p++)
        if (*p >= u'0' && *p <= u'9') digits[n++] = *p;
    const size_t p_digits = prefix < 10 ? 1 : prefix < 100 ? 2 : 3;
    WCHAR prefix_text[8];
    swprintf(prefix_text, 8, u"%d", (int)prefix);
    const char16_t* d = nullptr;
    if (n == 10) {
        d = digits;
    } else if (n == p_digits + 10 && wcsncmp(digits, prefix_text, p_digits) == 0) {
        d = digits + p_digits;
    } else {
        return false;
    }
    WCHAR out[kCopyChars];
    int len = swprintf(out, kCopyChars, u"+%d (%c%c%c) %c%c%c-%c%c%c%c", (int)prefix, d[0], d[1],
                       d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9]);
    // The result must fit with its terminator, so a length equal to the capacity is refused.
    if (len < 0 || (size_t)len >= capacity) return false;
    wcscpy(number, out);
    return true;
}

namespace {

// Cuts to chars - 1 so that the terminator fits; a buffer of no characters is not written at all.
void CopyCut(LPWSTR to, size_t chars, const WCHAR* from, size_t n) {
    if (chars == 0) return;
    if (n >= chars) n = chars - 1;
    for (size_t i = 0; i < n; i++)
        to[i] = from[i];
    to[n] = 0;
}

} // namespace

// Splits at the first CR LF; without one, line2 is empty. "A\r\nB\r\nC" gives "A" and "BC", as
// later breaks are dropped without a space.
void SplitCallerText(LPCWSTR text, LPWSTR line1, size_t line1_chars, LPWSTR line2,
                     size_t line2_chars) {
    const WCHAR* crlf = wcsstr(text, u"\r\n");
    if (!crlf) {
        CopyCut(line1, line1_chars, text, wcslen(text));
        CopyCut(line2, line2_chars, u"", 0);
        return;
    }
    CopyCut(line1, line1_chars, text, (size_t)(crlf - text));
    // The rest, with any further CR LF left out.
    WCHAR rest[CALLER_TEXT_CHARS];
    size_t n = 0;
    for (const WCHAR* p = crlf + 2; *p && n + 1 < CALLER_TEXT_CHARS; p++) {
        if (p[0] == u'\r' && p[1] == u'\n') {
            p++;
            continue;
        }
        rest[n++] = *p;
    }
    CopyCut(line2, line2_chars, rest, n);
}
