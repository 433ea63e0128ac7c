// The printf family of the phone's C runtime for UTF-16 text.
//
// Conventions of a wide format: %s and %c take WCHAR text, %S and %C narrow text
// (Windows-1252); h forces narrow and l or w wide. Integers: d i u x X o with h, hh, l
// (32 bits, as `long` is on the phone), ll, I64 (64 bits), I32, I and z (pointer size);
// %p prints the pointer as upper-case hex digits. Floating point: f F e E g G a A, with
// exponents of at least three digits as on the phone. Flags - 0 + space #, width and
// precision (also *). A NULL string prints "(null)". %n writes nothing.
//
// Every function stays inside the buffer it is given and terminates it when count > 0.
#pragma once

#include "base/types.h"

// The C library's own declarations must be seen before the overloads below: the standard
// library takes the address of std::wcstol, std::vswprintf and others, and a using
// declaration made after our overloads would pull them in and make those ambiguous.
#include <cwchar>
#include <cwctype>
#include <string>

#include <cstdarg>

// The characters written, without the terminator; -1 when the text had to be cut (the
// buffer then holds the first count - 1 characters) or buf or fmt is NULL.
int swprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...);
int vswprintf(WCHAR* buf, size_t count, const WCHAR* fmt, va_list args);
// As swprintf; with buf NULL and count 0 it returns the length the text needs.
int _snwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...);
int _vsnwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, va_list args);

// The phone's unbounded form: the text is cut at WSPRINTF_LIMIT characters including the
// terminator; the caller's buffer must hold that many. Returns the characters written.
constexpr size_t WSPRINTF_LIMIT = 1024;
int wsprintfW(WCHAR* buf, const WCHAR* fmt, ...);
int wvsprintfW(WCHAR* buf, const WCHAR* fmt, va_list args);
