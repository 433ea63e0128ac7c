// The store's seam filled with the pages: rows by setting name, the setters and pickers,
// and the refreshes.
#include "keep_awake.h"
#include "settings_globals.h"
#include "settings_shell.h"
#include "special_pages.h"
#include "table_rows.h"
#include "value_labels.h"

#include "store_ui.h"

namespace {

// FindSettingRow answers with a position in the static row data, and the same pair of indices is
// used on the live table, so both must keep the same order. The result points into
// g_settings.table: a write through it changes the row itself. A null name, or one no page edits,
// gives null.
SettingsItem* RowOf(LPCWSTR name) {
    int c = 0, i = 0;
    if (!FindSettingRow(name, &c, &i)) return nullptr;
    return &g_settings.table.items[c][i];
}

// On false *value is left as it was, so the caller must check the result before reading it.
bool GetItem(LPCWSTR name, int* value) {
    SettingsItem* row = RowOf(name);
    if (!row) return false;
    *value = row->value;
    return true;
}

// Stores the value as it comes, in the row's own unit and with no range check; a name without a
// row is ignored.
void SetItem(LPCWSTR name, int value) {
    if (SettingsItem* row = RowOf(name)) row->value = value;
}

// For the first five pickers the index asked for is returned as it came. For the others the
// setter's own result is passed on, so the caller should go by the return value.
int Select(StorePicker picker, int index) {
    switch (picker) {
    case StorePicker::SelectPasswordTime:
        SelectPasswordTime(index);
        return index;
    case StorePicker::SelectAlignAppointment:
        SelectAlignAppointment(index);
        return index;
    case StorePicker::SelectSliderPosition:
        SelectSliderPosition(index);
        return index;
    case StorePicker::SelectTextSize:
        SelectTextSize(index);
        return index;
    case StorePicker::SelectDisplayMode:
        SelectDisplayMode(index);
        return index;
    case StorePicker::SelectDateFormat:
        return SelectDateFormat(index);
    case StorePicker::SelectTimeFormat:
        return SelectTimeFormat(index);
    case StorePicker::SelectClockPath:
        return SelectClockPath(index);
    case StorePicker::SelectTime2Format:
        return SelectTime2Format(index);
    case StorePicker::SelectClock2Path:
        return SelectClock2Path(index);
    case StorePicker::SelectAppointmentTimeFormat:
        return SelectAppointmentTimeFormat(index);
    case StorePicker::SelectAppointmentDateFormat:
        return SelectAppointmentDateFormat(index);
    }
    return index;
}

void Refresh(StoreRefresh label) {
    switch (label) {
    case StoreRefresh::RefreshWallpaperLabel:
        RefreshWallpaperLabel();
        break;
    case StoreRefresh::RefreshWallpaperLLabel:
        RefreshWallpaperLLabel();
        break;
    case StoreRefresh::RefreshLockSoundItem:
        RefreshLockSoundItem();
        break;
    case StoreRefresh::RefreshUnlockSoundItem:
        RefreshUnlockSoundItem();
        break;
    case StoreRefresh::RefreshUnlockRunExeItem:
        RefreshUnlockRunExeItem();
        break;
    case StoreRefresh::UpdateSleepTimerLabel:
        UpdateSleepTimerLabel();
        break;
    }
}

void KeepAwake(bool on) {
    if (on)
        StartKeepAwakeTimer();
    else
        StopKeepAwakeTimer();
}

void ThemeText(ThemeTextLine which, LPCWSTR text) {
    SetThemeText((int)which, text);
}

} // namespace

// The members are filled by position, so the order here must match the order in which StoreUi
// declares them.
void InstallStoreUi() {
    SetStoreUi(StoreUi{GetItem, SetItem, Select, Refresh, ThemeText, StartThemeOverlay, KeepAwake,
                       FinishAndQuit});
}
