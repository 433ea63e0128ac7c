// The service's side of the settings key: it creates the key with the whole default set,
// writes back what goes missing, keeps its own copies with their limits applied, loads
// the exception programs, makes sure the LumoEXE values exist and finds the programs
// beside it.
#pragma once

#include "base/types.h"
#include "service_globals.h"

// Opens or creates the settings key and loads or defaults every value, then the
// exceptions, the LumoEXE values, the program paths, the password hint, the player check,
// the system version and the display escape.
void LoadServiceSettings();
// The created-as column of the schema, in its order, then a flush.
void WriteDefaultSettings(HKEY key);
void LoadExceptions();
void EnsureLumoExeKeys();
// VeyraPath and PlayerPath from the service's own file name.
void ResolveProgramPaths();
void CheckSystemPasswordHint();

// The rules applied in memory after a load (the registry keeps what it holds): the
// schema's limits for the service, and the rules that join two values. wallpaper and
// wallpaper_l are the two wallpaper texts as read (empty when missing).
void ApplyServiceSettingRules(ServiceGlobals& g, LPCWSTR wallpaper, LPCWSTR wallpaper_l);

// Whether path ends, without regard to case, in a point and the three letters of ext.
bool HasPictureExtension(LPCWSTR path, LPCWSTR ext);
bool HasJpgExtension(LPCWSTR path);
bool HasPngExtension(LPCWSTR path);
bool HasBmpExtension(LPCWSTR path);
bool HasGifExtension(LPCWSTR path);

// The settings the service keeps: the member of ServiceGlobals each one is held in.
struct KeptSetting {
    const WCHAR* name;
    BYTE ServiceGlobals::*byte_member;   // for a byte value
    DWORD ServiceGlobals::*dword_member; // for a dword value
};
extern const KeptSetting kKeptSettings[];
extern const size_t kKeptSettingCount;
const KeptSetting* FindKeptSetting(LPCWSTR name);
// The kept settings take the schema's defaults.
void SetServiceSettingDefaults(ServiceGlobals& g);

// Reads a text value into out (out_chars with the terminator). The text ends at the end
// of its data or at its first zero. False when it is missing or longer than the field
// (the registry is left as it is); out is then empty.
bool ReadTextValue(HKEY key, LPCWSTR name, WCHAR* out, size_t out_chars);
// Writes text (null as empty) as a REG_SZ with its terminator, as readers of the caches
// expect.
LONG WriteTerminatedText(HKEY key, LPCWSTR name, LPCWSTR text);
