// The theme's eighteen settings as registry text ("theme.reg"): the reader of its value
// lines and the import into the settings key.
#pragma once

#include "base/types.h"

#include <cstdio>

constexpr int THEME_REG_COUNT = 18;

enum ThemeRegKind : BYTE { ThemeRegText, ThemeRegByte };

struct ThemeRegName {
    const WCHAR* name;
    ThemeRegKind kind;
    // Text: the most characters imported; a longer value is cut (cut) or left out.
    size_t limit;
    bool cut;
};

// The eighteen values in the order the file lists them.
extern const ThemeRegName kThemeRegNames[THEME_REG_COUNT];
// The index in kThemeRegNames of a value name (case-insensitive), or -1.
int ThemeRegIndex(LPCWSTR name);

// The longest line the reader takes; a longer one is passed over whole.
constexpr size_t THEME_REG_LINE_MAX = 1024;

struct ThemeRegValues {
    bool present[THEME_REG_COUNT];
    WCHAR text[THEME_REG_COUNT][MAX_PATH];
    BYTE byte[THEME_REG_COUNT];
};

// The text after prefix on the first line that begins with it (a byte-order mark before
// the first line is passed over), up to CR, LF or NUL: at most limit - 1 characters into
// out, terminated. Returns the value's whole length, or -1 when no line begins with the
// prefix (out is then empty). Rewinds the file first.
long ReadRegTextValue(FILE* file, LPCWSTR prefix, WCHAR* out, size_t limit);

// Every value the file holds, each within its limits: texts without their closing quote,
// time formats cut to 19, paths of at most 259 characters, bytes clamped to the schema's
// range. A clock folder is taken as written; IsThemeClockFolder decides on it.
void ParseThemeReg(FILE* file, ThemeRegValues* values);

// Writes every present value into the settings key: texts as REG_SZ of 2 x length bytes,
// bytes as 1-byte REG_BINARY. A clock folder IsThemeClockFolder refuses is left out.
// False when the key cannot be opened or a write fails.
bool ImportThemeReg(const ThemeRegValues& values);
