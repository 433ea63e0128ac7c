// Default: the schema's defaults in memory, through the pages' items and pickers, and
// the three sound and program paths emptied in the registry (kept for DiscardReset).
#include "store_reset.h"

#include "device_queries.h"
#include "store_ui.h"
#include "store_values.h"

#include "common/log.h"

#include "registry/state.h"
#include "text/wstring.h"

namespace {

// Ascending order matters here: PasswordTimeToIndex walks the table from its end and takes the
// first entry that is not above the value.
constexpr DWORD kPasswordTimes[] = {0, 60, 300, 900, 3600, 14400, 43200};
constexpr int kPasswordTimeCount = sizeof kPasswordTimes / sizeof kPasswordTimes[0];

// Ties one registry value to its two buffers, the kept copy in g_store and the live text in
// g_values. Both hold MAX_PATH characters, and the struct only borrows them.
struct ResetPath {
    const WCHAR* name;
    WCHAR* kept;
    WCHAR* value;
};

ResetPath* ResetPaths() {
    static ResetPath paths[3];
    paths[0] = {u"LockSound", g_store.ResetLockSound, g_values.LockSound};
    paths[1] = {u"UnlockSound", g_store.ResetUnlockSound, g_values.UnlockSound};
    paths[2] = {u"UnlockRunEXE", g_store.ResetUnlockRunExe, g_values.UnlockRunEXE};
    return paths;
}

// These four bytes reach their items through a picker, so the plain byte loop of CopyValuesToItems
// has to pass over them.
bool IsPickedByte(const WCHAR* name) {
    for (const WCHAR* n : {u"AlignAppointment", u"SliderPosition", u"TextSize", u"DisplayMode"})
        if (SettingNameEquals(n, name)) return true;
    return false;
}

// Without a select entry the index comes back unchanged, so the item still receives a usable
// number.
int Select(StorePicker picker, int index) {
    const StoreUi& ui = GetStoreUi();
    return ui.select ? ui.select(picker, index) : index;
}

void SetItem(LPCWSTR name, int value) {
    const StoreUi& ui = GetStoreUi();
    if (ui.set_item) ui.set_item(name, value);
}

} // namespace

DWORD PasswordTimeFromIndex(int index) {
    return (index >= 0 && index < kPasswordTimeCount) ? kPasswordTimes[index] : 0;
}

// Walks down from the longest time: 1000 s is below 3600 but not below 900, so it gives index 3.
// Below 60 s nothing matches and index 0 is left, which is why the loop stops before it.
int PasswordTimeToIndex(DWORD seconds) {
    for (int i = kPasswordTimeCount - 1; i > 0; i--)
        if (seconds >= kPasswordTimes[i]) return i;
    return 0;
}

void CopyValuesToItems() {
    SettingsValues& v = g_values;
    size_t count = 0;
    const StoreField* fields = StoreFields(&count);
    for (size_t i = 0; i < count; i++) {
        const StoreField& f = fields[i];
        // Dwords and texts have no byte pointer and drop out here. DebugOn has no page item, and
        // Save skips it in the same way.
        if (!f.byte || f.byte == &v.DebugOn || IsPickedByte(f.name)) continue;
        SetItem(f.name, *f.byte);
    }
    SetItem(u"PasswordTime",
            Select(StorePicker::SelectPasswordTime, PasswordTimeToIndex(v.PasswordTime)));
    SetItem(u"AlignAppointment", Select(StorePicker::SelectAlignAppointment, v.AlignAppointment));
    SetItem(u"SliderPosition", Select(StorePicker::SelectSliderPosition, v.SliderPosition));
    SetItem(u"TextSize", Select(StorePicker::SelectTextSize, v.TextSize));
    SetItem(u"DisplayMode", Select(StorePicker::SelectDisplayMode, v.DisplayMode));
    SetItem(u"CanonicalPrefix", (int)v.CanonicalPrefix);
    // The items count tenths of a second here and whole seconds for DelayBootUpMS. The division
    // drops the rest, so 250 ms shows as 2 and the next Save writes 200. The factors must match
    // those in CopyItemsToValues.
    SetItem(u"WakeupDelayMS", (int)(v.WakeupDelayMS / 100));
    SetItem(u"BlankOnTalkDelayMS", (int)(v.BlankOnTalkDelayMS / 100));
    SetItem(u"DelayBootUpMS", (int)(v.DelayBootUpMS / 1000));
}

void ResetSettings() {
    SettingsValues& v = g_values;
    size_t count = 0;
    const StoreField* fields = StoreFields(&count);
    for (size_t i = 0; i < count; i++) {
        const StoreField& f = fields[i];
        if (f.kind == SETTING_TEXT) continue;
        const SettingDef* def = FindSetting(f.name);
        // A value that the schema does not know, or flags as having no default or as kept, stays
        // as it is in memory.
        if (!def || (def->flags & (SETTING_NO_DEFAULT | SETTING_KEEP_ON_RESET))) continue;
        if (f.byte) *f.byte = (BYTE)def->value;
        if (f.dword) *f.dword = def->value;
    }
    // Set after the loop so that they win over the schema's values, and before CopyValuesToItems
    // so that the items show them.
    v.VibrationLED = FindVibrationLed();
    v.S2AEndKey = 1;
    v.ShowBattery = 1;
    CopyValuesToItems();

    struct Picked {
        StorePicker picker;
        const WCHAR* item;
        int index;
    } pickers[] = {
        {StorePicker::SelectDateFormat, u"DateFormat", 0},
        {StorePicker::SelectTimeFormat, u"TimeFormat", 0},
        {StorePicker::SelectClockPath, u"ClockPath", 0},
        {StorePicker::SelectTime2Format, u"Time2Format", 0},
        {StorePicker::SelectClock2Path, u"Clock2Path", 1},
        {StorePicker::SelectAppointmentTimeFormat, u"AppointmentTimeFormat", 0},
        {StorePicker::SelectAppointmentDateFormat, u"AppointmentDateFormat", 0},
    };
    for (const Picked& p : pickers)
        SetItem(p.item, Select(p.picker, p.index));

    // The paths are kept from the first Default only: a second one finds them empty.
    ResetPath* paths = ResetPaths();
    for (int i = 0; i < 3; i++) {
        if (!g_store.ResetPending) {
            paths[i].kept[0] = 0;
            RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, paths[i].name, paths[i].kept,
                              MAX_PATH);
        }
        // The registry is changed at once, without waiting for Save, which is why leaving without
        // Save needs DiscardReset.
        if (FAILED(RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, paths[i].name, u"")))
            WriteLog(u"Cannot empty %s", paths[i].name);
        paths[i].value[0] = 0;
    }
    // Set only after the loop, because each of the three paths tests the flag to decide whether to
    // keep its old text.
    g_store.ResetPending = true;
}

// Restores the registry only; the texts in g_values stay empty.
void DiscardReset() {
    if (!g_store.ResetPending) return;
    ResetPath* paths = ResetPaths();
    for (int i = 0; i < 3; i++) {
        if (!paths[i].kept[0]) continue;
        WCHAR now[MAX_PATH] = {};
        // A missing value counts as empty and is restored. Other read errors leave the value
        // alone, since its present content is unknown.
        HRESULT hr =
            RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, paths[i].name, now, MAX_PATH);
        // A value chosen since (the browser, a theme) wins over the one Default emptied.
        if (SUCCEEDED(hr) ? now[0] != 0 : hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) continue;
        if (FAILED(
                RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, paths[i].name, paths[i].kept)))
            WriteLog(u"Cannot restore %s", paths[i].name);
    }
    g_store.ResetPending = false;
}
