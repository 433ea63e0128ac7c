// The interface table, and the stand-in that answers for the pages until they exist.
#include "store_ui.h"

#include "store_reset.h"
#include "store_values.h"

#include "registry/state.h"
#include "text/utf.h"
#include "text/wstring.h"

#include <map>

namespace {

// All entries are null until SetStoreUi runs, which is why the store tests an entry before calling
// it.
StoreUi g_ui;
std::vector<std::string> g_calls;
void (*g_echo)(const std::string&) = nullptr;

// Keys are folded names, so each lookup and store has to go through Folded.
std::map<std::u16string, int>& Items() {
    static std::map<std::u16string, int> items;
    return items;
}

// Adds 32 to the letters A to Z only, so "AutoStart" and "Autostart" share the key "autostart". A
// null name gives an empty key.
std::u16string Folded(LPCWSTR name) {
    std::u16string s;
    for (; name && *name; name++)
        s += (*name >= u'A' && *name <= u'Z') ? (char16_t)(*name + 32) : *name;
    return s;
}

void Record(const std::string& call) {
    g_calls.push_back(call);
    if (g_echo) g_echo(call);
}

// The built-in English presets of the pickers (the last slot of each takes a stored
// text that matches none).
struct Presets {
    // The position in texts is the index the page item keeps, so reordering a list changes what a
    // given index selects. The array is borrowed, not copied.
    const WCHAR* const* texts;
    int count;
    bool ignore_case;
};
const WCHAR* const kDatePresets[] = {u"dddd', 'd MMMM", u"dddd', 'MMMM d", u"d MMMM', 'dddd"};
// Shared by both clocks, TimeFormat and Time2Format.
const WCHAR* const kTimePresets[] = {u"H':'mm", u"h':'mm tt", u"h':'mm':'ss tt"};
const WCHAR* const kClockPresets[] = {u"clock\\",  u"clockH\\", u"clockA\\",
                                      u"clockD\\", u"clockS\\", u""};
const WCHAR* const kAptTimePresets[] = {u"h':'mmt", u"h':'mmtt", u"H':'mm"};
const WCHAR* const kAptDatePresets[] = {u"", u"ddd', 'd' 'MMM", u"d'/'M"};

// Works in two directions: PICKER_FIND_STORED turns the stored text into an index and leaves the
// text alone, while another index writes its preset over the text.
int PickText(const Presets& p, WCHAR* value, size_t chars, int index) {
    if (index == PICKER_FIND_STORED) {
        // The first match wins. With case ignored, a stored "CLOCKA\" is found as index 2 of the
        // clock folders.
        for (int i = 0; i < p.count; i++) {
            bool same =
                p.ignore_case ? _wcsicmp(p.texts[i], value) == 0 : wcscmp(p.texts[i], value) == 0;
            if (same) return i;
        }
        return p.count - 1; // the stored text stays, as the custom entry
    }
    // An index outside the list falls back to the first preset, so 3 in a list of three selects
    // and returns 0.
    if (index < 0 || index >= p.count) index = 0;
    StringCchCopyW(value, chars, p.texts[index]);
    return index;
}

// Sets the value in g_values and returns the index that the caller puts into the item. It does not
// touch the item itself.
int StandInSelect(StorePicker picker, int index) {
    Record(std::string(StorePickerName(picker)) + "(" + std::to_string(index) + ")");
    SettingsValues& v = g_values;
    switch (picker) {
    case StorePicker::SelectPasswordTime:
        v.PasswordTime = PasswordTimeFromIndex(index);
        return index;
    case StorePicker::SelectAlignAppointment:
        v.AlignAppointment = (BYTE)index;
        return index;
    case StorePicker::SelectSliderPosition:
        v.SliderPosition = (BYTE)index;
        return index;
    case StorePicker::SelectTextSize:
        v.TextSize = (BYTE)index;
        return index;
    case StorePicker::SelectDisplayMode:
        v.DisplayMode = (BYTE)index;
        return index;
    case StorePicker::SelectDateFormat:
        // The buffer sizes passed here and below repeat those of VEYRA_TEXT_VALUES and have to
        // change with them.
        return PickText({kDatePresets, 3, false}, v.DateFormat, 50, index);
    case StorePicker::SelectTimeFormat:
        return PickText({kTimePresets, 3, false}, v.TimeFormat, 20, index);
    case StorePicker::SelectClockPath:
        return PickText({kClockPresets, 6, true}, v.ClockPath, 50, index);
    case StorePicker::SelectTime2Format:
        return PickText({kTimePresets, 3, false}, v.Time2Format, 20, index);
    case StorePicker::SelectClock2Path:
        return PickText({kClockPresets, 6, true}, v.Clock2Path, 50, index);
    case StorePicker::SelectAppointmentTimeFormat:
        return PickText({kAptTimePresets, 3, true}, v.AppointmentTimeFormat, 20, index);
    case StorePicker::SelectAppointmentDateFormat:
        return PickText({kAptDatePresets, 3, true}, v.AppointmentDateFormat, 50, index);
    }
    return index;
}

// The destination must hold MAX_PATH characters, as the path fields of g_values do.
void ReadPath(LPCWSTR name, WCHAR* path) {
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, path, MAX_PATH);
}

