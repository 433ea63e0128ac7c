// The settings the lock screen reads from the settings key, its one-byte registry
// helpers and the re-reading of the wallpaper paths.
#pragma once

#include "settings_schema.h"

#include "base/types.h"
#include "registry/registry.h"

struct LockGlobals;

// Once per process at start-up: every value in its order with its limits and derived
// rules; a key that cannot be opened leaves every field at its built-in default.
void LoadSettings(LockGlobals& g);
// PasswordLock and SavedPassword, at every unlock decision.
void LoadPasswordSettings(LockGlobals& g);
// NoSystemLock := 1 when the system's own password hint can be read.
void CheckSystemPasswordHint(LockGlobals& g);
// Wallpaper and WallpaperL again; a missing value leaves its field.
void ReloadWallpaperPaths(LockGlobals& g);

bool ReadRegByte(HKEY root, LPCWSTR subkey, LPCWSTR name, BYTE* out);
bool WriteRegByte(HKEY root, LPCWSTR subkey, LPCWSTR name, BYTE value);
