// theme.reg of the program folder: written from the theme's eighteen settings before a
// save packs it, imported after a load extracted it.
#pragma once

#include "theme_reg_text.h"

#include <cstdio>

// The eighteen values of SettingsValues (interface thread).
void CurrentThemeRegValues(ThemeRegValues* values);
// Writes theme.reg (byte-order mark, the three header lines, the eighteen value lines in
// order, CR LF) through the registry text writer.
void SaveThemeReg(const ThemeRegValues& values);
// Parses theme.reg, imports it into the settings key and hands each imported text to the
// interface thread (its in-memory copy and its label). False when the file or the key
// cannot be opened or a write failed. Safe on a worker.
bool LoadThemeReg();
// One byte value of an open theme.reg into key, clamped to the schema's range; false when
// the file holds none.
bool ImportThemeRegByte(FILE* file, HKEY key, LPCWSTR name);
// Hands the present texts of values to the interface thread (clock folders only when
// IsThemeClockFolder takes them).
void PostImportedTexts(const ThemeRegValues& values);
