// The lock and unlock sounds: played, replaced by a vibration, or neither, by the sound
// profile, HapticFeedback and whether the file exists.
#include "common/sound_profile.h"
#include "lock_sounds.h"
#include "lock_window_fixture.h"
#include "registry/registry.h"
#include "settings_schema.h"
#include "sound/sound.h"

#include <fstream>

namespace {

// Each case writes a sound path to the registry, sets the profile in StatusIcons[0] and the haptic
// setting, then calls PlayLockSound or PlayUnlockSound. Two results are compared: the WM_Vibrate
// messages the service window received, and the new lines in the phone's journal that name the
// sound file. Both records grow across cases, so the messages are cleared and the journal is
// counted before each call.
struct SoundCase {
    const char* name;
    bool unlock;
    bool file_exists;
    BYTE profile;
    BYTE haptic;
    std::vector<WPARAM> vibrations; // WM_Vibrate posts to the service, in order
    bool played;
};

class SoundsTest : public LockWindowTest {
  protected:
    // Sound lines of the journal naming the file.
    int SoundLines() {
        // The journal is read from its beginning on every call, so callers compare two counts.
        std::ifstream in(phone.phone.folder + "/run/journal.log");
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            n += line.find(" sound ") != std::string::npos &&
                 line.find("beep.wav") != std::string::npos;
        return n;
    }
};

TEST_F(SoundsTest, ProfileHapticsAndTheFile) {
    // The vibrate profile replaces the 35 of the haptics by a single 150 when locking. Unlocking
    // differs: haptics suppress the 150, and a missing file suppresses it too.
    const SoundCase cases[] = {
        {"lock: played", false, true, SoundIconNormal, 0, {}, true},
        {"lock: haptics first", false, true, SoundIconNormal, 1, {35}, true},
        {"lock: vibrate profile", false, true, SoundIconVibrate, 1, {150}, false},
        {"lock: no file, haptics", false, false, SoundIconNormal, 1, {35}, false},
        {"lock: no file", false, false, SoundIconNormal, 0, {}, false},
        {"unlock: played", true, true, SoundIconNormal, 1, {}, true},
        {"unlock: vibrate profile", true, true, SoundIconVibrate, 0, {150}, false},
        {"unlock: vibrate profile with haptics", true, true, SoundIconVibrate, 1, {}, false},
        {"unlock: no file, nothing at all", true, false, SoundIconVibrate, 0, {}, false},
    };
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // first case.
    std::ofstream(phone.phone.folder + "/fs/beep.wav") << "RIFF";
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_recorded.clear();
        sndPlaySoundW(nullptr, 0); // nothing plays when the case starts
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const char16_t there[] = u"\\beep.wav", missing[] = u"\\nothing.wav";
        const char16_t* path = c.file_exists ? there : missing;
        // The size is in bytes and includes the terminator: 10 characters make 20 for beep.wav. It
        // is taken from the arrays because sizeof path would be the size of a pointer.
        DWORD bytes = c.file_exists ? sizeof there : sizeof missing;
        RegSetValueExW(key, c.unlock ? u"UnlockSound" : u"LockSound", 0, REG_SZ, (const BYTE*)path,
                       bytes);
        RegCloseKey(key);
        g.content.StatusIcons[0] = c.profile;
        g.settings.HapticFeedback = c.haptic;
        int before = SoundLines();
        if (c.unlock)
            PlayUnlockSound(g);
        else
            PlayLockSound(g);
        std::vector<WPARAM> vibrations;
        for (const WindowMessageSeen& s : SeenBy(service))
            if (s.msg == WM_Vibrate) vibrations.push_back(s.w);
        EXPECT_EQ(vibrations, c.vibrations);
        if (c.played) {
            // The journal line may arrive after the call has returned, so it is waited for.
            EXPECT_TRUE(WaitFor([&] { return SoundLines() == before + 1; }));
        } else {
            EXPECT_EQ(SoundLines(), before);
        }
    }
}

} // namespace
