// Handing the user's choice to the other programs: values under the settings key that
// their registry watches see change.
#pragma once

#include "base/types.h"

// Writes the value empty, then 100 ms later the text with its terminator, so a watch
// reports the choice even when the same text is chosen again. 1, or 0 when a write fails.
BOOL StoreResultString(LPCWSTR value_name, LPCWSTR text);
// Writes "folder\" with its terminator in one write. 0, writing nothing, when the key
// cannot be opened or "folder\" does not fit a path.
BOOL StoreWallpaperFolder(LPCWSTR value_name, LPCWSTR folder);
