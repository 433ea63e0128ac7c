// The settings pages row by row: label, kind, limit, dependency and first value, the
// option texts read right after their rows, and the device tests that disable rows.
#include "settings_table.h"

#include "settings_globals.h"
#include "settings_paths.h"
#include "table_rows.h"
#include "value_labels.h"

#include "small_routines.h"
#include "store_reset.h"
#include "store_ui.h"
#include "device_queries.h"

#include "common/lang.h"
#include "common/log.h"
#include "text/wstring.h"
#include "window/window.h"

#include <cstdio>

namespace {

// A key in lang.ini and the text used when the file or the key is missing.
struct LangText {
    LPCWSTR key, def;
};

// N comes from the slot array itself, so the length passed on cannot differ from the real one. The
// caller must keep count within both arrays.
template <size_t N>
void ReadTexts(FILE* lang, const LangText* texts, WCHAR (*slots)[N], int count) {
    for (int i = 0; i < count; i++)
        ReadLangString(lang, texts[i].key, slots[i], texts[i].def, (int)N);
}

const LangText kPasswordTimes[7] = {
    {u"s_Immediately=", u"Immediately"},       {u"s_After1minute=", u"After 1 minute"},
    {u"s_After5minutes=", u"After 5 minutes"}, {u"s_After15minutes=", u"After 15 minutes"},
    {u"s_After1hour=", u"After 1 hour"},       {u"s_After4hours=", u"After 4 hours"},
    {u"s_After12hours=", u"After 12 hours"},
};
// Date pictures in the Windows form, where quoted parts are literal: the first gives the likes of
// "Monday, 5 January".
const LangText kDateFormats[3] = {
    {u"s_DefaultDateFormat1=", u"dddd', 'd MMMM"},
    {u"s_DefaultDateFormat2=", u"dddd', 'MMMM d"},
    {u"s_DefaultDateFormat3=", u"d MMMM', 'dddd"},
};
const LangText kTimeFormats[3] = {
    {u"s_DefaultTimeFormat1=", u"H':'mm"},
    {u"s_DefaultTimeFormat2=", u"h':'mm tt"},
    {u"s_DefaultTimeFormat3=", u"h':'mm':'ss tt"},
};
const LangText kClockPaths[6] = {
    {u"s_DefaultClockPath1=", u"clock\\"},  {u"s_DefaultClockPath2=", u"clockH\\"},
    {u"s_DefaultClockPath3=", u"clockA\\"}, {u"s_DefaultClockPath4=", u"clockD\\"},
    {u"s_DefaultClockPath5=", u"clockS\\"}, {u"s_DefaultClockPath6=", u""},
};
const LangText kAptDateFormats[3] = {
    {u"s_DefaultAptDateFormat1=", u""},
    {u"s_DefaultAptDateFormat2=", u"ddd', 'd' 'MMM"},
    {u"s_DefaultAptDateFormat3=", u"d'/'M"},
};
const LangText kAptTimeFormats[3] = {
    {u"s_DefaultAptTimeFormat1=", u"h':'mmt"},
    {u"s_DefaultAptTimeFormat2=", u"h':'mmtt"},
    {u"s_DefaultAptTimeFormat3=", u"H':'mm"},
};
// Names copied as they stand; unlike the tables above, they are not looked up in lang.ini.
const LPCWSTR kWeatherSources[8] = {
    u"",
    u"Spb Weather 1.x",
    u"Weather Panel",
    u"Pocket Weather",
    u"HTC Home Weather",
    u"UserWeather",
    u"TouchFLO 2D Weather",
    u"TouchFLO 3D Weather",
};
const LPCWSTR kDisplayModes[3] = {u"RawBuffer", u"DirectDraw", u"GDI"};

// The row's first value from the loaded settings, in the unit the row keeps.
int32_t StoredValue(LPCWSTR setting) {
    StoreField f;
    if (!setting || !FindStoreField(setting, &f)) return 0;
    if (f.byte) return *f.byte;
    if (!f.dword) return 0;
    return SettingToItem(setting, *f.dword);
}

// The casts lose nothing, as categories stay below 14 and items below 20.
void Locate(ItemLocator& at, int category, int item) {
    at.category = (BYTE)category;
    at.item = (BYTE)item;
}

// The option texts and labels that belong right after one row.
void AfterRow(FILE* lang, int category, int item) {
    SettingsGlobals& g = g_settings;
    OptionTexts& o = g.options;
    SettingsTable& t = g.table;
    SettingsItem& row = t.items[category][item];
    switch (row.kind) {
    case KindPassword:
        Locate(t.PasswordLockItem, category, item);
        break;
    case KindPasswordTime:
        ReadTexts(lang, kPasswordTimes, o.PasswordTimeNames, 7);
        row.value = PasswordTimeToIndex(g_values.PasswordTime);
        SelectPasswordTime(row.value);
        break;
    case KindDateFormat:
        // The presets are read before the picker runs, and the index it returns replaces the value
        // StoredValue gave. The other format and path rows with presets keep the same order.
        ReadTexts(lang, kDateFormats, o.DateFormatPresets, 3);
        row.value = SelectDateFormat(PICKER_FIND_STORED);
        break;
    case KindTimeFormat:
        ReadTexts(lang, kTimeFormats, o.TimeFormatPresets, 3);
        row.value = SelectTimeFormat(PICKER_FIND_STORED);
        break;
    case KindClockPath:
        ReadTexts(lang, kClockPaths, o.ClockPathPresets, 6);
        row.value = SelectClockPath(PICKER_FIND_STORED);
        break;
    case KindTime2Format:
        row.value = SelectTime2Format(PICKER_FIND_STORED);
        break;
    case KindClock2Path:
        row.value = SelectClock2Path(PICKER_FIND_STORED);
        break;
    case KindWeather:
        for (int i = 0; i < 8; i++)
            StringCchCopyW(o.WeatherSourceNames[i], 50, kWeatherSources[i]);
        // Here the stored value is already the choice, so it is handed to the picker and the row
        // keeps it.
        SelectShowWeather(row.value);
        break;
    case KindAlign:
        SelectAlignAppointment(row.value);
        break;
    case KindAptDateFormat:
        ReadTexts(lang, kAptDateFormats, o.AptDateFormatPresets, 3);
        row.value = SelectAppointmentDateFormat(PICKER_FIND_STORED);
        break;
    case KindAptTimeFormat:
        ReadTexts(lang, kAptTimeFormats, o.AptTimeFormatPresets, 3);
        row.value = SelectAppointmentTimeFormat(PICKER_FIND_STORED);
        break;
    case KindWallpaper:
        RefreshWallpaperLabel();
        break;
    case KindWallpaperL:
        RefreshWallpaperLLabel();
        break;
    case KindSliderAlign:
        SelectSliderPosition(row.value);
        break;
    case KindTextSize:
        SelectTextSize(row.value);
        break;
    case KindSleepTimer:
        // This title replaces the label read from the row table, so the row and the sleep timer
        // page share one text.
        StringCchCopyW(row.label, TABLE_TEXT_CHARS, g.texts.SleepTimerTitle);
        Locate(t.SleepTimerItem, category, item);
        UpdateSleepTimerLabel();
        break;
    case KindLockSound:
        // The refresh takes no row as argument, so the locator is set before it runs. The unlock
        // sound follows the same order.
        Locate(t.LockSoundItem, category, item);
        RefreshLockSoundItem();
        break;
    case KindUnlockSound:
        Locate(t.UnlockSoundItem, category, item);
        RefreshUnlockSoundItem();
        break;
    case KindUnlockRunExe:
        // Only the place is noted here; BuildSettingsTable refreshes this row after the whole
        // table is filled.
        Locate(t.UnlockRunExeItem, category, item);
        break;
    case KindDisplayMode:
        for (int i = 0; i < 3; i++)
            StringCchCopyW(o.DisplayModeNames[i], 20, kDisplayModes[i]);
        SelectDisplayMode(row.value);
        break;
    case KindExceptions:
        // The copy runs the other way from the sleep timer: the row's label becomes the title of
        // the exceptions page.
        StringCchCopyW(g.texts.ExceptionsTitle, 50, row.label);
        ReadLangString(lang, u"s_ExceptionHints=", g.texts.ExceptionHintText,
                       u"Maximum 20 entries.", 50);
        break;
    }
}

// The rows a device test disables; they keep their values.
BYTE DeviceDependency(BYTE test, BYTE depends) {
    bool present = true;
    switch (test) {
    case DeviceStylus:
        present = HasStylusSensor();
        break;
    case DeviceKeyboard:
        present = HasSlidingKeyboard();
        break;
    case DeviceManila:
        present = CheckFileExists(u"\\windows\\manila.exe");
        break;
    case DeviceStartMenu65:
        present = FindWindowW(u"MSSTARTMENU", nullptr) != 0;
        break;
    default:
        // A row without a device test keeps its own dependency.
        return depends;
    }
    // With a keyboard row that depends on 3, a device that has the keyboard leaves 3, so the row
    // follows item 2; without one it becomes 255 and stays disabled.
    return present ? depends : ALWAYS_DISABLED;
}

} // namespace

