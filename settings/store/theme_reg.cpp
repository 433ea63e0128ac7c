/*
 * Moves theme settings between the running store, a theme.reg text file and the registry. The
 * table kThemeRegNames drives both directions: its index links a name and kind to the same slot in
 * ThemeRegValues. Saving writes a set of values out as registry text; loading parses the file,
 * imports the values and then posts the texts.
 */
#include "theme_reg.h"

#include "store_tasks.h"
#include "store_values.h"
#include "text_file.h"
#include "theme_clock_folder.h"

#include "common/helpers.h"
#include "common/log.h"
#include "file/crt_file.h"
#include "registry/registry.h"
#include "text/wprintf.h"
#include "text/wstring.h"

void CurrentThemeRegValues(ThemeRegValues* values) {
    *values = ThemeRegValues{};
    for (int i = 0; i < THEME_REG_COUNT; i++) {
        StoreField f;
        // A name without a store field keeps present false and its initial value.
        if (!FindStoreField(kThemeRegNames[i].name, &f)) continue;
        values->present[i] = true;
        if (f.text)
            StringCchCopyW(values->text[i], MAX_PATH, f.text);
        else if (f.byte)
            values->byte[i] = *f.byte;
    }
}

void SaveThemeReg(const ThemeRegValues& values) {
    TextFile file;
    OpenTextFile(file, u"theme.reg");
    WriteTextLineF(file, u"Windows Registry Editor Version 5.00");
    WriteTextLineF(file, u"");
    WriteTextLineF(file, u"[HKEY_CURRENT_USER\\%s]", SETTINGS_KEY);
    // Writes each name of the table without consulting present.
    for (int i = 0; i < THEME_REG_COUNT; i++) {
        const ThemeRegName& def = kThemeRegNames[i];
        if (def.kind == ThemeRegText)
            WriteRegStringLine(file, def.name, values.text[i]);
        else
            WriteRegByteLine(file, def.name, values.byte[i]);
    }
    CloseAndClearTextFile(file);
}

void PostImportedTexts(const ThemeRegValues& values) {
    for (int i = 0; i < THEME_REG_COUNT; i++) {
        if (!values.present[i] || kThemeRegNames[i].kind != ThemeRegText) continue;
        // The texts at indexes 1 and 3 are posted only if they pass the clock folder test, so
        // these indexes depend on the table's order.
        if ((i == 1 || i == 3) && !IsThemeClockFolder(values.text[i])) continue;
        PostImportedText(i, values.text[i]);
    }
}

// Parses the whole file to pick out one byte value. The file stays open for the caller to close.
bool ImportThemeRegByte(FILE* file, HKEY key, LPCWSTR name) {
    ThemeRegValues all;
    ParseThemeReg(file, &all);
    int i = ThemeRegIndex(name);
    // The index test comes first because a negative index must not reach the table.
    if (i < 0 || kThemeRegNames[i].kind != ThemeRegByte || !all.present[i]) return false;
    if (StoreDebugOn()) WriteLog(u"LoadThemeReg %s=%d", kThemeRegNames[i].name, all.byte[i]);
    return RegSetValueExW(key, kThemeRegNames[i].name, 0, REG_BINARY, &all.byte[i], 1) ==
           ERROR_SUCCESS;
}

bool LoadThemeReg() {
    if (StoreDebugOn()) WriteLog(u"LoadThemeReg");
    WCHAR path[MAX_PATH];
    if (!ProgramFilePath(u"theme.reg", path)) return false;
    FILE* file = _wfopen(path, u"rb");
    if (!file) return false;
    ThemeRegValues values;
    ParseThemeReg(file, &values);
    fclose(file);
    if (StoreDebugOn()) {
        for (int i = 0; i < THEME_REG_COUNT; i++) {
            if (!values.present[i]) continue;
            if (kThemeRegNames[i].kind == ThemeRegText)
                WriteLog(u"LoadThemeReg %s=%s", kThemeRegNames[i].name, values.text[i]);
            else
                WriteLog(u"LoadThemeReg %s=%d", kThemeRegNames[i].name, values.byte[i]);
        }
    }
    // Texts are posted only after the import has succeeded; a failed import ends the load with
    // none posted.
    if (!ImportThemeReg(values)) return false;
    PostImportedTexts(values);
    return true;
}
