// Paths of the program folder, built bounded: one that does not fit counts as a
// missing file.
#pragma once

#include "base/types.h"

#include <cstddef>
#include <cstdio>

// "ProgramFolder\relative" into out (chars, the terminator included); false when it does
// not fit (out is then empty).
bool ProgramPath(LPCWSTR relative, WCHAR* out, size_t chars = MAX_PATH);
// "ProgramFolder\gfx\name".
bool GfxPath(LPCWSTR name, WCHAR* out, size_t chars = MAX_PATH);
// lang.ini of the program folder, or null (every text then takes its default).
FILE* OpenLangFile();
