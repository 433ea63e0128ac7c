/*
 * Fills the lock screen's settings from one registry key and offers single-byte registry access to
 * other code. Numbers are read over the defaults already in the fields, so a missing value leaves
 * its field alone, and rules that let one setting override another are applied after the reads
 * they correct. The password settings and the wallpaper paths have loaders of their own because
 * they are read again later. Each loader opens and closes the key itself, and leaves the fields
 * untouched when it cannot be opened.
 */
#include "lock_settings.h"

#include "common/helpers.h"
#include "common/log.h"
#include "lock_globals.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "text/wstring.h"

#include <cstring>

namespace {

// One byte or dword of the key into v with the lock screen's limit; false when the value
// is missing or its data is longer than its form.
bool ReadNumber(HKEY key, LPCWSTR name, DWORD bytes, DWORD& v) {
    // Zeroed first because a one-byte value fills only the lowest byte of data; the other three
    // have to be 0 for the number to be right.
    DWORD data = 0, type = 0, size = bytes;
    if (RegQueryValueExW(key, name, nullptr, &type, (LPBYTE)&data, &size) != ERROR_SUCCESS)
        return false;
    // Limits apply only to names that have a definition; the number of any other name passes
    // unchanged.
    if (const SettingDef* def = FindSetting(name)) data = SettingLimited(*def, PROGRAM_LOCK, data);
    v = data;
    return true;
}

// The field is written only after a successful read, which is what keeps the default for a missing
// value.
void ReadByte(HKEY key, LPCWSTR name, BYTE& field) {
    DWORD v = 0;
    if (ReadNumber(key, name, 1, v)) field = (BYTE)v;
}

// Cuts the text to chars - 1 characters and always terminates it: with chars 4, "H':'mm" becomes
// "H':". chars must be at least 1, as chars - 1 would wrap around at 0.
void CopyText(LPWSTR to, LPCWSTR from, size_t chars) {
    size_t n = wcsnlen(from, chars - 1);
    for (size_t i = 0; i < n; i++)
        to[i] = from[i];
    to[n] = 0;
}

// A text that is read gets trimmed; missing, or empty after trimming when empty_default,
// it takes the fallback.
void ReadTrimmed(HKEY key, LPCWSTR name, LPWSTR field, size_t chars, LPCWSTR fallback,
                 bool empty_default) {
    if (!ReadSettingText(key, name, field, chars)) {
        CopyText(field, fallback, chars);
        return;
    }
    TrimWhiteSpace(field);
    // A value of blanks only is empty after trimming: it becomes the fallback with empty_default
    // and stays empty without it.
    if (empty_default && !field[0]) CopyText(field, fallback, chars);
}

void ReadNumbers(HKEY key, LockSettings& s) {
    ReadByte(key, u"DebugOn", s.DebugOn);
    ReadByte(key, u"OffLCD", s.OffLCD);
    ReadByte(key, u"BlankScreen", s.BlankScreen);
    ReadByte(key, u"ACOffLCD", s.ACOffLCD);
    ReadByte(key, u"ACBlankScreen", s.ACBlankScreen);
    ReadByte(key, u"DpadOn", s.DpadOn);
    // ShowTask is not kept as a setting of its own. It only chooses the starting value of
    // LastShownKind, and a missing value counts as 1, which gives NotifyTask.
    BYTE show_task = 1;
    ReadByte(key, u"ShowTask", show_task);
    s.LastShownKind = show_task ? NotifyTask : NotifyReminder;
    ReadByte(key, u"ShowAppointment", s.ShowAppointment);
    ReadByte(key, u"AppointmentLine", s.AppointmentLine);
    ReadByte(key, u"AlignAppointment", s.AlignAppointment);
    ReadByte(key, u"ShowAlarm", s.ShowAlarm);
    ReadByte(key, u"ShowWeather", s.ShowWeather);
    ReadByte(key, u"CurrentWeather", s.CurrentWeather);
    ReadByte(key, u"CallerID", s.CallerID);
    ReadByte(key, u"Slide2Answer", s.Slide2Answer);
    ReadByte(key, u"Slide2End", s.Slide2End);
    ReadByte(key, u"S2AEndKey", s.S2AEndKey);
    ReadByte(key, u"S2AAnsKey", s.S2AAnsKey);
    ReadByte(key, u"Slide2Dismiss", s.Slide2Dismiss);
    ReadByte(key, u"SendBusySMS", s.SendBusySMS);
    ReadByte(key, u"DisplayMode", s.DisplayMode);
    ReadByte(key, u"NoSoftKey", s.NoSoftKey);
    ReadByte(key, u"GifSpeed", s.GifSpeed);
    ReadByte(key, u"GifEndless", s.GifEndless);
    ReadByte(key, u"WallpaperRandom", s.WallpaperRandom);
    ReadByte(key, u"TopmostCurtain", s.TopmostCurtain);
    ReadByte(key, u"TopCurtain", s.TopCurtain);
    ReadByte(key, u"BottomCurtain", s.BottomCurtain);
    ReadByte(key, u"VolumeControl", s.VolumeControl);
    ReadByte(key, u"TransparentVC", s.TransparentVC);
    ReadByte(key, u"NoPavo", s.NoPavo);
    ReadByte(key, u"PavoControl", s.PavoControl);
    ReadByte(key, u"PavoAlbum", s.PavoAlbum);
    ReadByte(key, u"ShowMMS", s.ShowMMS);
    ReadByte(key, u"ShowBattery", s.ShowBattery);
    ReadByte(key, u"Unlock2Home", s.Unlock2Home);
    ReadByte(key, u"IgnoreScreenRotation", s.IgnoreScreenRotation);
    ReadByte(key, u"DigitalBattery", s.DigitalBattery);
    ReadByte(key, u"SliderInertia", s.SliderInertia);
    ReadByte(key, u"SliderPosition", s.SliderPosition);
    // Has to follow the read of Slide2End above, which would otherwise put the stored value back.
    if (s.SliderPosition) s.Slide2End = 1;
    ReadByte(key, u"SlideTextMirror", s.SlideTextMirror);
    ReadByte(key, u"HapticFeedback", s.HapticFeedback);
    ReadByte(key, u"LockNotification", s.LockNotification);
    ReadByte(key, u"AutoDismissNotification", s.AutoDismissNotification);
    ReadByte(key, u"AutoMarkReadSMS", s.AutoMarkReadSMS);
    ReadByte(key, u"AutoMarkReadEmail", s.AutoMarkReadEmail);
    // These three depend on LockNotification, so their stored values are dropped when it is off.
    // The test must stay below all four reads.
    if (!s.LockNotification) {
        s.AutoDismissNotification = 0;
        s.AutoMarkReadSMS = 0;
        s.AutoMarkReadEmail = 0;
    }
    DWORD v = 0;
    // A four-byte value, so it goes through ReadNumber directly; the field changes only when the
    // read succeeds.
    if (ReadNumber(key, u"PasswordTime", 4, v)) s.PasswordTime = v;
    WriteLog(u"PasswordTime %d", (int)s.PasswordTime);
    ReadByte(key, u"ShowOwnerInfo", s.ShowOwnerInfo);
    ReadByte(key, u"CanonicalFormat", s.CanonicalFormat);
    if (ReadNumber(key, u"CanonicalPrefix", 4, v)) s.CanonicalPrefix = v;
}

} // namespace

