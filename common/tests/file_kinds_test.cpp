// File kinds by extension, and the sound profile icon read from the shell's mode.
#include "common/file_kinds.h"
#include "common/sound_profile.h"
#include "registry/registry.h"
#include "test_phone.h"

#include <gtest/gtest.h>

namespace {

// Checks that a picture's kind is read from the last four characters of its name, whatever their
// case, and that the sound icon follows a registry value. The first test passes each name, null
// included, to all four extension functions, so a row also shows that no second kind matches. The
// second works on one key of a test phone, rewriting Mode and asking UpdateSoundProfile for the
// icon again.
TEST(FileKinds, ExtensionsIgnoreCaseAndNeedFourCharacters) {
    struct Case {
        LPCWSTR name;
        bool jpg, png, bmp, gif;
    } cases[] = {
        {u"\\My Pictures\\a.JPG", true, false, false, false},
        {u"knob.Png", false, true, false, false},
        {u"x.bMp", false, false, true, false},
        {u"anim.GIF", false, false, false, true},
        {u".gif", false, false, false, true},
        {u"gif", false, false, false, false},
        {u"a.jpeg", false, false, false, false},
        {u"", false, false, false, false},
        {nullptr, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasJpgExtension(c.name), c.jpg);
        EXPECT_EQ(HasPngExtension(c.name), c.png);
        EXPECT_EQ(HasBmpExtension(c.name), c.bmp);
        EXPECT_EQ(HasGifExtension(c.name), c.gif);
    }
}

TEST(SoundProfile, ModeGivesTheIconCode) {
    ScopedTestPhone phone;
    ASSERT_TRUE(phone.ok);
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", 0,
                              nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegDeleteValueW(key, u"Mode"); // the phone may start with one
    BYTE icon = 0;
    // With no Mode value to read, the icon falls back to silent, not to the normal icon that mode
    // 0 gives.
    UpdateSoundProfile(&icon);
    EXPECT_EQ(icon, SoundIconSilent);
    struct Case {
        DWORD mode;
        BYTE icon;
    } cases[] = {{0, SoundIconNormal},
                 {1, SoundIconVibrate},
                 {2, SoundIconSilent},
                 {0xFFFFFFFFu, SoundIconSilent}};
    for (const Case& c : cases) {
        ASSERT_EQ(RegSetValueExW(key, u"Mode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.mode),
                                 sizeof c.mode),
                  ERROR_SUCCESS);
        UpdateSoundProfile(&icon);
        EXPECT_EQ(icon, c.icon) << c.mode;
    }
    BYTE odd = 0; // a one-byte value is not the DWORD the shell writes
    // The byte holds 0, which as a DWORD would give SoundIconNormal, so the type or size has to be
    // checked for the icon to stay silent.
    RegSetValueExW(key, u"Mode", 0, REG_BINARY, &odd, 1);
    UpdateSoundProfile(&icon);
    EXPECT_EQ(icon, SoundIconSilent);
    RegCloseKey(key);
}

} // namespace
