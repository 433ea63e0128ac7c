// LoadStoredSettings: every value read with its exact width, the settings program's
// limits, the in-memory rules, the texts and the password record.
#include "store_load.h"

#include "settings_log.h"
#include "store_values.h"

#include "common/log.h"
#include "common/scale.h"
#include "password.h"

#include "registry/registry.h"
#include "text/wstring.h"

#include <cstring>

namespace {

// A value of exactly size bytes into out; anything else leaves out alone. A value that is
// there with another size is logged, as it can only come from outside the suite.
bool ReadExact(HKEY key, LPCWSTR name, void* out, DWORD size) {
    // The scratch buffer keeps out untouched until the size has matched, and it means size may not
    // exceed 8.
    BYTE buf[8] = {};
    DWORD type = 0, got = size;
    LONG e = RegQueryValueExW(key, name, nullptr, &type, buf, &got);
    // A shorter value succeeds with a smaller got, while a longer one gives ERROR_MORE_DATA. Four
    // bytes stored where one is expected are therefore logged and ignored. The registry type is
    // not compared.
    if (e == ERROR_SUCCESS && got == size) {
        memcpy(out, buf, size);
        return true;
    }
    if (e == ERROR_SUCCESS || e == ERROR_MORE_DATA)
        WriteLog(u"Ignored %s: not %d bytes", name, (int)size);
    return false;
}

// A text into its buffer of chars characters. A value that fills the buffer without a
// terminator among its characters counts as missing.
bool ReadText(HKEY key, LPCWSTR name, WCHAR* out, size_t chars) {
    // chars may be at most MAX_PATH, the size of this buffer.
    WCHAR buf[MAX_PATH] = {};
    DWORD type = 0, size = (DWORD)(chars * 2);
    if (RegQueryValueExW(key, name, nullptr, &type, (BYTE*)buf, &size) != ERROR_SUCCESS)
        return false;
    size_t n = size / 2;
    // For a buffer of 20, twenty characters without a terminator count as missing. Five without
    // one are accepted, as the zeroed buffer ends them.
    if (wcsnlen(buf, n) == chars) return false;
    buf[chars - 1] = 0;
    memcpy(out, buf, chars * 2);
    return true;
}

// A null fallback leaves the text already in memory; the wallpapers and sounds are read that way.
void TextOrDefault(HKEY key, LPCWSTR name, WCHAR* out, size_t chars, LPCWSTR fallback) {
    if (!ReadText(key, name, out, chars) && fallback) StringCchCopyW(out, chars, fallback);
}

// Needs PasswordLock already loaded, so it runs after the field loop. On return the two agree:
// either the lock is on with a recognised record and its size, or the lock is off, the record is
// wiped and the size is 0.
void ReadPassword(HKEY key) {
    SettingsValues& v = g_values;
    BYTE buf[SAVED_PASSWORD_MAX] = {};
    DWORD type = 0, size = sizeof buf;
    if (v.PasswordLock) {
        LONG e = RegQueryValueExW(key, u"SavedPassword", nullptr, &type, buf, &size);
        if (e != ERROR_SUCCESS || ClassifyPasswordRecord(buf, size) == PASSWORD_NONE) {
            if (e == ERROR_SUCCESS || e == ERROR_MORE_DATA) WriteLog(u"PW record unreadable");
            v.PasswordLock = 0;
        } else {
            memcpy(v.SavedPassword, buf, size);
            v.SavedPasswordSize = size;
        }
    }
    // The copy on the stack is wiped on every path, also when the record was refused.
    WipePasswordBytes(buf, sizeof buf);
    // Tested anew rather than as an else, because the lock may have been off from the start or
    // turned off just above.
    if (!v.PasswordLock) {
        WipePasswordBytes(v.SavedPassword, sizeof v.SavedPassword);
        v.SavedPasswordSize = 0;
    }
}

} // namespace

void ApplyNoSoftKeyRule() {
    if (!g_values.NoSoftKey) return;
    g_values.DpadOn = 1;
    g_values.Slide2Answer = 0;
    g_values.Slide2End = 0;
}

