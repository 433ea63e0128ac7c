// The store's globals, their first-run contents and the field lookup by value name.
#include "store_values.h"

#include "store_ui.h"

#include "process/modules.h"
#include "text/wstring.h"

#include <cstring>

SettingsValues g_values;
StoreContext g_store;

namespace {

// The value lists expand into one row per setting, with exactly one of the three pointers set. The
// rows point into the global g_values, so they stay valid for the whole run.
const StoreField* BuildFields(size_t* count) {
    static StoreField fields[] = {
#define VEYRA_BYTE_ENTRY(name) {u## #name, SETTING_BYTE, &g_values.name, nullptr, nullptr, 0},
#define VEYRA_DWORD_ENTRY(name) {u## #name, SETTING_DWORD, nullptr, &g_values.name, nullptr, 0},
#define VEYRA_TEXT_ENTRY(name, chars)                                                              \
    {u## #name, SETTING_TEXT, nullptr, nullptr, g_values.name, chars},
        VEYRA_BYTE_VALUES(VEYRA_BYTE_ENTRY) VEYRA_DWORD_VALUES(VEYRA_DWORD_ENTRY)
            VEYRA_TEXT_VALUES(VEYRA_TEXT_ENTRY)
#undef VEYRA_BYTE_ENTRY
#undef VEYRA_DWORD_ENTRY
#undef VEYRA_TEXT_ENTRY
    };
    *count = sizeof fields / sizeof fields[0];
    return fields;
}

} // namespace

const StoreField* StoreFields(size_t* count) {
    return BuildFields(count);
}

// Hands out a copy of the row, whose pointers still reach the live value. The field may be null
// for a mere test, and stays untouched when the name is unknown.
bool FindStoreField(LPCWSTR name, StoreField* field) {
    size_t n = 0;
    const StoreField* fields = BuildFields(&n);
    for (size_t i = 0; i < n; i++)
        if (SettingNameEquals(fields[i].name, name)) {
            if (field) *field = fields[i];
            return true;
        }
    return false;
}

void ResetStoreGlobals() {
    // Empties every text and gives 0 to the values that the loop below skips.
    memset(&g_values, 0, sizeof g_values);
    size_t n = 0;
    const StoreField* fields = BuildFields(&n);
    for (size_t i = 0; i < n; i++) {
        const SettingDef* def = FindSetting(fields[i].name);
        // Values flagged SETTING_KEEP_ON_RESET do get their default here, unlike in ResetSettings,
        // as there is nothing to keep yet.
        if (!def || (def->flags & SETTING_NO_DEFAULT)) continue;
        if (fields[i].byte) *fields[i].byte = (BYTE)def->value;
        if (fields[i].dword) *fields[i].dword = def->value;
    }
    // The first run differs from the service's defaults in these, and knows no password.
    g_values.S2AEndKey = 0;
    g_values.ShowBattery = 0;
    g_values.PasswordLock = 0;
    g_values.PasswordTime = 0;
    // Clears ProgramFolder too, so GetExeDirectory has to run after this function.
    memset(&g_store, 0, sizeof g_store);
    g_store.CallerIdAtSave = CALLER_ID_NOT_SAVED;
    UseStandInStoreUi();
}

void GetExeDirectory() {
    WCHAR path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(0, path, MAX_PATH);
    // A path that does not fit returns the full buffer size, MAX_PATH, which would put the
    // terminator one past the end.
    if (n >= MAX_PATH) n = MAX_PATH - 1;
    path[n] = 0;
    WCHAR* slash = wcsrchr(path, u'\\');
    if (slash) *slash = 0;
    memcpy(g_store.ProgramFolder, path, sizeof path);
}
