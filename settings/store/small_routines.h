// Small text, file and event routines of the settings program.
#pragma once

#include "base/types.h"

#include <cstddef>

// False for an empty path; else whether the file exists (logged with debugging on).
bool CheckFileExists(LPCWSTR path);
// The part after the last backslash into out (out_chars, the terminator included), cut
// to fit; a text without a backslash whole; one ending in a backslash gives "".
void GetFileNamePart(LPCWSTR path, WCHAR* out, size_t out_chars);
int AbsInt(int value);
const WCHAR* FindSubstring(const WCHAR* text, const WCHAR* part);
const WCHAR* FindLastChar(const WCHAR* text, WCHAR c);
// Wakes a waiting worker once.
void PulseThreadEvent(HANDLE event);
void ResetThreadEvent(HANDLE event);