void LoadSettings(LockGlobals& g) {
    LockSettings& s = g.settings;
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    ReadNumbers(key, s);

    ReadByte(key, u"TextShadow", s.TextShadow);
    // The shadow needs both the setting and a PixelScale above 1, so g.sizes must be filled before
    // this runs. With PixelScale 1 both fields are 0 whatever TextShadow says.
    s.ShadowFlag = s.ShadowOffset = (s.TextShadow && g.sizes.PixelScale > 1) ? 1 : 0;
    BYTE text_size = 2;
    ReadByte(key, u"TextSize", text_size);
    // TextSize counts upwards from 12: the default 2 gives 14, which is then scaled for the
    // display.
    s.TextFontSize = ScaleForDpi(text_size + 12);
    ReadByte(key, u"CurtainAlpha", s.CurtainAlpha);
    ReadByte(key, u"BatteryOnTop", s.BatteryOnTop);
    ReadByte(key, u"NoSystemLock", s.NoSystemLock);

    // Can only raise NoSystemLock to 1, so it must come after the read above, which would
    // overwrite it.
    CheckSystemPasswordHint(g);
    s.FullScreenShowFlags = 17;
    s.FullScreenHideFlags = 42;
    g.content.AppointmentLineCount = s.ShowAppointment;
    // GifSpeed is in tenths: 15 gives a factor of 1.5. Dividing by 10.0 rather than 10 keeps the
    // fraction.
    s.GifSpeedFactor = s.GifSpeed / 10.0;
    // Overrides the values read earlier. With Slide2Answer at 0, IsSlide2AnswerCall is false for
    // every call type.
    if (s.NoSoftKey) {
        s.DpadOn = 1;
        s.Slide2Answer = 0;
    }
    if (IsSmartphone()) s.DpadOn = 1;

    ReadTrimmed(key, u"TimeFormat", s.TimeFormat, TIME_FORMAT_CHARS, u"H':'mm", false);
    // Both copies are taken after TimeFormat was trimmed or given its fallback, so all three start
    // out equal.
    CopyText(s.SmallClockFormat, s.TimeFormat, TIME_FORMAT_CHARS);
    CopyText(s.InputTimeFormat, s.TimeFormat, TIME_FORMAT_CHARS);
    ReadTrimmed(key, u"Time2Format", s.Time2Format, TIME_FORMAT_CHARS, u"H':'mm", false);
    // Unlike the time formats this text is not trimmed, and only a failed read brings the default.
    if (!ReadSettingText(key, u"DateFormat", s.DateFormat, DATE_FORMAT_CHARS))
        CopyText(s.DateFormat, u"dddd', 'd MMMM", DATE_FORMAT_CHARS);
    // An empty format is replaced here too, whereas an empty TimeFormat or Time2Format is kept.
    ReadTrimmed(key, u"AppointmentTimeFormat", s.AppointmentTimeFormat, TIME_FORMAT_CHARS,
                u"h':'mmt", true);
    ReadTrimmed(key, u"AppointmentDateFormat", s.AppointmentDateFormat, DATE_FORMAT_CHARS, u"",
                false);
    ReadSettingText(key, u"Wallpaper", s.Wallpaper, WALLPAPER_PATH_CHARS);
    ReadSettingText(key, u"WallpaperL", s.WallpaperL, WALLPAPER_PATH_CHARS);
    if (!ReadSettingText(key, u"ClockPath", s.ClockPath, CLOCK_PATH_CHARS))
        CopyText(s.ClockPath, u"clock\\", CLOCK_PATH_CHARS);
    // Taken after the fallback, so it never misses the default folder.
    CopyText(s.InputClockPath, s.ClockPath, CLOCK_PATH_CHARS);
    if (!ReadSettingText(key, u"Clock2Path", s.Clock2Path, CLOCK_PATH_CHARS)) s.Clock2Path[0] = 0;

    // Fixed colours, white on black, not read from the key. The button images and the owner line
    // are drawn with them.
    s.TextColour = 0xFFFFFF;
    s.TextBackground = 0;
    RegCloseKey(key);
}

