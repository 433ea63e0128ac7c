// Files of the theme's gfx folder by a prefix (a clock style, a sub-folder) and a name.
#pragma once

#include "base/types.h"
#include "common/image.h"

struct LockGlobals;

// "%s\gfx\%s%s" of the install folder; false when the path does not fit MAX_PATH.
bool GfxFilePath(const LockGlobals& g, WCHAR* path, LPCWSTR prefix, LPCWSTR name);
bool GfxFileExists(const LockGlobals& g, LPCWSTR prefix, LPCWSTR name);
// The picture at its own size; a missing or unreadable one leaves the Image empty.
BOOL LoadGfxFile(const LockGlobals& g, Image& image, LPCWSTR prefix, LPCWSTR name);
