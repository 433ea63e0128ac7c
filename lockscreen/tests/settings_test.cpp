// The lock screen's settings against a phone's registry: what is stored against the
// fields LoadSettings and LoadPasswordSettings leave.
#include "lock_globals.h"
#include "lock_settings.h"
#include "registry/registry.h"
#include "settings_schema.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Writes values of a chosen type and length into a test phone's registry, runs a loader and
// compares the fields it leaves in g_lock. Small builders make the values and Store passes them on
// unchanged, so odd sizes and absent terminators reach the loader as they are. Since g_lock is
// global and the key outlives a table row, the order is Clear, Store, load, check. The tables hold
// the rules for stored values; separate tests cover a missing key, the screen's scale, the system
// password and reloading.
struct Stored {
    LPCWSTR name;
    DWORD type;
    std::vector<BYTE> data;
};

Stored Byte(LPCWSTR name, BYTE v) {
    return {name, REG_BINARY, {v}};
}
// Spelled out low byte first, the order of REG_DWORD data: 1234 is 0x04D2 and becomes D2 04 00 00.
Stored Dword(LPCWSTR name, DWORD v) {
    return {name, REG_DWORD, {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)}};
}
// Stored as the settings program does: without a terminator.
Stored Text(LPCWSTR name, const std::u16string& text) {
    Stored s{name, REG_SZ, {}};
    // Each UTF-16 unit goes in low byte first, so an h becomes 68 00. The data ends with the last
    // character, and the loader has to terminate the text itself.
    for (char16_t c : text) {
        s.data.push_back((BYTE)c);
        s.data.push_back((BYTE)(c >> 8));
    }
    return s;
}
Stored Raw(LPCWSTR name, const std::string& bytes) {
    return {name, REG_BINARY, std::vector<BYTE>(bytes.begin(), bytes.end())};
}

// A record-shaped value of that format byte (the hash bytes are not checked here).
std::string Record(char format) {
    // The format is a byte value and not a digit: Record(1) starts with 0x01.
    return std::string(1, format) + std::string(PASSWORD_RECORD_BYTES - 1, '\x5a');
}

// Creates the key even for an empty list, which gives the tests a key without values. A failed
// ASSERT returns from this function only, and the calling test goes on.
void Store(HKEY root, LPCWSTR subkey, const std::vector<Stored>& values) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(root, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const Stored& v : values)
        ASSERT_EQ(RegSetValueExW(key, v.name, 0, v.type, v.data.data(), (DWORD)v.data.size()),
                  ERROR_SUCCESS);
    RegCloseKey(key);
}

std::u16string Str(const WCHAR* s) {
    return std::u16string(s);
}

struct SettingsCase {
    const char* name;
    std::vector<Stored> values;
    std::function<void(const LockGlobals&)> check;
};

const std::u16string k20 = u"HH':'mm':'ss' 'tt  x"; // exactly 20 characters
// These 19 characters and a terminator just fill a field of 20. k20 leaves no room for the
// terminator and is dropped whole, not cut short.
const std::u16string k19 = u"HH':'mm':'ss' 'tt x";

