/*
 * Builds paths below the program folder in the caller's buffer, refusing those that do not fit,
 * and opens the language file through such a path.
 */
#include "settings_paths.h"

#include "store_values.h"

#include "file/crt_file.h"
#include "text/wprintf.h"
#include "text/wstring.h"

bool ProgramPath(LPCWSTR relative, WCHAR* out, size_t chars) {
    if (!out || chars == 0) return false;
    out[0] = 0;
    int n = _snwprintf(out, chars, u"%s\\%s", g_store.ProgramFolder, relative);
    // A negative count means the text was cut, and a count equal to chars leaves no room for the
    // terminator.
    if (n < 0 || (size_t)n >= chars) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool GfxPath(LPCWSTR name, WCHAR* out, size_t chars) {
    if (!out || chars == 0) return false;
    int n = _snwprintf(out, chars, u"%s\\gfx\\%s", g_store.ProgramFolder, name);
    if (n < 0 || (size_t)n >= chars) {
        out[0] = 0;
        return false;
    }
    return true;
}

FILE* OpenLangFile() {
    WCHAR path[MAX_PATH];
    if (!ProgramPath(u"lang.ini", path)) return nullptr;
    return _wfopen(path, u"rb");
}
