// Number conversion of the phone's C runtime for UTF-16 text. `long` is 32 bits on the
// phone, so these work in LONG/ULONG: results out of that range saturate (errno ERANGE).
#pragma once

#include "base/types.h"

// The C library's own declarations must be seen before the overloads below: the standard
// library takes the address of std::wcstol, std::vswprintf and others, and a using
// declaration made after our overloads would pull them in and make those ambiguous.
#include <cwchar>
#include <cwctype>
#include <string>

int _wtoi(const WCHAR* s);
LONG _wtol(const WCHAR* s);
// Leading white space and a sign are accepted; base 0 reads the 0x / 0 prefixes.
// *end, when given, points after the last character used (at s when none was).
LONG wcstol(const WCHAR* s, WCHAR** end, int base);
ULONG wcstoul(const WCHAR* s, WCHAR** end, int base);
// Independent of the host's locale: the decimal point is always '.'.
double wcstod(const WCHAR* s, WCHAR** end);

// Radix 2..36; only radix 10 writes a minus sign, other radixes show the 32-bit pattern.
// buf needs room for 33 characters plus the terminator. Return buf.
WCHAR* _itow(int value, WCHAR* buf, int radix);
WCHAR* _ltow(LONG value, WCHAR* buf, int radix);
WCHAR* _ultow(ULONG value, WCHAR* buf, int radix);
