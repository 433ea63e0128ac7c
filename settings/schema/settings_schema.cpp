#include "settings_schema.h"

#include "registry/registry.h"

namespace {

constexpr BYTE L = PROGRAM_LOCK;
constexpr BYTE S = PROGRAM_SERVICE;
constexpr BYTE T = PROGRAM_SETTINGS;
constexpr BYTE B = PROGRAM_BROWSER;
constexpr BYTE X = PROGRAM_OUTSIDE;

constexpr DWORD SAME = 0xFFFFFFFFu; // restore value: the default itself

constexpr SettingDef Entry(const WCHAR* name, SettingKind kind, BYTE readers, BYTE writers,
                           ServiceDefault service) {
    SettingDef d{};
    d.name = name;
    d.kind = kind;
    d.readers = readers;
    d.writers = writers;
    d.service = service;
    return d;
}

constexpr SettingDef Byte(const WCHAR* name, DWORD value, DWORD lo, DWORD hi, BYTE readers,
                          BYTE writers = T | S, ServiceDefault service = SERVICE_RESTORES,
                          const SettingLimit* limit = nullptr, BYTE flags = 0,
                          DWORD restore = SAME) {
    SettingDef d = Entry(name, SETTING_BYTE, readers, writers, service);
    d.value = value;
    d.range_min = lo;
    d.range_max = hi;
    d.restore_value = restore == SAME ? value : restore;
    d.flags = flags;
    d.limit = limit;
    return d;
}

constexpr SettingDef Dword(const WCHAR* name, DWORD value, DWORD lo, DWORD hi, BYTE readers,
                           BYTE writers = T | S, ServiceDefault service = SERVICE_RESTORES,
                           const SettingLimit* limit = nullptr, BYTE flags = 0) {
    SettingDef d = Byte(name, value, lo, hi, readers, writers, service, limit, flags);
    d.kind = SETTING_DWORD;
    return d;
}

constexpr SettingDef Text(const WCHAR* name, const WCHAR* text, WORD chars, BYTE readers,
                          BYTE writers = T | S, ServiceDefault service = SERVICE_RESTORES,
                          BYTE flags = 0) {
    SettingDef d = Entry(name, SETTING_TEXT, readers, writers, service);
    d.text = text;
    d.size = chars;
    d.flags = flags;
    return d;
}

constexpr SettingDef Raw(const WCHAR* name, WORD bytes, BYTE readers, BYTE writers) {
    SettingDef d = Entry(name, SETTING_RAW, readers, writers, SERVICE_IGNORES);
    d.size = bytes;
    d.flags = SETTING_NO_DEFAULT;
    return d;
}

// The limits of the readers (registry values stay as stored): readers, low, high, what a
// value below low and above high reads as, whether 0 stays 0.
constexpr SettingLimit kOffLcd = {T | L, 5, 0xFFFFFFFFu, 5, 0, true};
constexpr SettingLimit kAtMost6 = {T | L | S, 0, 6, 0, 6, false};
constexpr SettingLimit kAppointmentDays = {T | S, 0, 100, 0, 100, false};
constexpr SettingLimit kAlign = {T | L, 0, 2, 0, 2, false};
constexpr SettingLimit kWeather = {T, 0, 7, 0, 0, false};
constexpr SettingLimit kCanonicalPrefix = {L, 0, 998, 0, 998, false};
constexpr SettingLimit kTextSize = {L, 0, 4, 0, 2, false};
constexpr SettingLimit kShowBattery = {T, 0, 2, 0, 2, false};
constexpr SettingLimit kTen = {T | L, 0, 10, 0, 10, false};
constexpr SettingLimit kPasswordTime = {L, 0, 86400, 0, 86400, false};
constexpr SettingLimit kWakeUpDelay = {S, 300, 0xFFFFFFFFu, 300, 0, false};
constexpr SettingLimit kUnknownCaller = {S, 4000, 0xFFFFFFFFu, 4000, 0, false};
constexpr SettingLimit kBootUp = {S, 5000, 0xFFFFFFFFu, 5000, 0, false};
constexpr SettingLimit kKeyDelay = {S, 70, 0xFFFFFFFFu, 70, 0, false};

constexpr WORD MAXPATH = MAX_PATH;

} // namespace

