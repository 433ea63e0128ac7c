// Any bytes as lang.ini: every lookup the Parts make of it at three capacities, the
// language rows, and the check a new lang.ini must pass.
#include "language_pack.h"

#include "common/lang.h"
#include "text/wprintf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    static const WCHAR* const kTexts[] = {
        u"s_ChangeLanguage=", u"s_ExceptionEXE=",  u"s_ExceptionHints=",
        u"s_SavingTheme=",    u"s_LoadingTheme=",  u"s_InvalidTheme=",
        u"s_CheckingTheme=",  u"s_ThemeNotSaved=", u"s_BadTheme="};
    WCHAR out[260], key[64];
    for (int capacity : {1, 20, 260}) {
        for (const LanguageRow& row : LanguageTable) {
            _snwprintf(key, 64, u"l_%s=", row.english);
            ReadLangString(file, key, out, row.native, capacity);
        }
        for (const WCHAR* k : kTexts)
            ReadLangString(file, k, out, u"default", capacity);
    }
    LanguageRows(file);
    fclose(file);
    LanguageFileAcceptable(data, size);
    return 0;
}
