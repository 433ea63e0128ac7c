/*
 * Converts between UTF-16 text and 32-bit integers or doubles. Integer parsing runs through
 * ParseInteger, which yields a sign and a 64-bit magnitude; wcstol and wcstoul then apply their
 * own range limits. Integer output runs through FormatUnsigned, while wcstod narrows the text and
 * leaves the arithmetic to the C library.
 */
#include "text/wnumber.h"

#include "text/wcase.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace {

int DigitValue(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    // Higher than any permitted base, so the digit loop stops here, also at the terminator.
    return 99;
}

// Reads sign and magnitude (saturated at 2^32, which is out of range for every caller).
// Returns false when no digit was read; then *end is s.
bool ParseInteger(const WCHAR* s, WCHAR** end, int base, bool* negative, uint64_t* magnitude) {
    const WCHAR* p = s;
    *negative = false;
    *magnitude = 0;
    if (base < 0 || base == 1 || base > 36) {
        if (end) *end = const_cast<WCHAR*>(s);
        errno = EINVAL;
        return false;
    }
    while (iswspace(*p))
        ++p;
    if (*p == u'+' || *p == u'-') *negative = *p++ == u'-';
    // The prefix is skipped only if a hex digit follows. For "0xg" the '0' alone is the number and
    // *end points at the 'x'.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') &&
        DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    const WCHAR* digits = p;
    uint64_t v = 0;
    for (int d; (d = DigitValue(*p)) < base; ++p) {
        v = v * base + d;
        // Clamping on each step keeps v * base + d far inside 64 bits however many digits follow,
        // while the loop still moves p past them all.
        if (v > 0x100000000ull) v = 0x100000000ull;
    }
    if (end) *end = const_cast<WCHAR*>(p == digits ? s : p);
    *magnitude = v;
    return p != digits;
}

WCHAR* FormatUnsigned(uint32_t v, bool minus, WCHAR* buf, int radix) {
    if (radix < 2 || radix > 36) {
        buf[0] = 0;
        return buf;
    }
    // Enough for 32 binary digits. They come out lowest first and are copied to buf in reverse.
    WCHAR tmp[33];
    int n = 0;
    do {
        int d = int(v % radix);
        tmp[n++] = WCHAR(d < 10 ? u'0' + d : u'a' + d - 10);
        v /= radix;
    } while (v);
    WCHAR* p = buf;
    if (minus) *p++ = u'-';
    while (n)
        *p++ = tmp[--n];
    *p = 0;
    return buf;
}

} // namespace

LONG wcstol(const WCHAR* s, WCHAR** end, int base) {
    bool neg;
    uint64_t m;
    if (!ParseInteger(s, end, base, &neg, &m)) return 0;
    if (!neg && m > uint64_t(INT32_MAX)) {
        errno = ERANGE;
        return INT32_MAX;
    }
    // The negative side reaches one further: "-2147483648" is in range and sets no error.
    if (neg && m > uint64_t(INT32_MAX) + 1) {
        errno = ERANGE;
        return INT32_MIN;
    }
    return neg ? LONG(-int64_t(m)) : LONG(m);
}

// As in C, a minus sign negates the value in unsigned arithmetic ("-1" is 0xFFFFFFFF).
ULONG wcstoul(const WCHAR* s, WCHAR** end, int base) {
    bool neg;
    uint64_t m;
    if (!ParseInteger(s, end, base, &neg, &m)) return 0;
    if (m > UINT32_MAX) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    return neg ? ULONG(0u - uint32_t(m)) : ULONG(m);
}

int _wtoi(const WCHAR* s) {
    return wcstol(s, nullptr, 10);
}
LONG _wtol(const WCHAR* s) {
    return wcstol(s, nullptr, 10);
}

double wcstod(const WCHAR* s, WCHAR** end) {
    // The digits go through the C library in the "C" locale, whatever the host's is.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const WCHAR* p = s;
    while (iswspace(*p))
        ++p;
    char text[128];
    size_t n = 0;
    // The 0x80 test is needed because iswalnum also accepts letters that do not fit in a char.
    // Letters are let through for exponents, hex digits, "inf" and "nan".
    while (n + 1 < sizeof text && *p < 0x80 &&
           (iswalnum(*p) || *p == u'.' || *p == u'+' || *p == u'-'))
        text[n++] = char(*p++);
    text[n] = 0;
    char* stop = text;
    double v = strtod_l(text, &stop, c_locale);
    // Steps p back by the characters strtod_l left unused. For "2.5kg" five are copied and three
    // used, so *end is p - 2, at the 'k'.
    if (end) *end = const_cast<WCHAR*>(stop == text ? s : p - (text + n - stop));
    return v;
}

WCHAR* _itow(int value, WCHAR* buf, int radix) {
    // Negating in unsigned arithmetic keeps INT32_MIN defined: it gives 2147483648.
    if (radix == 10 && value < 0) return FormatUnsigned(0u - uint32_t(value), true, buf, radix);
    return FormatUnsigned(uint32_t(value), false, buf, radix);
}

WCHAR* _ltow(LONG value, WCHAR* buf, int radix) {
    return _itow(value, buf, radix);
}
WCHAR* _ultow(ULONG value, WCHAR* buf, int radix) {
    return FormatUnsigned(value, false, buf, radix);
}