const SettingDef kSettings[] = {
    // ---- Created by the service, in its order ----
    Text(u"TimeFormat", u"H':'mm", 20, L | S | B | T),
    Text(u"Time2Format", u"H':'mm", 20, L | S | T),
    Text(u"DateFormat", u"dddd', 'd MMMM", 50, L | S | T),
    Text(u"AppointmentTimeFormat", u"h':'mmt", 20, L | S | T),
    Text(u"AppointmentDateFormat", u"", 50, L | S | T),
    Text(u"Wallpaper", u"", MAXPATH, L | S | T, T | S | B),
    Text(u"WallpaperL", u"", MAXPATH, L | S | T, T | S | B),
    Text(u"LockSound", u"", MAXPATH, L | S | T, T | S | B),
    Text(u"UnlockSound", u"", MAXPATH, L | S | T, T | S | B),
    Text(u"UnlockRunEXE", u"", MAXPATH, L | S, T | S | B),
    Text(u"ClockPath", u"clock\\", 50, L | S | T),
    Text(u"Clock2Path", u"", 50, L | S | T),
    Byte(u"AutoStart", 1, 0, 1, S | T),
    Byte(u"BlankStart", 1, 0, 1, S | T),
    Byte(u"ACBlankStart", 0, 0, 1, S | T),
    Byte(u"IdleStart", 1, 0, 1, S | T),
    Byte(u"OffLCD", 17, 0, 60, L | T, T | S, SERVICE_CREATES, &kOffLcd),
    Byte(u"ACOffLCD", 0, 0, 60, L | T, T | S, SERVICE_CREATES, &kOffLcd),
    Byte(u"BlankScreen", 0, 0, 1, L | T, T | S, SERVICE_CREATES),
    Byte(u"ACBlankScreen", 0, 0, 1, L | T, T | S, SERVICE_CREATES),
    Byte(u"ACIdleStart", 0, 0, 1, S | T),
    Byte(u"ShowAppointment", 0, 0, 6, L | S | T, T | S, SERVICE_RESTORES, &kAtMost6),
    Byte(u"AppointmentDays", 7, 0, 100, S | T, T | S, SERVICE_RESTORES, &kAppointmentDays),
    Byte(u"AppointmentLine", 0, 0, 1, L | S | T),
    Byte(u"AlignAppointment", 1, 0, 2, L | S | T, T | S, SERVICE_RESTORES, &kAlign),
    Byte(u"DpadOn", 0, 0, 1, L | S | T),
    Byte(u"ShowWeather", 0, 0, 7, L | S | T, T | S, SERVICE_RESTORES, &kWeather),
    Byte(u"BlankOnTalk", 0, 0, 1, S | T),
    Byte(u"ACBlankOnTalk", 0, 0, 1, S | T),
    Dword(u"BlankOnTalkDelayMS", 300, 0, 4000, S | T),
    Byte(u"CallerID", 0, 0, 3, L | S | T),
    Byte(u"PowerButtonEndCall", 1, 0, 1, S | T),
    Byte(u"NoPowerSuspend", 0, 0, 1, S | T),
    Byte(u"DisplayMode", 2, 0, 2, L | S | B | T),
    Byte(u"Slide2Answer", 0, 0, 2, L | S | T),
    Byte(u"Slide2End", 0, 0, 1, L | S | T),
    Byte(u"S2AAnsKey", 0, 0, 1, L | S | T),
    Byte(u"S2AEndKey", 1, 0, 1, L | S | T),
    Byte(u"SendBusySMS", 0, 0, 1, L | S | T),
    Byte(u"CanonicalFormat", 0, 0, 1, L | S | T),
    Dword(u"CanonicalPrefix", 1, 1, 998, L | S | T, T | S, SERVICE_RESTORES, &kCanonicalPrefix),
    Byte(u"TextShadow", 0, 0, 2, L | S | T),
    Byte(u"TextSize", 2, 0, 4, L | S | T, T | S, SERVICE_RESTORES, &kTextSize),
    Byte(u"CurtainAlpha", 15, 0, 32, L | S | T),
    Byte(u"ShowTask", 1, 0, 2, L | S | T),
    Byte(u"ShowAlarm", 1, 0, 1, L | S | T),
    Byte(u"NoSoftKey", 0, 0, 1, L | S | T),
    Byte(u"GifSpeed", 0, 0, 10, L | S | T, T | S, SERVICE_RESTORES, &kTen),
    Byte(u"WallpaperChangeTime", 0, 0, 60, S | T),
    Byte(u"WallpaperRandom", 0, 0, 1, L | S | T),
    Byte(u"TopmostCurtain", 1, 0, 1, L | S | T),
    Byte(u"TopCurtain", 1, 0, 2, L | S | T),
    Byte(u"BottomCurtain", 1, 0, 1, L | S | T),
    Byte(u"GifEndless", 0, 0, 1, L | S | T),
    Byte(u"ExceptionEXEisFG", 1, 0, 1, S | T),
    Dword(u"WakeUpDelayMS", 500, 0, 4000, L | S | T, T | S, SERVICE_RESTORES, &kWakeUpDelay),
    Byte(u"UnlockOnRotate", 0, 0, 1, S | T),
    Byte(u"ActionOnAC", 1, 0, 2, S | T),
    Byte(u"StylusOutUnlock", 1, 0, 1, S | T),
    Byte(u"StylusInLock", 0, 0, 1, S | T),
    Byte(u"KeyboardOpenUnlock", 0, 0, 1, S | T),
    Byte(u"KeyboardCloseLock", 0, 0, 1, S | T),
    Byte(u"VolumeControl", 0, 0, 1, L | S | T),
    Byte(u"TransparentVC", 0, 0, 1, L | S | T),
    Byte(u"InCallVolumeControl", 0, 0, 1, S | T),
    Byte(u"NoPavo", 0, 0, 1, L | S | T),
    Byte(u"PavoControl", 1, 0, 1, L | S | T),
    Byte(u"PavoAlbum", 1, 0, 1, L | S | T),
    Byte(u"NoKeyBoardHook", 1, 0, 1, S | T),
    Byte(u"ShowMMS", 0, 0, 1, L | S | T),
    Byte(u"ShowBattery", 1, 0, 2, L | S | T, T | S, SERVICE_RESTORES, &kShowBattery),
    // Created as 0 but written back as 1, the lock screen's own default.
    Byte(u"BatteryOnTop", 0, 0, 1, L | S | T, T | S, SERVICE_RESTORES, nullptr, 0, 1),
    Byte(u"HPstartPavo", 1, 0, 1, S | T),
    Byte(u"HPclosePavo", 0, 0, 2, S | T),
    Byte(u"Unlock2Home", 0, 0, 1, L | S | T),
    Byte(u"IgnoreScreenRotation", 0, 0, 1, L | S | T),
    Byte(u"DigitalBattery", 0, 0, 1, L | T, T | S, SERVICE_CREATES),
    Byte(u"SliderInertia", 0, 0, 10, L | S | T, T | S, SERVICE_RESTORES, &kTen),
    Byte(u"SliderPosition", 0, 0, 1, L | S | T),
    Byte(u"SlideTextMirror", 0, 0, 1, L | S | T),
    Byte(u"Slide2Dismiss", 0, 0, 1, L | S | T),
    Byte(u"VibrateOnConnect", 0, 0, 1, S | T),
    Byte(u"PasswordLock", 0, 0, 1, L | S | T, T | S, SERVICE_RESTORES, nullptr,
         SETTING_KEEP_ON_RESET),
    Byte(u"HapticFeedback", 0, 0, 1, L | S | T),
    Dword(u"PasswordTime", 0, 0, 43200, L | S | T, T | S, SERVICE_RESTORES, &kPasswordTime,
          SETTING_KEEP_ON_RESET),
    Byte(u"NoManilaLock", 0, 0, 1, S | T),
    Byte(u"NoSystemLock", 0, 0, 1, L | S | T),
    Byte(u"LockNotification", 0, 0, 1, L | S | T),
    Byte(u"ShowEmailPreview", 0, 0, 1, S | T),
    Byte(u"ShowSMSPreview", 0, 0, 1, S | T),
    Byte(u"ShowMMSPreview", 0, 0, 1, S | T),
    Byte(u"AutoDismissNotification", 0, 0, 1, L | S | T),
    Byte(u"ShowAllDay", 1, 0, 1, S | T),
    Byte(u"ShowTodayPast", 0, 0, 1, S | T),
    Byte(u"ShowOwnerInfo", 0, 0, 1, L | S | T),
    Dword(u"DelayUnknownCallerMS", 4000, 0, 0xFFFFFFFFu, S, S, SERVICE_RESTORES, &kUnknownCaller),
    Dword(u"DelayBootUpMS", 5000, 0, 60000, S | T, T | S, SERVICE_RESTORES, &kBootUp),
    // Default: the last notification LED of the device, 255 when it has none.
    Byte(u"VibrationLED", 255, 0, 254, S | T, T | S, SERVICE_RESTORES, nullptr,
         SETTING_DEVICE_DEFAULT),
    Byte(u"AutoMarkReadSMS", 0, 0, 1, L | S | T),
    Byte(u"AutoMarkReadEmail", 0, 0, 1, L | S | T),
    Byte(u"InCallLock", 0, 0, 2, S | T),
    Byte(u"ACInCallLock", 0, 0, 2, S | T),
    Byte(u"NoVolumeKeyLock", 0, 0, 1, S | T),
    Byte(u"Replace65Lock", 1, 0, 1, S | T),

    // ---- Read by the service with a default in memory, never written by it ----
    Byte(u"DebugOn", 0, 0, 255, L | S | T | B, X, SERVICE_READS, nullptr, SETTING_NO_DEFAULT),
    Dword(u"CallerIDKeyDelay", 70, 0, 0xFFFFFFFFu, S, X, SERVICE_READS, &kKeyDelay),
    Byte(u"DialedID", 0, 0, 1, S, X, SERVICE_READS, nullptr, SETTING_NO_DEFAULT),
    Byte(u"KoreanSMSpatch", 0, 0, 1, S | T, T, SERVICE_READS),
    Byte(u"ResetTAPI", 1, 0, 1, S, X, SERVICE_READS),
    Text(u"IncomingText", u"", MAXPATH, S, X, SERVICE_READS),
    Text(u"StartText", u"", 21, S, S, SERVICE_READS),

    // ---- Kept by one program for itself or handed from one program to another ----
    Raw(u"SleepTimer", 8, S | T, T | S),
    // The salted record of the PIN (49 bytes); readers take four plain digits as well, which
    // older versions wrote and the lock screen replaces at the next right entry.
    Raw(u"SavedPassword", 49, L | T, T),
    Raw(u"LastLockTime", 8, L, L),
    Byte(u"LastPavoControl", 1, 0, 1, L, L, SERVICE_IGNORES, nullptr, SETTING_NO_DEFAULT),
    Byte(u"CurrentWeather", 0, 0, 1, L, X, SERVICE_IGNORES, nullptr, SETTING_NO_DEFAULT),
    Text(u"DialNumber", u"", 82, S, L, SERVICE_IGNORES, SETTING_NO_DEFAULT),
    Text(u"IncomingNumber", u"", 30, L, S, SERVICE_IGNORES, SETTING_NO_DEFAULT),
    Text(u"IncomingName", u"", MAXPATH, L, S, SERVICE_IGNORES, SETTING_NO_DEFAULT),
    Text(u"ShutDownEXE", u"", MAXPATH + 1, S, X, SERVICE_IGNORES, SETTING_NO_DEFAULT),
    Text(u"UserWeather", u"", MAXPATH, L | S, X, SERVICE_IGNORES, SETTING_NO_DEFAULT),
    Text(u"LoadTheme", u"", MAXPATH, T, B | T, SERVICE_IGNORES, SETTING_NO_DEFAULT),
    Text(u"TempExceptionEXE", u"", MAXPATH, T, B | T, SERVICE_IGNORES, SETTING_NO_DEFAULT),
};

