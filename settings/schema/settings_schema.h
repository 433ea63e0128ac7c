// The one schema of the suite's settings key, shared by the service, the lock screen and
// the settings program: every value with its registry form, default, the range the
// settings program offers, the limit each reader applies, and who reads and writes it.
// Data and small lookups only; no registry access and no graphics.
#pragma once

#include "base/types.h"

#include <cstddef>

// Under HKEY_CURRENT_USER.
inline constexpr const WCHAR SETTINGS_KEY[] = u"Software\\Kestrin\\Veyra";
inline constexpr const WCHAR SETTINGS_EXCEPTIONS_KEY[] = u"Software\\Kestrin\\Veyra\\Exceptions";
inline constexpr const WCHAR SETTINGS_LUMOEXE_KEY[] = u"Software\\Kestrin\\Veyra\\LumoEXE";
// Subkeys the service keeps for the lock screen and for itself.
inline constexpr const WCHAR SETTINGS_APPOINTMENTS_KEY[] =
    u"Software\\Kestrin\\Veyra\\Appointments";
inline constexpr const WCHAR SETTINGS_TASKS_KEY[] = u"Software\\Kestrin\\Veyra\\Tasks";
inline constexpr const WCHAR SETTINGS_SMS_KEY[] = u"Software\\Kestrin\\Veyra\\SMS";
inline constexpr const WCHAR SETTINGS_MMS_KEY[] = u"Software\\Kestrin\\Veyra\\MMS";
inline constexpr const WCHAR SETTINGS_MESSAGE_KEY[] = u"Software\\Kestrin\\Veyra\\Message";
inline constexpr const WCHAR SETTINGS_BACKUP_KEY[] = u"Software\\Kestrin\\Veyra\\Backup";

// How a value is stored.
enum SettingKind : BYTE {
    SETTING_BYTE,  // REG_BINARY of exactly one byte
    SETTING_DWORD, // REG_DWORD
    SETTING_TEXT,  // REG_SZ, written without a terminating zero; readers end it themselves
    SETTING_RAW,   // REG_BINARY of a fixed length (size bytes)
};

// The programs, as bits of the readers and writers of a value.
enum : BYTE {
    PROGRAM_LOCK = 1,     // veyra
    PROGRAM_SERVICE = 2,  // Corvel2
    PROGRAM_SETTINGS = 4, // VeyraSettings
    PROGRAM_BROWSER = 8,  // VeyraC
    PROGRAM_OUTSIDE = 16, // the user or another program
};

// What the service does with a value when it loads the key.
enum ServiceDefault : BYTE {
    SERVICE_IGNORES,  // neither written at creation nor read
    SERVICE_CREATES,  // written when the key is created, never looked at again
    SERVICE_RESTORES, // written at creation, and written back whenever it is missing
    SERVICE_READS,    // read with its default in memory, never written
};

enum : BYTE {
    SETTING_DEVICE_DEFAULT = 1, // the default comes from the device (the vibration LED)
    SETTING_KEEP_ON_RESET = 2,  // the settings program's Default button keeps the value
    SETTING_NO_DEFAULT = 4,     // absent until a program writes it
};

// A limit applied in memory after reading; the registry keeps what it holds. A value
// below low reads as below, a value above high as above; with keep_zero, 0 stays 0.
struct SettingLimit {
    BYTE readers; // the programs that apply it
    DWORD low, high;
    DWORD below, above;
    bool keep_zero;
};

struct SettingDef {
    const WCHAR* name; // matched without regard to case
    SettingKind kind;
    DWORD value;                // default of a byte or dword value
    const WCHAR* text;          // default of a text value (empty text when null)
    WORD size;                  // text: the settings program's buffer in characters with the
                                // terminator; raw: the exact byte length; else 0
    DWORD range_min, range_max; // what the settings program offers
    BYTE readers, writers;
    ServiceDefault service;
    DWORD restore_value; // what the service writes back when the value goes missing
    BYTE flags;
    const SettingLimit* limit; // null: none
};

// Every value of the settings key. The values the service creates come first, in the order
// it writes them into a new key.
extern const SettingDef kSettings[];
extern const size_t kSettingCount;

// The entry of a value name (case-insensitive), or null.
const SettingDef* FindSetting(LPCWSTR name);

// value as the given reader uses it after the entry's limit (unchanged when the reader
// applies none).
DWORD SettingLimited(const SettingDef& def, BYTE reader, DWORD value);

// The data length in bytes the service writes for a value's default: 1 for a byte, 4 for
// a dword, twice the characters for a text, size for raw.
DWORD SettingDefaultBytes(const SettingDef& def);

// ASCII case-insensitive equality of two value names (every name of the key is ASCII).
bool SettingNameEquals(LPCWSTR a, LPCWSTR b);
// A text value of an open key into out (out_chars characters with the terminator, at most
// MAX_PATH + 1): true when it fits. A text that fills the field without its terminator is
// longer than the field and counts as missing; out is then left as it was.
bool ReadSettingText(HKEY key, LPCWSTR name, LPWSTR out, size_t out_chars);

// ---- The Exceptions subkey: programs during which the service does not lock ----
constexpr int EXCEPTION_SLOTS = 20;
constexpr int EXCEPTION_NAME_MAX = 49; // characters kept in memory, without the terminator
// The defaults of ExceptionEXE00 to ExceptionEXE19 (empty text from 6 on).
extern const WCHAR* const kExceptionDefaults[EXCEPTION_SLOTS];
// "ExceptionEXE%02d" of index (0..19) into out (at least 16 characters); false when the
// index is out of range.
bool ExceptionValueName(int index, WCHAR* out, size_t out_chars);

// ---- The LumoEXE subkey: "%dFile" and "%dParameters" for each notification kind ----
constexpr int LUMOEXE_KINDS = 9;
// "%dFile" (parameters false) or "%dParameters" of kind (0..8) into out (at least 16
// characters); false when the kind is out of range.
bool LumoExeValueName(int kind, bool parameters, WCHAR* out, size_t out_chars);