void LoadStoredSettings() {
    SettingsValues& v = g_values;
    HKEY key = 0;
    // Without the key this is a first run: the notices are shown and the format and path texts
    // set, while the numeric fields keep what they hold. The return skips everything below, the
    // soft key rule included.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        SplashFreeware();
        // The quotes make the colon literal in a time format: H':'mm shows five past nine as 9:05,
        // and a final t adds a one-letter day-half marker.
        wcscpy(v.TimeFormat, u"H':'mm");
        wcscpy(v.DateFormat, u"dddd', 'd MMMM");
        wcscpy(v.AppointmentTimeFormat, u"h':'mmt");
        v.AppointmentDateFormat[0] = 0;
        wcscpy(v.ClockPath, u"clock\\");
        v.Time2Format[0] = 0;
        v.Clock2Path[0] = 0;
        return;
    }
    size_t count = 0;
    const StoreField* fields = StoreFields(&count);
    for (size_t i = 0; i < count; i++) {
        const StoreField& f = fields[i];
        // Texts have their own buffer sizes and defaults, so they are read one by one below.
        if (f.kind == SETTING_TEXT) continue;
        DWORD value = 0;
        // A byte field is read as exactly one byte and widened, so that the limits apply to both
        // widths in the same way; it is narrowed again when stored.
        if (f.byte) {
            BYTE b = 0;
            if (!ReadExact(key, f.name, &b, 1)) continue;
            value = b;
        } else if (!ReadExact(key, f.name, &value, 4)) {
            continue;
        }
        // A field without a setting definition keeps the stored value unlimited.
        if (const SettingDef* def = FindSetting(f.name))
            value = SettingLimited(*def, PROGRAM_SETTINGS, value);
        if (f.byte)
            *f.byte = (BYTE)value;
        else
            *f.dword = value;
    }
    g_store.CallerIdAtLoad = v.CallerID;
    // These options depend on the lock notification, so they are switched off in memory when it is
    // off; the registry is not changed here.
    if (!v.LockNotification) {
        v.ShowSMSPreview = v.ShowMMSPreview = v.ShowEmailPreview = 0;
        v.AutoMarkReadSMS = v.AutoMarkReadEmail = v.Slide2Dismiss = 0;
    }
    // The offset equals the flag: 1 when the shadow is wanted on a high-resolution screen,
    // otherwise 0.
    BYTE shadow = (v.TextShadow && IsHighDpi) ? 1 : 0;
    g_store.TextShadowOn = g_store.ShadowOffset = shadow;

    TextOrDefault(key, u"TimeFormat", v.TimeFormat, 20, u"H':'mm");
    TextOrDefault(key, u"Time2Format", v.Time2Format, 20, u"");
    TextOrDefault(key, u"DateFormat", v.DateFormat, 50, u"dddd', 'd MMMM");
    TextOrDefault(key, u"AppointmentTimeFormat", v.AppointmentTimeFormat, 20, u"h':'mmt");
    TextOrDefault(key, u"AppointmentDateFormat", v.AppointmentDateFormat, 50, u"");
    TextOrDefault(key, u"Wallpaper", v.Wallpaper, MAX_PATH, nullptr);
    TextOrDefault(key, u"WallpaperL", v.WallpaperL, MAX_PATH, nullptr);
    TextOrDefault(key, u"LockSound", v.LockSound, MAX_PATH, nullptr);
    TextOrDefault(key, u"UnlockSound", v.UnlockSound, MAX_PATH, nullptr);
    TextOrDefault(key, u"ClockPath", v.ClockPath, 50, u"clock\\");
    TextOrDefault(key, u"Clock2Path", v.Clock2Path, 50, u"");

    ReadPassword(key);
    ReadExact(key, u"SleepTimer", v.SleepTimer, SLEEP_TIMER_BYTES);
    RegCloseKey(key);
    // Comes last so that it overrides the loaded DpadOn, Slide2Answer and Slide2End.
    ApplyNoSoftKeyRule();
}
