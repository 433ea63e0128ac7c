// The start-up check that the installed theme holds every required picture.
#include "lock_screen_draw.h"

#include "common/helpers.h"
#include "lock_globals.h"
#include "text/wprintf.h"
#include "theme_files.h"

bool CheckThemeFiles(LockGlobals& g, WCHAR* buffer, size_t size) {
    for (const WCHAR* name : kThemeFiles) {
        // A path too long for the buffer cannot be opened: it counts as missing.
        int n = swprintf(buffer, size, u"%s\\gfx\\%s", g.InstallDir, name);
        if (n < 0 || !FileExists(buffer)) return false;
    }
    return true;
}
