/*
 * Checks the settings table and its lookup helpers without opening a registry key. Some tests walk
 * the whole of kSettings and apply rules that hold for any entry, so a new entry is covered as
 * soon as it is added. The others compare chosen entries with literal names, numbers and lengths,
 * so a deliberate change to one of those has to be made here as well. The tests share no mutable
 * state and need no particular order. Inside the loops the entry's name is attached to a failure,
 * because the line number alone would not tell which entry broke.
 */
#include "settings_schema.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Folds A to Z only, which is enough because the names test also requires printable ASCII.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

// Length without the terminator; a null pointer counts as 0, so a missing text measures like an
// empty one.
size_t Chars(const WCHAR* s) {
    size_t n = 0;
    while (s && s[n])
        n++;
    return n;
}

TEST(SettingsSchema, NamesAreAsciiAndUniqueWithoutCase) {
    std::set<std::string> seen;
    for (size_t i = 0; i < kSettingCount; i++) {
        const SettingDef& d = kSettings[i];
        // Stops the test on a null or empty name, since the checks below dereference it; the index
        // is printed because there is no name to show.
        ASSERT_TRUE(d.name && d.name[0]) << i;
        for (const WCHAR* p = d.name; *p; p++)
            EXPECT_TRUE(*p > 32 && *p < 127) << Narrow(d.name);
        // The set holds lower-cased names, so two entries that differ only in case collide here
        // and insert reports false.
        EXPECT_TRUE(seen.insert(Lower(Narrow(d.name))).second) << "twice: " << Narrow(d.name);
        // Comparing addresses rather than names shows that the lookup lands on this very entry.
        EXPECT_EQ(FindSetting(d.name), &d);
    }
}

TEST(SettingsSchema, KindsAndDefaultsAreConsistent) {
    for (size_t i = 0; i < kSettingCount; i++) {
        const SettingDef& d = kSettings[i];
        SCOPED_TRACE(Narrow(d.name));
        EXPECT_NE(d.readers, 0);
        EXPECT_NE(d.writers, 0);
        // Each kind uses only some of the fields; the cases check that the used ones are in range
        // and, for numbers and texts, that those belonging to another kind stay empty.
        switch (d.kind) {
        case SETTING_BYTE:
            EXPECT_LE(d.range_max, 255u);
            EXPECT_LE(d.value, 255u);
            EXPECT_LE(d.restore_value, 255u);
            // A byte value must also meet the rules for numbers; only the 255 ceilings above are
            // its own.
            [[fallthrough]];
        case SETTING_DWORD:
            EXPECT_EQ(d.text, nullptr);
            EXPECT_EQ(d.size, 0);
            EXPECT_LE(d.range_min, d.range_max);
            // Entries whose default comes from the device, or that have none, carry no meaningful
            // number in value, so the range is not applied to them.
            if (!(d.flags & (SETTING_DEVICE_DEFAULT | SETTING_NO_DEFAULT))) {
                EXPECT_GE(d.value, d.range_min);
                EXPECT_LE(d.value, d.range_max);
                // The default is what every reader that limits the value uses too.
                for (BYTE r : {PROGRAM_LOCK, PROGRAM_SERVICE, PROGRAM_SETTINGS, PROGRAM_BROWSER})
                    EXPECT_EQ(SettingLimited(d, r, d.value), d.value);
            }
            break;
        case SETTING_TEXT:
            ASSERT_NE(d.text, nullptr);
            EXPECT_GT(d.size, 0);
            // size counts the terminator, so the default must be strictly shorter: a buffer of 10
            // holds at most 9 characters.
            EXPECT_LT(Chars(d.text), d.size);
            EXPECT_EQ(d.limit, nullptr);
            break;
        case SETTING_RAW:
            EXPECT_TRUE(d.size == 4 || d.size == 8 || d.size == 49); // 49: the password record
            EXPECT_EQ(d.service, SERVICE_IGNORES);
            break;
        }
        // A value the service writes needs the service among its writers and a default to write,
        // so SETTING_NO_DEFAULT is excluded.
        if (d.service == SERVICE_CREATES || d.service == SERVICE_RESTORES) {
            EXPECT_TRUE(d.writers & PROGRAM_SERVICE);
            EXPECT_FALSE(d.flags & SETTING_NO_DEFAULT);
        }
    }
}

