// The installed theme: every picture of the image list must be in the gfx folder.
#include "settings_paths.h"
#include "settings_shell.h"

#include "small_routines.h"
#include "theme_files.h"

#include "text/wstring.h"

bool CheckThemeImages(WCHAR* missing, size_t chars) {
    for (int i = 0; i < THEME_IMAGE_LIST_COUNT; i++) {
        WCHAR path[MAX_PATH];
        // A path that does not fit counts as missing; the name alone is then reported.
        bool fits = GfxPath(ThemeImageList[i], path);
        if (fits && CheckFileExists(path)) continue;
        StringCchCopyW(missing, chars, fits ? path : ThemeImageList[i]);
        return false;
    }
    return true;
}
