/*
 * Loads the service's settings from the registry into ServiceGlobals and writes back what is
 * missing. The table below ties value names to members, while the schema supplies kind, default
 * and limits. LoadServiceSettings drives it all: a new key receives the defaults, an existing one
 * is read entry by entry and then put through the rules. Missing numbers are restored from what
 * memory holds, so defaults must be set before a load. Facts about the device and the installed
 * files are applied last and overrule the loaded copies.
 */
#include "service_settings.h"

#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "service_start.h"

namespace {

// The member's own name becomes the registry value name, so renaming a member also changes which
// stored value it reads. The unused pointer stays null, which tells the code below whether the
// member is a byte or a dword.
#define KEEP_BYTE(m)                                                                               \
    { u## #m, &ServiceGlobals::m, nullptr }
#define KEEP_DWORD(m)                                                                              \
    { u## #m, nullptr, &ServiceGlobals::m }

} // namespace

// A numeric setting reaches memory only through an entry here; Store drops any that has none. Each
// name must also be in the schema, or the setting gets neither a default nor a limit.
const KeptSetting kKeptSettings[] = {
    KEEP_BYTE(AutoStart),
    KEEP_BYTE(BlankStart),
    KEEP_BYTE(ACBlankStart),
    KEEP_BYTE(IdleStart),
    KEEP_BYTE(ACIdleStart),
    KEEP_BYTE(ShowAppointment),
    KEEP_BYTE(AppointmentDays),
    KEEP_BYTE(ShowWeather),
    KEEP_BYTE(BlankOnTalk),
    KEEP_BYTE(ACBlankOnTalk),
    KEEP_DWORD(BlankOnTalkDelayMS),
    KEEP_BYTE(CallerID),
    KEEP_BYTE(PowerButtonEndCall),
    KEEP_BYTE(NoPowerSuspend),
    KEEP_BYTE(Slide2Answer),
    KEEP_BYTE(S2AAnsKey),
    KEEP_BYTE(ShowTask),
    KEEP_BYTE(WallpaperChangeTime),
    KEEP_BYTE(ExceptionEXEisFG),
    KEEP_DWORD(WakeUpDelayMS),
    KEEP_BYTE(UnlockOnRotate),
    KEEP_BYTE(ActionOnAC),
    KEEP_BYTE(StylusOutUnlock),
    KEEP_BYTE(StylusInLock),
    KEEP_BYTE(KeyboardOpenUnlock),
    KEEP_BYTE(KeyboardCloseLock),
    KEEP_BYTE(VolumeControl),
    KEEP_BYTE(InCallVolumeControl),
    KEEP_BYTE(NoKeyBoardHook),
    KEEP_BYTE(HPstartPavo),
    KEEP_BYTE(HPclosePavo),
    KEEP_BYTE(VibrateOnConnect),
    KEEP_BYTE(PasswordLock),
    KEEP_BYTE(NoManilaLock),
    KEEP_BYTE(NoSystemLock),
    KEEP_BYTE(LockNotification),
    KEEP_BYTE(ShowEmailPreview),
    KEEP_BYTE(ShowSMSPreview),
    KEEP_BYTE(ShowMMSPreview),
    KEEP_BYTE(ShowAllDay),
    KEEP_BYTE(ShowTodayPast),
    KEEP_DWORD(DelayUnknownCallerMS),
    KEEP_DWORD(DelayBootUpMS),
    KEEP_BYTE(VibrationLED),
    KEEP_BYTE(InCallLock),
    KEEP_BYTE(ACInCallLock),
    KEEP_BYTE(NoVolumeKeyLock),
    KEEP_BYTE(Replace65Lock),
    // Read only.
    KEEP_BYTE(DebugOn),
    KEEP_DWORD(CallerIDKeyDelay),
    KEEP_BYTE(DialedID),
    KEEP_BYTE(KoreanSMSpatch),
    KEEP_BYTE(ResetTAPI),
};
const size_t kKeptSettingCount = sizeof kKeptSettings / sizeof kKeptSettings[0];

// Returns null for a setting the service does not keep, which HeldValue and Store both expect.
const KeptSetting* FindKeptSetting(LPCWSTR name) {
    for (size_t i = 0; i < kKeptSettingCount; i++)
        if (SettingNameEquals(kKeptSettings[i].name, name)) return &kKeptSettings[i];
    return nullptr;
}

// Fills the kept copies from the schema and empties the two texts. A device-dependent setting has
// no fixed default and takes NO_VIBRATION_LED until the real value is known, so a caller that
// already knows it must save it first.
void SetServiceSettingDefaults(ServiceGlobals& g) {
    for (size_t i = 0; i < kKeptSettingCount; i++) {
        const KeptSetting& k = kKeptSettings[i];
        const SettingDef* d = FindSetting(k.name);
        if (!d) continue;
        DWORD v = (d->flags & SETTING_DEVICE_DEFAULT) ? NO_VIBRATION_LED : d->value;
        if (k.byte_member) g.*k.byte_member = (BYTE)v;
        if (k.dword_member) g.*k.dword_member = v;
    }
    g.StartText[0] = 0;
    g.IncomingText[0] = 0;
}

// ---- Pictures ----

bool HasPictureExtension(LPCWSTR path, LPCWSTR ext) {
    if (!path || !ext) return false;
    size_t n = wcslen(path);
    // The length test comes first because n - 4 would wrap around for a shorter path. For "\a.jpg"
    // n is 6: the dot is expected at index 2 and the extension at 3 to 5. Pass ext without its
    // dot.
    if (n < 4 || wcslen(ext) != 3) return false;
    return path[n - 4] == u'.' && _wcsnicmp(path + n - 3, ext, 3) == 0;
}
bool HasJpgExtension(LPCWSTR path) {
    return HasPictureExtension(path, u"jpg");
}
bool HasPngExtension(LPCWSTR path) {
    return HasPictureExtension(path, u"png");
}
bool HasBmpExtension(LPCWSTR path) {
    return HasPictureExtension(path, u"bmp");
}
bool HasGifExtension(LPCWSTR path) {
    return HasPictureExtension(path, u"gif");
}

// Judges by the extension alone and never opens the file; an empty or null path is not a picture.
static bool NamesPicture(LPCWSTR path) {
    return HasBmpExtension(path) || HasJpgExtension(path) || HasPngExtension(path) ||
           HasGifExtension(path);
}

// ---- Rules in memory ----

static void Limit(ServiceGlobals& g, const KeptSetting& k) {
    const SettingDef* d = FindSetting(k.name);
    if (!d) return;
    if (k.byte_member)
        g.*k.byte_member = (BYTE)SettingLimited(*d, PROGRAM_SERVICE, g.*k.byte_member);
    if (k.dword_member) g.*k.dword_member = SettingLimited(*d, PROGRAM_SERVICE, g.*k.dword_member);
}

// Limits each value first, so the dependencies after it test values already in range. They then
// switch off settings that make no sense without their parent. Only memory changes here: the
// registry keeps what was stored, and a setting returns at a later load once its parent is on
// again.
void ApplyServiceSettingRules(ServiceGlobals& g, LPCWSTR wallpaper, LPCWSTR wallpaper_l) {
    for (size_t i = 0; i < kKeptSettingCount; i++)
        Limit(g, kKeptSettings[i]);
    if (!g.HPstartPavo) g.HPclosePavo = 0;
    if (!g.LockNotification) {
        g.ShowSMSPreview = 0;
        g.ShowMMSPreview = 0;
        g.ShowEmailPreview = 0;
    }
    // The setting is a negative one, so 1 means no hook.
    if (!g.VolumeControl) g.NoKeyBoardHook = 1;
    if (!g.CallerID) g.DialedID = 0;
    // Two single pictures leave the slide show nothing to show.
    if (g.WallpaperChangeTime && NamesPicture(wallpaper) && NamesPicture(wallpaper_l))
        g.WallpaperChangeTime = 0;
}

// ---- Registry ----

bool ReadTextValue(HKEY key, LPCWSTR name, WCHAR* out, size_t out_chars) {
    if (!out || out_chars == 0) return false;
    // Emptied before the read, so out is a terminated string even if the read fails without
    // touching it.
    out[0] = 0;
    return ReadSettingText(key, name, out, out_chars < MAX_PATH + 1 ? out_chars : MAX_PATH + 1);
}

// Stores the terminator with the text: "ab" takes 6 bytes here but 4 through WriteText, which
// leaves it out. Null is written as an empty text.
LONG WriteTerminatedText(HKEY key, LPCWSTR name, LPCWSTR text) {
    if (!text) text = u"";
    return RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text,
                          (DWORD)((wcslen(text) + 1) * sizeof(WCHAR)));
}

// Asks without a data buffer, so a value of any type or size counts as present, even one too long
// for its reader.
static bool ValueExists(HKEY key, LPCWSTR name) {
    DWORD type = 0, bytes = 0;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

static void WriteText(HKEY key, LPCWSTR name, LPCWSTR text) {
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)(wcslen(text) * sizeof(WCHAR)));
}