// The service writes a new key in one block, in the schema's order.
TEST(SettingsSchema, ServiceCreatesOneBlockInItsOrder) {
    // Counts the unbroken run of created values at the start of the table. The loop after it then
    // requires that none follow, which together proves that they form a single block.
    size_t created = 0;
    while (created < kSettingCount && (kSettings[created].service == SERVICE_CREATES ||
                                       kSettings[created].service == SERVICE_RESTORES))
        created++;
    for (size_t i = created; i < kSettingCount; i++)
        EXPECT_TRUE(kSettings[i].service == SERVICE_READS ||
                    kSettings[i].service == SERVICE_IGNORES)
            << Narrow(kSettings[i].name);
    // The count and both end names are fixed, so adding, removing or moving a created value at
    // either end shows up here.
    EXPECT_EQ(created, 104u);
    EXPECT_EQ(Narrow(kSettings[0].name), "TimeFormat");
    EXPECT_EQ(Narrow(kSettings[created - 1].name), "Replace65Lock");

    // Everything the settings program shows with a default is in that block, except the
    // one advanced value the service leaves to it.
    for (size_t i = created; i < kSettingCount; i++) {
        const SettingDef& d = kSettings[i];
        // A value counts as shown on a page when the settings program both reads and writes it and
        // it has a default.
        bool page_value = (d.readers & PROGRAM_SETTINGS) && (d.writers & PROGRAM_SETTINGS) &&
                          !(d.flags & SETTING_NO_DEFAULT);
        if (page_value) {
            EXPECT_EQ(Narrow(d.name), "KoreanSMSpatch");
        }
    }
}

// bytes is the length of the registry data, and texts are stored without a terminator: 12 for
// TimeFormat means 6 characters, and the empty Wallpaper gives 0. BatteryOnTop shows why value and
// restore are separate columns: it is created as 0 but written back as 1 when it goes missing.
TEST(SettingsSchema, DefaultsAsTheServiceWritesThem) {
    struct Case {
        const WCHAR* name;
        SettingKind kind;
        DWORD value;
        DWORD bytes;
        ServiceDefault service;
        DWORD restore;
    } cases[] = {
        {u"TimeFormat", SETTING_TEXT, 0, 12, SERVICE_RESTORES, 0},
        {u"DateFormat", SETTING_TEXT, 0, 28, SERVICE_RESTORES, 0},
        {u"AppointmentTimeFormat", SETTING_TEXT, 0, 14, SERVICE_RESTORES, 0},
        {u"ClockPath", SETTING_TEXT, 0, 12, SERVICE_RESTORES, 0},
        {u"Wallpaper", SETTING_TEXT, 0, 0, SERVICE_RESTORES, 0},
        {u"OffLCD", SETTING_BYTE, 17, 1, SERVICE_CREATES, 17},
        {u"DigitalBattery", SETTING_BYTE, 0, 1, SERVICE_CREATES, 0},
        {u"BatteryOnTop", SETTING_BYTE, 0, 1, SERVICE_RESTORES, 1},
        {u"Autostart", SETTING_BYTE, 1, 1, SERVICE_RESTORES, 1},
        {u"WakeupDelayMS", SETTING_DWORD, 500, 4, SERVICE_RESTORES, 500},
        {u"DelayBootUpMS", SETTING_DWORD, 5000, 4, SERVICE_RESTORES, 5000},
        {u"CanonicalPrefix", SETTING_DWORD, 1, 4, SERVICE_RESTORES, 1},
        {u"Replace65Lock", SETTING_BYTE, 1, 1, SERVICE_RESTORES, 1},
        {u"DebugOn", SETTING_BYTE, 0, 1, SERVICE_READS, 0},
        {u"ResetTAPI", SETTING_BYTE, 1, 1, SERVICE_READS, 1},
        {u"SleepTimer", SETTING_RAW, 0, 8, SERVICE_IGNORES, 0},
    };
    for (const Case& c : cases) {
        const SettingDef* d = FindSetting(c.name);
        ASSERT_NE(d, nullptr) << Narrow(c.name);
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(d->kind, c.kind);
        // For texts and raw values the number columns are only fillers, so just kind, length and
        // service handling are compared.
        if (c.kind != SETTING_TEXT && c.kind != SETTING_RAW) {
            EXPECT_EQ(d->value, c.value);
            EXPECT_EQ(d->restore_value, c.restore);
        }
        EXPECT_EQ(SettingDefaultBytes(*d), c.bytes);
        EXPECT_EQ(d->service, c.service);
    }
    EXPECT_EQ(FindSetting(u"NoSuchValue"), nullptr);
    // One letter short of Autostart, so a lookup that accepted a prefix would fail here.
    EXPECT_EQ(FindSetting(u"AutoStar"), nullptr);
    EXPECT_TRUE(FindSetting(u"VibrationLED")->flags & SETTING_DEVICE_DEFAULT);
}

