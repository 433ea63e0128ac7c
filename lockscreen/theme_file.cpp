/*
 * Builds paths into the theme's gfx folder in one place, so the existence check and the picture
 * load agree on names and length limit.
 */
#include "theme_file.h"

#include "common/helpers.h"
#include "common/image_load.h"
#include "lock_globals.h"
#include "text/wprintf.h"

bool GfxFilePath(const LockGlobals& g, WCHAR* path, LPCWSTR prefix, LPCWSTR name) {
    if (swprintf(path, MAX_PATH, u"%s\\gfx\\%s%s", g.InstallDir, prefix, name) >= 0) return true;
    // Leaves no cut-off path behind for a caller.
    path[0] = 0;
    return false;
}

bool GfxFileExists(const LockGlobals& g, LPCWSTR prefix, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    return GfxFilePath(g, path, prefix, name) && FileExists(path);
}

BOOL LoadGfxFile(const LockGlobals& g, Image& image, LPCWSTR prefix, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    if (!GfxFilePath(g, path, prefix, name)) {
        // LoadImageFile is not reached here, so an earlier picture must be emptied.
        ResetImage(image, TRUE);
        return 0;
    }
    return LoadImageFile(image, g.display, path, FitNone, 0, 0, FALSE);
}