const SettingsCase kCases[] = {
    {"empty key: built-in defaults",
     {},
     [](const LockGlobals& g) {
         EXPECT_EQ(g.settings.OffLCD, 17);
         EXPECT_EQ(g.settings.BatteryOnTop, 1);
         EXPECT_EQ(g.settings.CurtainAlpha, 15);
         EXPECT_EQ(g.settings.LastShownKind, NotifyTask);
         EXPECT_EQ(Str(g.settings.TimeFormat), u"H':'mm");
         EXPECT_EQ(Str(g.settings.ClockPath), u"clock\\");
         EXPECT_EQ(g.settings.FullScreenHideFlags, 42u);
         EXPECT_EQ(g.settings.FullScreenShowFlags, 17u);
         EXPECT_EQ(g.settings.TextColour, 0xFFFFFFu);
     }},
    {"OffLCD 3 becomes 5, ACOffLCD 0 stays",
     {Byte(u"OffLCD", 3), Byte(u"ACOffLCD", 0)},
     [](const LockGlobals& g) {
         EXPECT_EQ(g.settings.OffLCD, 5);
         EXPECT_EQ(g.settings.ACOffLCD, 0);
     }},
    {"SliderPosition forces Slide2End",
     {Byte(u"Slide2End", 0), Byte(u"SliderPosition", 1)},
     [](const LockGlobals& g) { EXPECT_EQ(g.settings.Slide2End, 1); }},
    {"NoSoftKey forces the d-pad and drops slide-to-answer",
     {Byte(u"NoSoftKey", 1), Byte(u"DpadOn", 0), Byte(u"Slide2Answer", 2)},
     [](const LockGlobals& g) {
         // The row stores the opposite for both settings, so these results can only come from
         // NoSoftKey overriding them.
         EXPECT_EQ(g.settings.DpadOn, 1);
         EXPECT_EQ(g.settings.Slide2Answer, 0);
     }},
    {"TextSize 7 counts as 2",
     {Byte(u"TextSize", 7)},
     [](const LockGlobals& g) { EXPECT_EQ(g.settings.TextFontSize, ScaleForDpi(14)); }},
    {"TextSize 4",
     {Byte(u"TextSize", 4)},
     [](const LockGlobals& g) { EXPECT_EQ(g.settings.TextFontSize, ScaleForDpi(16)); }},
    {"PasswordTime at most a day",
     {Dword(u"PasswordTime", 100000)},
     [](const LockGlobals& g) { EXPECT_EQ(g.settings.PasswordTime, 86400); }},
    {"CanonicalPrefix at most 998",
     {Dword(u"CanonicalPrefix", 1234)},
     [](const LockGlobals& g) { EXPECT_EQ(g.settings.CanonicalPrefix, 998u); }},
    {"GifSpeed 25 gives the factor 1.0",
     {Byte(u"GifSpeed", 25)},
     [](const LockGlobals& g) { EXPECT_DOUBLE_EQ(g.settings.GifSpeedFactor, 1.0); }},
    {"ShowAppointment at most 6, copied to the line count",
     {Byte(u"ShowAppointment", 9)},
     [](const LockGlobals& g) {
         EXPECT_EQ(g.settings.ShowAppointment, 6);
         // The limit must come before the copy: a line count taken from the raw value would be 9.
         EXPECT_EQ(g.content.AppointmentLineCount, 6);
     }},
    {"ShowTask off leaves the task kind out",
     {Byte(u"ShowTask", 0)},
     [](const LockGlobals& g) { EXPECT_EQ(g.settings.LastShownKind, NotifyReminder); }},
    {"LockNotification 0 clears the auto actions",
     {Byte(u"LockNotification", 0), Byte(u"AutoMarkReadSMS", 1),
      Byte(u"AutoDismissNotification", 1)},
     [](const LockGlobals& g) {
         EXPECT_EQ(g.settings.AutoMarkReadSMS, 0);
         EXPECT_EQ(g.settings.AutoDismissNotification, 0);
     }},
    {"LockNotification 1 keeps them",
     {Byte(u"LockNotification", 1), Byte(u"AutoMarkReadSMS", 1)},
     [](const LockGlobals& g) { EXPECT_EQ(g.settings.AutoMarkReadSMS, 1); }},
    {"blank appointment time format takes the default",
     {Text(u"AppointmentTimeFormat", u"   ")},
     [](const LockGlobals& g) { EXPECT_EQ(Str(g.settings.AppointmentTimeFormat), u"h':'mmt"); }},
    {"the date format keeps its leading blank",
     {Text(u"DateFormat", u" d MMM")},
     [](const LockGlobals& g) { EXPECT_EQ(Str(g.settings.DateFormat), u" d MMM"); }},
    {"the time format is trimmed and copied",
     {Text(u"TimeFormat", u"  h:mm ")},
     [](const LockGlobals& g) {
         EXPECT_EQ(Str(g.settings.TimeFormat), u"h:mm");
         // This row stores neither of these two formats; they take the time format after trimming,
         // so the blanks do not come back.
         EXPECT_EQ(Str(g.settings.SmallClockFormat), u"h:mm");
         EXPECT_EQ(Str(g.settings.InputTimeFormat), u"h:mm");
     }},
    {"a text of n - 1 characters fits",
     {Text(u"TimeFormat", k19)},
     [](const LockGlobals& g) { EXPECT_EQ(Str(g.settings.TimeFormat), k19); }},
    {"a text of exactly n characters is missing",
     {Text(u"TimeFormat", k20)},
     [](const LockGlobals& g) { EXPECT_EQ(Str(g.settings.TimeFormat), u"H':'mm"); }},
    {"a too long clock path is missing",
     {Text(u"ClockPath", u"clockFolderWithAVeryLongNameOf40Chars\\xx")},
     [](const LockGlobals& g) {
         // The path has 40 characters. A cut path would name a different folder, so the default
         // replaces it, and the input clock follows.
         EXPECT_EQ(Str(g.settings.ClockPath), u"clock\\");
         EXPECT_EQ(Str(g.settings.InputClockPath), u"clock\\");
     }},
    {"a text with its terminator",
     {Raw(u"Wallpaper", std::string("\\\0a\0\0\0", 6))},
     [](const LockGlobals& g) { EXPECT_EQ(Str(g.settings.Wallpaper), u"\\a"); }},
    {"two bytes in a byte field are missing",
     {Raw(u"OffLCD", std::string("\x0a\x00", 2))},
     [](const LockGlobals& g) { EXPECT_EQ(g.settings.OffLCD, 17); }},
};

class SettingsTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so the phone is opened anew, while g_lock
    // keeps what the last test left until SetUp resets it.
    ScopedTestPhone phone;
    LockGlobals& g = g_lock;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ResetLockGlobals(g);
    }
    void Clear() {
        // The result is ignored because the key may not exist yet; the open that must fail below
        // proves that it is gone.
        RegDeleteKeyW(HKEY_CURRENT_USER, SETTINGS_KEY);
        HKEY key = 0;
        ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        // Some loads keep a field they find no value for, which would then still hold the previous
        // row's value.
        ResetLockGlobals(g);
    }
};

TEST_F(SettingsTest, RegistryToFields) {
    for (const SettingsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Clear();
        Store(HKEY_CURRENT_USER, SETTINGS_KEY, c.values);
        LoadSettings(g);
        c.check(g);
    }
}

TEST_F(SettingsTest, NoKeyKeepsEveryDefault) {
    Clear();
    LoadSettings(g);
    EXPECT_EQ(g.settings.OffLCD, 17);
    EXPECT_EQ(g.settings.BatteryOnTop, 1);
    EXPECT_EQ(g.settings.FullScreenHideFlags, 42u);
}

TEST_F(SettingsTest, ShadowFlagsFollowTheScreen) {
    for (BYTE scale : {1, 2}) {
        SCOPED_TRACE(scale);
        Clear();
        // Set after Clear, whose reset of g would undo it, and before LoadSettings, which derives
        // the shadow from it.
        g.sizes.PixelScale = scale; // 2 on a 192 dpi screen
        Store(HKEY_CURRENT_USER, SETTINGS_KEY, {Byte(u"TextShadow", 1)});
        LoadSettings(g);
        EXPECT_EQ(g.settings.ShadowFlag, scale > 1 ? 1 : 0);
        EXPECT_EQ(g.settings.ShadowOffset, scale > 1 ? 1 : 0);
    }
}

TEST_F(SettingsTest, SystemPasswordHintForcesNoSystemLock) {
    Clear();
    Store(HKEY_CURRENT_USER, SETTINGS_KEY, {Byte(u"NoSystemLock", 0)});
    // A count of 0 is enough, so the presence of the value decides, and it outranks the stored
    // NoSystemLock of 0.
    Store(HKEY_LOCAL_MACHINE, u"ControlPanel\\Password", {Dword(u"HintCounter", 0)});
    LoadSettings(g);
    EXPECT_EQ(g.settings.NoSystemLock, 1);
}

// lock is the PasswordLock expected after the load. A row expecting 1 must list the password
// second, because the test compares values[1] with the bytes kept.
struct PasswordCase {
    const char* name;
    std::vector<Stored> values;
    BYTE lock;
};