SettingsItem* LocatedItem(SettingsTable& table, ItemLocator at) {
    // Zero in both fields stands for a locator not yet set, so the first row of the first page
    // cannot be reached through one.
    if (at.category == 0 && at.item == 0) return nullptr;
    if (at.category >= CATEGORY_COUNT || at.item >= ITEMS_PER_CATEGORY) return nullptr;
    return &table.items[at.category][at.item];
}

// LoadUiTexts must have run, since some rows take their text from it. A missing lang.ini does not
// stop the build: the rows then get their default labels.
void BuildSettingsTable() {
    SettingsGlobals& g = g_settings;
    SettingsTable& t = g.table;
    FILE* lang = OpenLangFile();
    for (int c = 0; c < CATEGORY_COUNT; c++) {
        int count = 0;
        const RowDef* rows = CategoryRows(c, &count);
        for (int i = 0; i < count; i++) {
            const RowDef& def = rows[i];
            SettingsItem& row = t.items[c][i];
            // Cleared first, so that a row with neither a key nor a label to copy ends up with an
            // empty label and no leftovers.
            row = SettingsItem{};
            // The copied row belongs to the same page and must stand above this one, because rows
            // are filled from the top: row 5 can copy from row 2, but not from row 7.
            if (def.copy_label >= 0)
                StringCchCopyW(row.label, TABLE_TEXT_CHARS, t.items[c][def.copy_label].label);
            else if (def.key)
                ReadLangString(lang, def.key, row.label, def.def, TABLE_TEXT_CHARS);
            row.kind = def.kind;
            row.maximum = def.maximum;
            row.dependsOn = DeviceDependency(def.device, def.depends);
            row.value = StoredValue(def.setting);
            // Comes last for the row, as it reads the kind, label and value just set and may
            // overwrite the value.
            AfterRow(lang, c, i);
        }
        t.categories[c].count = (BYTE)count;
        if (DebugLog()) WriteLog(u"%s (%d)", t.categories[c].title, count);
    }
    // This limit is known only at run time, so it replaces the one from the row table. Here and in
    // the locators below, rows are named by fixed page and row numbers, which must be changed
    // together with the row tables.
    t.items[8][3].maximum = g_values.VibrationLedMax;
    Locate(t.GifItems, 5, 4);
    Locate(t.VibrationLedItem, 8, 3);
    Locate(t.HapticFeedbackItem, 8, 4);
    Locate(t.UnlockToHomeItem, 11, 8);
    // These two run after the loop and the locators, when every row they may touch is in place.
    RefreshUnlockRunExeItem();
    UpdateGifItems();
    if (lang) fclose(lang);
}
