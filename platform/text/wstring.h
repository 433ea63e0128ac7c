// The phone's C runtime string functions for UTF-16 text. They carry the C library's
// wide-character names as overloads for WCHAR, so the suite's calls read as on the phone.
// Case-insensitive functions fold both sides to lower case (towlower) before comparing.
#pragma once

#include "base/types.h"

// The C library's own declarations must be seen before the overloads below: the standard
// library takes the address of std::wcstol, std::vswprintf and others, and a using
// declaration made after our overloads would pull them in and make those ambiguous.
#include <cwchar>
#include <cwctype>
#include <string>

size_t wcslen(const WCHAR* s);
size_t wcsnlen(const WCHAR* s, size_t max);
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count);

int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);

const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find);
WCHAR* wcsstr(WCHAR* s, const WCHAR* find);

// In place; return s.
WCHAR* _wcslwr(WCHAR* s);
WCHAR* _wcsupr(WCHAR* s);

// Bounded copy and append into a buffer of cch characters: the result is always
// terminated; text that does not fit is cut and STRSAFE_E_INSUFFICIENT_BUFFER returned.
#define STRSAFE_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007A)
HRESULT StringCchCopyW(WCHAR* dst, size_t cch, const WCHAR* src);
HRESULT StringCchCatW(WCHAR* dst, size_t cch, const WCHAR* src);
