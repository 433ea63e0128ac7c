// The labels of the five paths the browser writes, the GIF rows that follow the
// wallpapers, and the sleep timer's time left.
#include "label_styles.h"
#include "settings_globals.h"
#include "value_labels.h"

#include "common/file_kinds.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"

#include <cstring>

namespace {

// The wallpaper rows have fixed places, unlike the sound, program and timer rows, whose locators
// are kept in the settings table.
constexpr ItemLocator kWallpaperRow{5, 0}, kWallpaperLRow{5, 1};
constexpr long long TICKS_PER_SECOND = 10000000LL;

void ReadPath(LPCWSTR name, WCHAR* path) {
    // A missing or unreadable value is no path.
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, path, MAX_PATH)))
        path[0] = 0;
}

void PathLabel(ItemLocator at, const WCHAR* path) {
    // A locator outside the table draws nothing instead of writing past the label array.
    if (at.category >= CATEGORY_COUNT || at.item >= ITEMS_PER_CATEGORY) return;
    RenderLabel(g_settings.images.ItemLabels[at.category][at.item], path, LabelPath);
}

// Reads the path, renders it and marks its row chosen; the row's locator must be set.
void RefreshChosenItem(LPCWSTR name, WCHAR* path, ItemLocator at) {
    ReadPath(name, path);
    SettingsItem* item = LocatedItem(g_settings.table, at);
    // The path is already in its g_values field by now, so that stays current even when the table
    // has no such row.
    if (!item) return;
    PathLabel(at, path);
    item->value = path[0] != 0;
}

// Adds to the end of the text and does nothing once the buffer is full. Formats that use only the
// word ignore the number passed after it.
void Append(WCHAR* out, size_t chars, const WCHAR* format, const WCHAR* word, int number) {
    size_t used = wcsnlen(out, chars);
    if (used + 1 >= chars) return;
    _snwprintf(out + used, chars - used, format, word, number);
}

// Local time in units of 100 ns. The end time it is compared with must be local time too, or the
// time left is off by the zone's offset.
long long NowTicks() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME ft{};
    SystemTimeToFileTime(&now, &ft);
    return (long long)(((unsigned long long)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

} // namespace

void RefreshWallpaperLabel() {
    ReadPath(u"Wallpaper", g_values.Wallpaper);
    PathLabel(kWallpaperRow, g_values.Wallpaper);
}

void RefreshWallpaperLLabel() {
    ReadPath(u"WallpaperL", g_values.WallpaperL);
    PathLabel(kWallpaperLRow, g_values.WallpaperL);
}

void RefreshLockSoundItem() {
    RefreshChosenItem(u"LockSound", g_values.LockSound, g_settings.table.LockSoundItem);
}

void RefreshUnlockSoundItem() {
    RefreshChosenItem(u"UnlockSound", g_values.UnlockSound, g_settings.table.UnlockSoundItem);
}

void RefreshUnlockRunExeItem() {
    SettingsTable& t = g_settings.table;
    RefreshChosenItem(u"UnlockRunEXE", g_values.UnlockRunEXE, t.UnlockRunExeItem);
    // A chosen program disables the unlock-to-home row, and an empty path enables it again.
    if (SettingsItem* home = LocatedItem(t, t.UnlockToHomeItem))
        home->dependsOn = g_values.UnlockRunEXE[0] ? ALWAYS_DISABLED : ALWAYS_ENABLED;
}

// Works from the paths in g_values, so the wallpaper labels must be refreshed first. The two GIF
// rows are neighbours, and the bound makes sure that the second is still in the category.
void UpdateGifItems() {
    SettingsTable& t = g_settings.table;
    SettingsItem* first = LocatedItem(t, t.GifItems);
    if (!first || t.GifItems.item + 1 >= ITEMS_PER_CATEGORY) return;
    bool gif = HasGifExtension(g_values.Wallpaper) || HasGifExtension(g_values.WallpaperL);
    first[0].dependsOn = first[1].dependsOn = gif ? ALWAYS_ENABLED : ALWAYS_DISABLED;
}

// For 5430 seconds left, hours is 1 and minutes is 90 % 60 = 30, so the text has the hour and the
// 30 minutes but drops the seconds. Seconds appear only below one minute. Zero or negative time
// leaves the text empty.
void FormatSleepLeft(long long left, WCHAR* out, size_t chars) {
    const UiTexts& w = g_settings.texts;
    out[0] = 0;
    long long hours = left / (3600 * TICKS_PER_SECOND);
    int minutes = (int)((left / (60 * TICKS_PER_SECOND)) % 60);
    int seconds = (int)((left / TICKS_PER_SECOND) % 60);
    if (hours >= 1) {
        Append(out, chars, u"%s %d ", w.InText, (int)hours);
        Append(out, chars, u"%s", hours < 2 ? w.HourText : w.HoursText, 0);
        if (minutes > 0) {
            Append(out, chars, u"%s %d ", u"", minutes);
            Append(out, chars, u"%s", minutes < 2 ? w.MinText : w.MinsText, 0);
        }
    } else if (minutes > 0) {
        Append(out, chars, u"%s %d ", w.InText, minutes);
        Append(out, chars, u"%s", minutes < 2 ? w.MinText : w.MinsText, 0);
    } else if (seconds > 0) {
        Append(out, chars, u"%s %d s", w.InText, seconds);
    }
}

void UpdateSleepTimerLabel() {
    SettingsTable& t = g_settings.table;
    SettingsItem* item = LocatedItem(t, t.SleepTimerItem);
    if (!item) return;
    unsigned long long end = 0;
    // Copied bytewise, so the stored field needs neither the type nor the alignment of a 64-bit
    // number.
    memcpy(&end, g_values.SleepTimer, sizeof end);
    WCHAR text[64] = {};
    if (end != 0) FormatSleepLeft((long long)end - NowTicks(), text, 64);
    Image& label = g_settings.images.ItemLabels[t.SleepTimerItem.category][t.SleepTimerItem.item];
    // A timer that has run out gives an empty text and so switches the row off; SleepTimerRow then
    // opens the timer page instead of cancelling.
    item->value = text[0] != 0;
    RenderLabel(label, text, LabelGrey);
}
