// The phone's C runtime over files of the phone: _wfopen gives a host FILE* of the mapped
// path, so fread, fwrite, fseek, ftell and fclose are the C library's own. Text and
// binary modes read alike (no newline translation).
#pragma once

#include "base/types.h"

#include <cstdio>
#include <cwchar>

// mode: "r", "w", "a", each with "+" and "b" or "t". NULL with the error set
// (GetLastError) when the path does not resolve, names a folder, or is read-only and
// the mode writes.
FILE* _wfopen(LPCWSTR filename, LPCWSTR mode);

// Reads UTF-16 text units (little-endian, as the phone stores them) up to and
// including L'\n', at most n - 1 of them, and terminates buf. NULL at the end of the
// file with nothing read, or on an error.
WCHAR* fgetws(WCHAR* buf, int n, FILE* file);
