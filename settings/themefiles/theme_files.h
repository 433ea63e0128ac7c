// The pictures a complete theme holds in the gfx folder. The lock screen refuses to start
// without any of them; the settings program checks installed themes and theme packages
// against the same list. Data only, so every program can link it.
#pragma once

#include "base/types.h"

// Every required picture, in the order the checks name the first missing one.
constexpr int THEME_FILE_COUNT = 44;
// The first THEME_IMAGE_LIST_COUNT names are the settings program's image list; the last
// one ("pbutton.png") the package check requires on top of them.
constexpr int THEME_IMAGE_LIST_COUNT = 43;

extern const WCHAR* const kThemeFiles[THEME_FILE_COUNT];
// The settings program's image list: the first THEME_IMAGE_LIST_COUNT names.
inline const WCHAR* const* const ThemeImageList = kThemeFiles;
