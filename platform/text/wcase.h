// Character classes and case mapping of single UTF-16 units, as the phone's C runtime
// offers them. Case mapping covers ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic;
// other characters map to themselves.
#pragma once

#include "base/types.h"

// The C library's own declarations must be seen before the overloads below: the standard
// library takes the address of std::wcstol, std::vswprintf and others, and a using
// declaration made after our overloads would pull them in and make those ambiguous.
#include <cwchar>
#include <cwctype>
#include <string>

WCHAR towlower(WCHAR c);
WCHAR towupper(WCHAR c);

int iswspace(WCHAR c);
int iswdigit(WCHAR c);
int iswxdigit(WCHAR c);
int iswalpha(WCHAR c);
int iswalnum(WCHAR c);
int iswupper(WCHAR c);
int iswlower(WCHAR c);
int iswpunct(WCHAR c);
int iswcntrl(WCHAR c);

// Class masks for iswctype, with the phone's values.
constexpr WORD _UPPER = 0x1;
constexpr WORD _LOWER = 0x2;
constexpr WORD _DIGIT = 0x4;
constexpr WORD _SPACE = 0x8;
constexpr WORD _PUNCT = 0x10;
constexpr WORD _CONTROL = 0x20;
constexpr WORD _BLANK = 0x40;
constexpr WORD _HEX = 0x80;
constexpr WORD _ALPHA = 0x100 | _UPPER | _LOWER;

// Non-zero when c belongs to any class in mask.
int iswctype(WCHAR c, WORD mask);