TEST_F(SettingsTest, PasswordRecord) {
    // Two shapes keep the lock on: four digits, or a record whose first byte is 1. In the other
    // rows that store PasswordLock as 1, the load itself turns it to 0.
    const PasswordCase cases[] = {
        {"four digits", {Byte(u"PasswordLock", 1), Raw(u"SavedPassword", "0479")}, 1},
        {"a letter", {Byte(u"PasswordLock", 1), Raw(u"SavedPassword", "04a9")}, 0},
        {"three bytes", {Byte(u"PasswordLock", 1), Raw(u"SavedPassword", "047")}, 0},
        {"five bytes", {Byte(u"PasswordLock", 1), Raw(u"SavedPassword", "04791")}, 0},
        {"a record", {Byte(u"PasswordLock", 1), Raw(u"SavedPassword", Record(1))}, 1},
        {"a record of another format",
         {Byte(u"PasswordLock", 1), Raw(u"SavedPassword", Record(2))},
         0},
        {"no password", {Byte(u"PasswordLock", 1)}, 0},
        {"lock off", {Byte(u"PasswordLock", 0), Raw(u"SavedPassword", "0479")}, 0},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // No pad images in this folder: they change how the pad looks, never the lock.
        std::u16string none = u"\\Nowhere";
        // Runs up to and including size() so that the terminator is copied too, and is repeated
        // for each case because Clear resets g.
        for (size_t i = 0; i <= none.size(); i++)
            g.InstallDir[i] = none.c_str()[i];
        Store(HKEY_CURRENT_USER, SETTINGS_KEY, c.values);
        LoadPasswordSettings(g);
        EXPECT_EQ(g.settings.PasswordLock, c.lock);
        if (c.lock) {
            std::vector<BYTE> kept(g.settings.SavedPassword,
                                   g.settings.SavedPassword + g.settings.SavedPasswordSize);
            EXPECT_EQ(kept, c.values[1].data) << "the whole value kept";
        }
    }
}

TEST_F(SettingsTest, PasswordKeepsTheLastReadWithoutTheKey) {
    Clear();
    Store(HKEY_CURRENT_USER, SETTINGS_KEY,
          {Byte(u"PasswordLock", 1), Raw(u"SavedPassword", "1234")});
    LoadPasswordSettings(g);
    // The second load has nothing to read and must leave the lock as it was; a fallback to 0 would
    // let a lost key switch the password off.
    RegDeleteKeyW(HKEY_CURRENT_USER, SETTINGS_KEY);
    LoadPasswordSettings(g);
    EXPECT_EQ(g.settings.PasswordLock, 1);
}

TEST_F(SettingsTest, RegistryBytes) {
    Clear();
    // WriteRegByte fails on a missing key, as the last check shows, so the key has to exist first.
    Store(HKEY_CURRENT_USER, SETTINGS_KEY, {});
    EXPECT_TRUE(WriteRegByte(HKEY_CURRENT_USER, SETTINGS_KEY, u"LastPavoControl", 3));
    BYTE b = 0;
    EXPECT_TRUE(ReadRegByte(HKEY_CURRENT_USER, SETTINGS_KEY, u"LastPavoControl", &b));
    EXPECT_EQ(b, 3);
    // Differs from the 3 read before, so a failed read that still wrote to b would show.
    b = 9;
    EXPECT_FALSE(ReadRegByte(HKEY_CURRENT_USER, u"Software\\Missing", u"LastPavoControl", &b));
    EXPECT_EQ(b, 9);
    EXPECT_FALSE(WriteRegByte(HKEY_CURRENT_USER, u"Software\\Missing", u"LastPavoControl", 1));
}

TEST_F(SettingsTest, WallpaperPathsReloadOnlyWhatIsStored) {
    Clear();
    Store(HKEY_CURRENT_USER, SETTINGS_KEY, {Text(u"Wallpaper", u"\\My Documents\\a.jpg")});
    // Placed in the field but not in the registry, so the reload has something it must leave
    // alone.
    std::u16string kept = u"\\kept.jpg";
    for (size_t i = 0; i <= kept.size(); i++)
        g.settings.WallpaperL[i] = kept.c_str()[i];
    ReloadWallpaperPaths(g);
    EXPECT_EQ(Str(g.settings.Wallpaper), u"\\My Documents\\a.jpg");
    EXPECT_EQ(Str(g.settings.WallpaperL), kept);
}

} // namespace