// The same stored number can read differently in each program. OffLCD stored as 3 becomes 5 for
// the lock screen but stays 3 for the service, which applies no limit, and a stored 0 stays 0.
// DelayBootUpMS has no such exception, so its 0 becomes 5000. The replacement need not be the
// nearest bound: ShowWeather stored as 8 reads as 0 in the settings program. Some names are
// spelled here with other capitals than in the defaults test, and both spellings must find the
// entry.
TEST(SettingsSchema, LimitsByReader) {
    constexpr BYTE L = PROGRAM_LOCK, S = PROGRAM_SERVICE, T = PROGRAM_SETTINGS;
    struct Case {
        const WCHAR* name;
        BYTE reader;
        DWORD stored;
        DWORD used;
    } cases[] = {
        {u"ShowAppointment", S, 7, 6},
        {u"ShowAppointment", L, 200, 6},
        {u"ShowAppointment", T, 6, 6},
        {u"OffLCD", L, 3, 5},
        {u"OffLCD", T, 1, 5},
        {u"OffLCD", L, 0, 0},
        {u"OffLCD", S, 3, 3},
        {u"WakeUpDelayMS", S, 100, 300},
        {u"WakeUpDelayMS", L, 100, 100},
        {u"DelayBootUpMS", S, 0, 5000},
        {u"DelayBootUpMS", S, 5001, 5001},
        {u"DelayUnknownCallerMS", S, 3999, 4000},
        {u"CallerIDKeyDelay", S, 10, 70},
        {u"AppointmentDays", S, 101, 100},
        {u"AppointmentDays", L, 101, 101},
        {u"TextSize", L, 5, 2},
        {u"ShowWeather", T, 8, 0},
        {u"ShowWeather", L, 8, 8},
        {u"PasswordTime", L, 100000, 86400},
        {u"CanonicalPrefix", L, 999, 998},
        {u"GifSpeed", L, 11, 10},
        {u"AlignAppointment", T, 3, 2},
        {u"AutoStart", S, 9, 9},
    };
    for (const Case& c : cases) {
        const SettingDef* d = FindSetting(c.name);
        ASSERT_NE(d, nullptr) << Narrow(c.name);
        EXPECT_EQ(SettingLimited(*d, c.reader, c.stored), c.used)
            << Narrow(c.name) << " reader " << (int)c.reader << " stored " << c.stored;
    }
}

TEST(SettingsSchema, SubkeyValueNames) {
    WCHAR name[32];
    ASSERT_TRUE(ExceptionValueName(0, name, 32));
    EXPECT_EQ(std::u16string(name), u"ExceptionEXE00");
    ASSERT_TRUE(ExceptionValueName(7, name, 32));
    EXPECT_EQ(std::u16string(name), u"ExceptionEXE07");
    ASSERT_TRUE(ExceptionValueName(19, name, 32));
    EXPECT_EQ(std::u16string(name), u"ExceptionEXE19");
    EXPECT_FALSE(ExceptionValueName(20, name, 32));
    EXPECT_FALSE(ExceptionValueName(-1, name, 32));
    // A buffer of 14 has no room for the terminator and must be refused; 15 is the exact fit.
    EXPECT_FALSE(ExceptionValueName(3, name, 14)); // 14 characters and the terminator
    ASSERT_TRUE(ExceptionValueName(3, name, 15));

    ASSERT_TRUE(LumoExeValueName(0, false, name, 32));
    EXPECT_EQ(std::u16string(name), u"0File");
    ASSERT_TRUE(LumoExeValueName(8, true, name, 32));
    EXPECT_EQ(std::u16string(name), u"8Parameters");
    EXPECT_FALSE(LumoExeValueName(9, false, name, 32));

    EXPECT_EQ(std::u16string(kExceptionDefaults[3]), u"SDDialer.exe");
    EXPECT_EQ(std::u16string(kExceptionDefaults[5]), u"wmplayer.exe");
    for (int i = 0; i < EXCEPTION_SLOTS; i++) {
        // EXCEPTION_NAME_MAX leaves out the terminator, so a default of exactly 49 characters is
        // still allowed.
        EXPECT_LE(Chars(kExceptionDefaults[i]), (size_t)EXCEPTION_NAME_MAX);
        // Slots 0 to 5 must have a program and 6 to 19 must be empty, checked in both directions
        // by one comparison.
        EXPECT_EQ(Chars(kExceptionDefaults[i]) == 0, i >= 6) << i;
    }
}

} // namespace
