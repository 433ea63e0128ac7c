// The theme swap: a theme load builds the new gfx folder beside the old one and commits
// with two folder renames under the named mutex THEME_SWAP_MUTEX; a save writes its
// package beside the old one. RecoverThemeSwap finishes or undoes whichever was cut
// short, so the phone always has one whole theme.
#pragma once

#include "base/types.h"

// The names of the swap's files and folders in the install folder.
inline constexpr const WCHAR THEME_GFX_DIR[] = u"gfx";
inline constexpr const WCHAR THEME_GFX_NEW[] = u"~gfx.new";
inline constexpr const WCHAR THEME_GFX_OLD[] = u"~gfx.old";
inline constexpr const WCHAR THEME_REG_FILE[] = u"theme.reg";
inline constexpr const WCHAR THEME_PACKAGE_FILE[] = u"theme.veyra";
inline constexpr const WCHAR THEME_PACKAGE_PART[] = u"~theme.veyra.part";
inline constexpr const WCHAR THEME_PACKAGE_OLD[] = u"~theme.veyra.old";

// Where the recovery writes its lines (every action is written); null: nowhere.
extern void (*g_theme_swap_log)(LPCWSTR text);
void ThemeSwapLog(LPCWSTR format, ...);

// The swap mutex, taken within wait_ms (WAIT_ABANDONED counts as taken); 0 when another
// holder keeps it. Release with ReleaseThemeSwap.
HANDLE TakeThemeSwap(DWORD wait_ms);
void ReleaseThemeSwap(HANDLE mutex);

// "%s\%s" of folder and name into out (MAX_PATH); false when it does not fit.
bool InstallPath(WCHAR* out, LPCWSTR folder, LPCWSTR name);

// Run first thing by every program that uses the theme. With a live holder of the mutex
// it does nothing, unless gfx is missing: then it waits up to 5 s for the holder.
void RecoverThemeSwap(LPCWSTR install_folder);