const size_t kSettingCount = sizeof kSettings / sizeof kSettings[0];

const WCHAR* const kExceptionDefaults[EXCEPTION_SLOTS] = {
    u"iexplore.exe",
    u"VoiceCommander.exe",
    u"AlarmPopup.exe",
    u"SDDialer.exe",
    u"HTCAlbum.exe",
    u"wmplayer.exe",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
};

static WCHAR FoldAscii(WCHAR c) {
    return (c >= u'A' && c <= u'Z') ? (WCHAR)(c + (u'a' - u'A')) : c;
}

bool SettingNameEquals(LPCWSTR a, LPCWSTR b) {
    if (!a || !b) return false;
    for (;; a++, b++) {
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
        if (*a == 0) return true;
    }
}

const SettingDef* FindSetting(LPCWSTR name) {
    for (size_t i = 0; i < kSettingCount; i++)
        if (SettingNameEquals(kSettings[i].name, name)) return &kSettings[i];
    return nullptr;
}

DWORD SettingLimited(const SettingDef& def, BYTE reader, DWORD value) {
    const SettingLimit* l = def.limit;
    if (!l || !(l->readers & reader)) return value;
    if (value == 0 && l->keep_zero) return 0;
    if (value < l->low) return l->below;
    if (value > l->high) return l->above;
    return value;
}

