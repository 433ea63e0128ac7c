#include "lock_sounds.h"

#include "common/helpers.h"
#include "common/sound_profile.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_settings.h"
#include "protocol/protocol.h"
#if __has_include("sound/sound.h")
#include "sound/sound.h"
#define VEYRA_HAS_SOUND 1
#endif

namespace {
constexpr WPARAM VIBRATE_PROFILE_MS = 150, VIBRATE_TOUCH_MS = 35;
constexpr UINT PLAY_ASYNC = 0x0001, PLAY_NODEFAULT = 0x0002, PLAY_NOSTOP = 0x0010;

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

void Play(LPCWSTR path, UINT flags) {
#ifdef VEYRA_HAS_SOUND
    sndPlaySoundW(path, flags);
#else
    (void)path;
    (void)flags;
#endif
}
} // namespace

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
        Play(path, PLAY_ASYNC | PLAY_NODEFAULT | PLAY_NOSTOP);
    } else if (g.settings.HapticFeedback) {
        PostToService(WM_Vibrate, VIBRATE_TOUCH_MS, 0);
    }
}

void PlayUnlockSound(LockGlobals& g) {
    if (IsMusicControlShown(g)) return;
    WCHAR path[MAX_PATH] = {};
    if (SoundPath(u"UnlockSound", path) != HasSound) return;
    if (g.content.StatusIcons[0] == SoundIconVibrate) {
        if (!g.settings.HapticFeedback) PostToService(WM_Vibrate, VIBRATE_PROFILE_MS, 0);
        return;
    }
    Play(path, PLAY_ASYNC | PLAY_NODEFAULT);
}