// A byte setting is stored as one byte of REG_BINARY, any other number as a four-byte REG_DWORD.
// ReadNumber asks for the same sizes, so the two must change together.
static void WriteNumber(HKEY key, const SettingDef& d, DWORD v) {
    if (d.kind == SETTING_BYTE) {
        BYTE b = (BYTE)v;
        RegSetValueExW(key, d.name, 0, REG_BINARY, &b, 1);
    } else {
        RegSetValueExW(key, d.name, 0, REG_DWORD, (const BYTE*)&v, 4);
    }
}

// The value the service holds for an entry: its kept copy, or the default it restores.
static DWORD HeldValue(const ServiceGlobals& g, const SettingDef& d) {
    if (const KeptSetting* k = FindKeptSetting(d.name)) {
        if (k->byte_member) return g.*k->byte_member;
        if (k->dword_member) return g.*k->dword_member;
    }
    return d.restore_value;
}

// Writes the entries the service creates or restores; those it only reads are left out. The
// device-dependent value comes from g_service, not from the schema, so it must be in memory before
// this call.
void WriteDefaultSettings(HKEY key) {
    for (size_t i = 0; i < kSettingCount; i++) {
        const SettingDef& d = kSettings[i];
        if (d.service != SERVICE_CREATES && d.service != SERVICE_RESTORES) continue;
        if (d.kind == SETTING_TEXT)
            WriteText(key, d.name, d.text ? d.text : u"");
        else if (d.flags & SETTING_DEVICE_DEFAULT)
            WriteNumber(key, d, HeldValue(g_service, d)); // the LED found at start
        else
            WriteNumber(key, d, d.value);
    }
    RegFlushKey(key);
}

