// Which texts may name a clock digit folder under gfx: the theme load deletes and the
// theme save packs through this name, so it must stay inside gfx.
#pragma once

#include "base/types.h"

// The longest clock folder name, without its trailing backslash.
constexpr size_t THEME_CLOCK_NAME_MAX = 47;

// True for 1..47 characters of A-Z a-z 0-9 space _ . - (not "." or "..", not ending in a
// dot or a space) followed by one backslash, and for the empty text (no folder).
bool IsThemeClockFolder(LPCWSTR text);
