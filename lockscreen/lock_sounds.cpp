/*
 * Chooses between sound, vibration and silence when the screen locks or unlocks. Both functions do
 * nothing while the music controls are shown; otherwise they look up the sound file in the
 * settings, check the vibrate profile and either play the file or post a vibration to the service.
 */
#include "lock_sounds.h"

#include "common/helpers.h"
#include "common/sound_profile.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_settings.h"
#include "protocol/protocol.h"
#include "sound/sound.h"

namespace {
constexpr WPARAM VIBRATE_PROFILE_MS = 150, VIBRATE_TOUCH_MS = 35;

enum SoundLookup { NoSettings, NoSound, HasSound };

// The sound file named by the value, when it names an existing file.
SoundLookup SoundPath(LPCWSTR name, WCHAR (&path)[MAX_PATH]) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return NoSettings;
    bool ok = ReadSettingText(key, name, path, MAX_PATH) && path[0] && FileExists(path);
    RegCloseKey(key);
    return ok ? HasSound : NoSound;
}
} // namespace

// Without the settings key nothing happens. Without a usable file only the short touch vibration
// remains, if HapticFeedback is on. In the vibrate profile the longer vibration replaces the
// sound.
void PlayLockSound(LockGlobals& g) {
    if (IsMusicControlShown(g)) return;
    WCHAR path[MAX_PATH] = {};
    SoundLookup found = SoundPath(u"LockSound", path);
    if (found == NoSettings) return;
    if (found == HasSound) {
        if (g.content.StatusIcons[0] == SoundIconVibrate) {
            PostToService(WM_Vibrate, VIBRATE_PROFILE_MS, 0);
            return;
        }
        if (g.settings.HapticFeedback) PostToService(WM_Vibrate, VIBRATE_TOUCH_MS, 0);
        // SND_NOSTOP gives way to a sound that is already playing; the unlock sound lacks it and
        // cuts such a sound off.
        sndPlaySoundW(path, SND_ASYNC | SND_NODEFAULT | SND_NOSTOP);
    } else if (g.settings.HapticFeedback) {
        PostToService(WM_Vibrate, VIBRATE_TOUCH_MS, 0);
    }
}

void PlayUnlockSound(LockGlobals& g) {
    if (IsMusicControlShown(g)) return;
    WCHAR path[MAX_PATH] = {};
    if (SoundPath(u"UnlockSound", path) != HasSound) return;
    if (g.content.StatusIcons[0] == SoundIconVibrate) {
        // In the vibrate profile the unlock vibration is sent only with HapticFeedback off, unlike
        // the one for locking.
        if (!g.settings.HapticFeedback) PostToService(WM_Vibrate, VIBRATE_PROFILE_MS, 0);
        return;
    }
    sndPlaySoundW(path, SND_ASYNC | SND_NODEFAULT);
}