// Reads a byte or dword into v; false when it is missing or its data is longer than the
// value's size.
static bool ReadNumber(HKEY key, const SettingDef& d, DWORD& v) {
    // Data starts at zero because a one-byte read fills only the lowest byte. The stored type is
    // not checked. Four bytes stored under a byte setting do not fit and count as a failed read.
    DWORD data = 0, type = 0, bytes = d.kind == SETTING_BYTE ? 1 : 4;
    if (RegQueryValueExW(key, d.name, nullptr, &type, (LPBYTE)&data, &bytes) != ERROR_SUCCESS)
        return false;
    v = data;
    return true;
}

static void Store(ServiceGlobals& g, const SettingDef& d, DWORD v) {
    if (const KeptSetting* k = FindKeptSetting(d.name)) {
        if (k->byte_member) g.*k->byte_member = (BYTE)v;
        if (k->dword_member) g.*k->dword_member = v;
    }
}

// Walks the schema rather than the kept table, since texts and restorable entries without a kept
// copy need handling too. The two wallpaper names live only in this function, as input for the
// slide show rule.
static void LoadExistingKey(HKEY key, ServiceGlobals& g) {
    WCHAR wallpaper[MAX_PATH] = {}, wallpaper_l[MAX_PATH] = {};
    for (size_t i = 0; i < kSettingCount; i++) {
        const SettingDef& d = kSettings[i];
        if (d.service != SERVICE_RESTORES && d.service != SERVICE_READS) continue;
        if (d.kind == SETTING_TEXT) {
            // These two texts are tested before the check for missing values, so an absent one is
            // just read as empty and not written back.
            if (SettingNameEquals(d.name, u"StartText")) {
                ReadTextValue(key, d.name, g.StartText, START_TEXT_CHARS);
            } else if (SettingNameEquals(d.name, u"IncomingText")) {
                ReadTextValue(key, d.name, g.IncomingText, INCOMING_TEXT_CHARS);
            } else if (d.service == SERVICE_RESTORES && !ValueExists(key, d.name)) {
                WriteText(key, d.name, d.text ? d.text : u"");
            } else if (SettingNameEquals(d.name, u"Wallpaper")) {
                ReadTextValue(key, d.name, wallpaper, MAX_PATH);
            } else if (SettingNameEquals(d.name, u"WallpaperL")) {
                ReadTextValue(key, d.name, wallpaper_l, MAX_PATH);
            }
            continue;
        }
        DWORD v = 0;
        // A failed read of a restorable entry writes the held value over it, whether it was
        // missing or too long. An entry that is only read keeps its copy in memory, and the
        // registry stays as it is.
        if (ReadNumber(key, d, v))
            Store(g, d, v);
        else if (d.service == SERVICE_RESTORES)
            WriteNumber(key, d, HeldValue(g, d));
    }
    // Has to follow the loop: the rules compare settings with each other and need both wallpaper
    // names.
    ApplyServiceSettingRules(g, wallpaper, wallpaper_l);
    if (!g.IncomingText[0]) DefaultIncomingText();
    RegFlushKey(key);
}