// Only the success of the read counts, not the number itself. When it fails, NoSystemLock keeps
// the value it had.
void CheckSystemPasswordHint(LockGlobals& g) {
    DWORD hint = 0;
    if (SUCCEEDED(
            RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"ControlPanel\\Password", u"HintCounter", &hint)))
        g.settings.NoSystemLock = 1;
}

// Reads PasswordLock and, when it is set, the stored record. Clearing PasswordLock for an unusable
// record happens in memory only, so the next call starts from the registry value again.
void LoadPasswordSettings(LockGlobals& g) {
    LockSettings& s = g.settings;
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    ReadByte(key, u"PasswordLock", s.PasswordLock);
    if (s.PasswordLock) {
        // Missing pad images only change how the pad looks; they never lift the lock.
        WCHAR path[MAX_PATH];
        for (LPCWSTR image : {u"pwbox.png", u"pwkey.png"}) {
            // A negative result means the path did not fit. It is tested first so that FileExists
            // never gets a cut path.
            if (_snwprintf(path, MAX_PATH, u"%s\\gfx\\%s", g.InstallDir, image) < 0 ||
                !FileExists(path))
                WriteLog(u"Password pad image %s is missing", image);
        }
        // A record longer than this buffer makes the query fail and is handled like an unreadable
        // one.
        BYTE value[PASSWORD_VALUE_MAX] = {};
        DWORD type = 0, bytes = sizeof value;
        LONG rc = RegQueryValueExW(key, u"SavedPassword", nullptr, &type, value, &bytes);
        if (rc != ERROR_SUCCESS || ClassifyPasswordRecord(value, bytes) == PASSWORD_NONE) {
            // Failing closed would lock the owner out for good; whoever can write the
            // value can clear PasswordLock as well.
            WriteLog(u"PW record unreadable");
            s.PasswordLock = 0;
        } else {
            // The new record may be shorter than the old one, so the whole field is wiped first
            // and no old bytes stay behind its end. SavedPassword must be able to hold
            // PASSWORD_VALUE_MAX bytes, the most that can be copied here.
            WipePasswordBytes(s.SavedPassword, sizeof s.SavedPassword);
            memcpy(s.SavedPassword, value, bytes);
            s.SavedPasswordSize = bytes;
        }
        // Reached for accepted and rejected records alike, so the stack copy does not outlive the
        // call.
        WipePasswordBytes(value, sizeof value);
    }
    RegCloseKey(key);
}

// Refreshes the two paths only; loading the picture is left to the caller.
void ReloadWallpaperPaths(LockGlobals& g) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    ReadSettingText(key, u"Wallpaper", g.settings.Wallpaper, WALLPAPER_PATH_CHARS);
    ReadSettingText(key, u"WallpaperL", g.settings.WallpaperL, WALLPAPER_PATH_CHARS);
    RegCloseKey(key);
}

// out may be null when only the presence of the value matters, and it is written only on success.
// A value longer than one byte counts as a failure.
bool ReadRegByte(HKEY root, LPCWSTR subkey, LPCWSTR name, BYTE* out) {
    HKEY key = 0;
    if (RegOpenKeyExW(root, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    BYTE b = 0;
    DWORD type = 0, bytes = 1;
    bool ok = RegQueryValueExW(key, name, nullptr, &type, &b, &bytes) == ERROR_SUCCESS;
    if (ok && out) *out = b;
    RegCloseKey(key);
    return ok;
}

// Opens the key but does not create it, so a missing key gives false. The flush pushes the change
// to storage before returning; its own result does not affect the answer.
bool WriteRegByte(HKEY root, LPCWSTR subkey, LPCWSTR name, BYTE value) {
    HKEY key = 0;
    if (RegOpenKeyExW(root, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    bool ok = RegSetValueExW(key, name, 0, REG_BINARY, &value, 1) == ERROR_SUCCESS;
    RegFlushKey(key);
    RegCloseKey(key);
    return ok;
}
