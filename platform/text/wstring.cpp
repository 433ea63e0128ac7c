/*
 * Walks zero-terminated UTF-16 text one WCHAR at a time, so lengths, counts and comparison results
 * are in code units and a surrogate pair counts as two. Nothing here allocates: copies and appends
 * go into the caller's buffer, and the StringCch pair also takes that buffer's size. The non-const
 * searches run the const ones and cast the constness off again, and StringCchCopyW is an append to
 * an emptied buffer.
 */
#include "text/wstring.h"

#include "text/wcase.h"

size_t wcslen(const WCHAR* s) {
    const WCHAR* p = s;
    while (*p)
        ++p;
    return size_t(p - s);
}

size_t wcsnlen(const WCHAR* s, size_t max) {
    size_t n = 0;
    // The bound is tested first, so s[max] is not read and text without a terminator is allowed.
    while (n < max && s[n])
        ++n;
    return n;
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
    WCHAR* d = dst;
    while ((*d++ = *src++)) {
    }
    return dst;
}

// As in C: pads with zeros up to count and does not terminate when src is that long.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i]; ++i)
        dst[i] = src[i];
    for (; i < count; ++i)
        dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

// Appends at most count characters and always terminates.
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count) {
    WCHAR* d = dst + wcslen(dst);
    for (size_t i = 0; i < count && src[i]; ++i)
        *d++ = src[i];
    *d = 0;
    return dst;
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
    while (*a && *a == *b)
        ++a, ++b;
    return int(*a) - int(*b);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Two equal zeros end the comparison, so nothing past a shared terminator is read.
        if (a[i] != b[i] || !a[i]) return int(a[i]) - int(b[i]);
    }
    return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) {
    for (;; ++a, ++b) {
        WCHAR x = towlower(*a), y = towlower(*b);
        if (x != y || !x) return int(x) - int(y);
    }
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        WCHAR x = towlower(a[i]), y = towlower(b[i]);
        if (x != y || !x) return int(x) - int(y);
    }
    return 0;
}

// Searching for 0 finds the terminator, as in C.
const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        if (*s == c) return s;
        if (!*s) return nullptr;
    }
}
WCHAR* wcschr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcschr((const WCHAR*)s, c));
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (!*s) return found;
    }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcsrchr((const WCHAR*)s, c));
}

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find) {
    if (!*find) return s;
    for (; *s; ++s) {
        size_t i = 0;
        // A terminator in s differs from a nonzero find[i], so this stops at the end of s. For
        // "aab" and "ab" it fails at s[1], then matches from the next start.
        while (find[i] && s[i] == find[i])
            ++i;
        if (!find[i]) return s;
    }
    return nullptr;
}
WCHAR* wcsstr(WCHAR* s, const WCHAR* find) {
    return const_cast<WCHAR*>(wcsstr((const WCHAR*)s, find));
}

WCHAR* _wcslwr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p)
        *p = towlower(*p);
    return s;
}

WCHAR* _wcsupr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p)
        *p = towupper(*p);
    return s;
}

HRESULT StringCchCopyW(WCHAR* dst, size_t cch, const WCHAR* src) {
    if (!dst || cch == 0) return E_INVALIDARG;
    // Gives the append an empty string to start from; a null src then leaves dst empty and returns
    // S_OK.
    dst[0] = 0;
    return StringCchCatW(dst, cch, src);
}

HRESULT StringCchCatW(WCHAR* dst, size_t cch, const WCHAR* src) {
    if (!dst || cch == 0) return E_INVALIDARG;
    size_t len = wcsnlen(dst, cch);
    if (len == cch) return E_INVALIDARG; // dst itself is not terminated within cch
    if (!src) return S_OK;
    for (; *src; ++src) {
        // Keeps one place for the terminator. With cch 4, dst "ab" and src "xyz", x goes to index
        // 2, then 3 + 1 >= 4 stops with "abx".
        if (len + 1 >= cch) {
            dst[len] = 0;
            return STRSAFE_E_INSUFFICIENT_BUFFER;
        }
        dst[len++] = *src;
    }
    dst[len] = 0;
    return S_OK;
}
