// The sound profile icon from the shell's override mode.
#include "common/sound_profile.h"

#include "registry/registry.h"

void UpdateSoundProfile(BYTE* icon) {
    if (!icon) return;
    // The start value is neither 0 nor 1, so a key that does not open ends as SoundIconSilent.
    DWORD mode = 0xFFFFFFFFu, type = 0, size = sizeof mode;
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", 0, 0,
                      &key) == ERROR_SUCCESS) {
        // A value of another type or length may have written part of mode, so the start value is
        // put back.
        if (RegQueryValueExW(key, u"Mode", nullptr, &type, reinterpret_cast<LPBYTE>(&mode),
                             &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof mode)
            mode = 0xFFFFFFFFu;
        RegCloseKey(key);
    }
    *icon = mode == 0 ? SoundIconNormal : mode == 1 ? SoundIconVibrate : SoundIconSilent;
}