// Data goes from the registry to g_values and, for the sounds and the program, on to the item. A
// path therefore has to be in the registry before its refresh is called.
void StandInRefresh(StoreRefresh label) {
    Record(std::string(StoreRefreshName(label)) + "()");
    SettingsValues& v = g_values;
    switch (label) {
    case StoreRefresh::RefreshWallpaperLabel:
        ReadPath(u"Wallpaper", v.Wallpaper);
        break;
    case StoreRefresh::RefreshWallpaperLLabel:
        ReadPath(u"WallpaperL", v.WallpaperL);
        break;
    case StoreRefresh::RefreshLockSoundItem:
        ReadPath(u"LockSound", v.LockSound);
        // The item is a plain switch: 1 when a path is stored, 0 when it is empty.
        StandInSetItem(u"LockSound", v.LockSound[0] != 0);
        break;
    case StoreRefresh::RefreshUnlockSoundItem:
        ReadPath(u"UnlockSound", v.UnlockSound);
        StandInSetItem(u"UnlockSound", v.UnlockSound[0] != 0);
        break;
    case StoreRefresh::RefreshUnlockRunExeItem:
        ReadPath(u"UnlockRunEXE", v.UnlockRunEXE);
        StandInSetItem(u"UnlockRunEXE", v.UnlockRunEXE[0] != 0);
        break;
    // Has no path to read, so the recorded call is its whole effect.
    case StoreRefresh::UpdateSleepTimerLabel:
        break;
    }
}

void StandInThemeText(ThemeTextLine which, LPCWSTR text) {
    Record(std::string("theme_text(") + ThemeTextLineName(which) + ", " + Utf16ToUtf8(text) + ")");
}

void StandInOverlayStart() {
    Record("theme_overlay_start()");
}

void StandInKeepAwake(bool on) {
    Record(on ? "keep_awake(1)" : "keep_awake(0)");
}

void StandInFinishAndQuit() {
    Record("finish_and_quit()");
}

} // namespace

// The table is copied, so the caller may pass a temporary, as UseStandInStoreUi does.
void SetStoreUi(const StoreUi& ui) {
    g_ui = ui;
}

// Refers to the live table: a reference held across SetStoreUi sees the new entries.
const StoreUi& GetStoreUi() {
    return g_ui;
}

// The enum value indexes the array, so the names must stay in the order of StorePicker and a new
// picker needs its name here.
const char* StorePickerName(StorePicker picker) {
    static const char* const names[] = {
        "SelectPasswordTime",
        "SelectAlignAppointment",
        "SelectSliderPosition",
        "SelectTextSize",
        "SelectDisplayMode",
        "SelectDateFormat",
        "SelectTimeFormat",
        "SelectClockPath",
        "SelectTime2Format",
        "SelectClock2Path",
        "SelectAppointmentTimeFormat",
        "SelectAppointmentDateFormat",
    };
    return names[(int)picker];
}

// Bound to the order of StoreRefresh in the same way.
const char* StoreRefreshName(StoreRefresh label) {
    static const char* const names[] = {
        "RefreshWallpaperLabel",  "RefreshWallpaperLLabel",  "RefreshLockSoundItem",
        "RefreshUnlockSoundItem", "RefreshUnlockRunExeItem", "UpdateSleepTimerLabel",
    };
    return names[(int)label];
}

// Bound to the order of ThemeTextLine. These short names also appear in the task descriptions.
const char* ThemeTextLineName(ThemeTextLine which) {
    static const char* const names[] = {"status", "file", "message"};
    return names[(int)which];
}

// Starts with no items and no recorded calls, but an echo set earlier stays in place.
void UseStandInStoreUi() {
    StandInClearItems();
    StandInClearCalls();
    // The functions are matched to the members of StoreUi by position, so this list follows the
    // order of their declaration.
    SetStoreUi({StandInGetItem, StandInSetItem, StandInSelect, StandInRefresh, StandInThemeText,
                StandInOverlayStart, StandInKeepAwake, StandInFinishAndQuit});
}

// Refers to the live list: later calls add to it and a clear empties it.
const std::vector<std::string>& StandInCalls() {
    return g_calls;
}

void StandInClearCalls() {
    g_calls.clear();
}

// Null turns the echo off; calls are still recorded.
void StandInSetEcho(void (*echo)(const std::string& call)) {
    g_echo = echo;
}

// A null value pointer just asks whether the item exists. When it does not, the target keeps its
// content.
bool StandInGetItem(LPCWSTR name, int* value) {
    auto it = Items().find(Folded(name));
    if (it == Items().end()) return false;
    if (value) *value = it->second;
    return true;
}

void StandInSetItem(LPCWSTR name, int value) {
    // Creates the item on first use and overwrites it afterwards.
    Items()[Folded(name)] = value;
}

void StandInClearItems() {
    Items().clear();
}