DWORD SettingDefaultBytes(const SettingDef& def) {
    switch (def.kind) {
    case SETTING_BYTE:
        return 1;
    case SETTING_DWORD:
        return 4;
    case SETTING_TEXT: {
        DWORD n = 0;
        if (def.text)
            while (def.text[n])
                n++;
        return n * 2;
    }
    case SETTING_RAW:
        return def.size;
    }
    return 0;
}

// Writes prefix, the number in decimal (two digits at least when two is set) and suffix.
static bool FormatName(const char16_t* prefix, int n, bool two, const char16_t* suffix, WCHAR* out,
                       size_t out_chars) {
    WCHAR buf[32];
    size_t k = 0;
    for (const char16_t* p = prefix; *p; p++)
        buf[k++] = *p;
    if (two || n >= 10) buf[k++] = (WCHAR)(u'0' + n / 10);
    buf[k++] = (WCHAR)(u'0' + n % 10);
    for (const char16_t* p = suffix; *p; p++)
        buf[k++] = *p;
    buf[k] = 0;
    if (!out || k + 1 > out_chars) return false;
    for (size_t i = 0; i <= k; i++)
        out[i] = buf[i];
    return true;
}

bool ExceptionValueName(int index, WCHAR* out, size_t out_chars) {
    if (index < 0 || index >= EXCEPTION_SLOTS) return false;
    return FormatName(u"ExceptionEXE", index, true, u"", out, out_chars);
}

bool LumoExeValueName(int kind, bool parameters, WCHAR* out, size_t out_chars) {
    if (kind < 0 || kind >= LUMOEXE_KINDS) return false;
    return FormatName(u"", kind, false, parameters ? u"Parameters" : u"File", out, out_chars);
}

bool ReadSettingText(HKEY key, LPCWSTR name, LPWSTR out, size_t out_chars) {
    if (!out || out_chars == 0 || out_chars > MAX_PATH + 1) return false;
    // Room for one character more than the field holds: a text that fills the field
    // without its terminator no longer fits and counts as missing.
    WCHAR buf[MAX_PATH + 2] = {};
    DWORD type = 0, bytes = (DWORD)(out_chars * sizeof(WCHAR));
    if (RegQueryValueExW(key, name, nullptr, &type, (LPBYTE)buf, &bytes) != ERROR_SUCCESS)
        return false;
    size_t n = 0;
    while (n < bytes / sizeof(WCHAR) && buf[n])
        n++;
    if (n + 1 > out_chars) return false;
    for (size_t i = 0; i < n; i++)
        out[i] = buf[i];
    out[n] = 0;
    return true;
}