// Everything after the first block runs even if the key cannot be opened; the copies then keep the
// values they had before the call.
void LoadServiceSettings() {
    ServiceGlobals& g = g_service;
    HKEY key = 0;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, (LPWSTR)u"", 0, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) == ERROR_SUCCESS) {
        if (disposition == REG_CREATED_NEW_KEY) {
            // Memory holds exactly what is written: the built-in defaults (and the LED).
            BYTE led = g.VibrationLED;
            // This would reset the LED to none, hence the copy saved before it and put back after.
            SetServiceSettingDefaults(g);
            g.VibrationLED = led;
            // The key already exists at this point. If the program ends while the notices are up,
            // the next start takes the other branch and restores missing entries there.
            ShowFirstRunNotices();
            WriteDefaultSettings(key);
        } else {
            LoadExistingKey(key, g);
        }
        RegCloseKey(key);
    }
    LoadExceptions();
    EnsureLumoExeKeys();
    ResolveProgramPaths();
    CheckSystemPasswordHint();
    // Needs PlayerPath from ResolveProgramPaths above. Without the player's file both settings go
    // off in memory, whatever the key says.
    if (!ServiceFileExists(g.PlayerPath)) {
        g.HPstartPavo = 0;
        g.HPclosePavo = 0;
    }
    DebugLog(u"%s path: %s s=%d c=%d", u"Pavo", g.PlayerPath, g.HPstartPavo, g.HPclosePavo);
    g.OsMajorVersion = SystemMajorVersion();
    // Overrides the loaded values, so it must stay after the load.
    if (g.OsMajorVersion < 5) {
        g.IdleStart = 0;
        g.ACIdleStart = 0;
    }
    g.DisplayEscapeSupported = QueryDisplayPowerEscape() ? 1 : 0;
}

void LoadExceptions() {
    HKEY key = 0;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_EXCEPTIONS_KEY, 0, (LPWSTR)u"", 0,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return;
    for (int i = 0; i < EXCEPTION_SLOTS; i++) {
        WCHAR name[16];
        ExceptionValueName(i, name, 16);
        WCHAR* slot = g_service.ExceptionSlots[i];
        if (ReadTextValue(key, name, slot, EXCEPTION_NAME_MAX + 1)) continue;
        // Missing: write the default; too long: the slot stays empty, the value as it is.
        if (!ValueExists(key, name)) {
            WriteText(key, name, kExceptionDefaults[i]);
            // A default of EXCEPTION_NAME_MAX characters or more would fill the copy without a
            // terminator, so the slot's extra last element is set by hand.
            wcsncpy(slot, kExceptionDefaults[i], EXCEPTION_NAME_MAX);
            slot[EXCEPTION_NAME_MAX] = 0;
        }
    }
    RegFlushKey(key);
    RegCloseKey(key);
}

void EnsureLumoExeKeys() {
    HKEY key = 0;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_LUMOEXE_KEY, 0, (LPWSTR)u"", 0, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return;
    // Each kind has two values, one with and one without parameters. Missing ones are created
    // empty and existing ones are not touched, so this can run at every load.
    for (int i = 0; i < LUMOEXE_KINDS; i++) {
        for (bool parameters : {false, true}) {
            WCHAR name[16];
            LumoExeValueName(i, parameters, name, 16);
            if (!ValueExists(key, name)) WriteText(key, name, u"");
        }
    }
    RegFlushKey(key);
    RegCloseKey(key);
}

// Looks for the player in the service's own folder first. Only if it is not there is a second
// folder level cut off and the player's folder tried beside the service's.
void ResolveProgramPaths() {
    ServiceGlobals& g = g_service;
    WCHAR folder[MAX_PATH] = {};
    if (GetModuleFileNameW(0, folder, MAX_PATH) == 0) folder[0] = 0;
    folder[MAX_PATH - 1] = 0;
    if (WCHAR* slash = wcsrchr(folder, u'\\')) *slash = 0;
    // A path that does not fit counts as missing: the file test then fails.
    if (swprintf(g.VeyraPath, MAX_PATH, u"%s\\%s", folder, LOCK_EXE) < 0) g.VeyraPath[0] = 0;
    DebugLog(u"%s path: %s", u"Veyra", g.VeyraPath);
    if (swprintf(g.PlayerPath, MAX_PATH, u"%s\\%s", folder, PLAYER_EXE) < 0) g.PlayerPath[0] = 0;
    if (ServiceFileExists(g.PlayerPath)) return;
    // The player's own folder beside the service's: \Program Files\Pavo.
    if (WCHAR* slash = wcsrchr(folder, u'\\')) *slash = 0;
    // This last candidate is not tested here, so PlayerPath may name a file that does not exist.
    // Callers have to check it, as LoadServiceSettings does.
    if (swprintf(g.PlayerPath, MAX_PATH, u"%s\\%s\\%s", folder, PLAYER_WINDOW, PLAYER_EXE) < 0)
        g.PlayerPath[0] = 0;
}

// It is enough that the value can be read; the number itself is not used. NoSystemLock is only
// ever set here, never cleared, and this overrules the loaded setting.
void CheckSystemPasswordHint() {
    DWORD hint = 0;
    if (SUCCEEDED(
            RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"ControlPanel\\Password", u"HintCounter", &hint)))
        g_service.NoSystemLock = 1;
}
