// LoadStoredSettings: the first run, limits, widths, in-memory rules, texts, the password
// record and the sleep timer.
#include "store_phone.h"

#include "password.h"
#include "store_load.h"

#include "common/scale.h"

#include <cstring>

namespace {

using StoreLoad = StorePhone;

TEST_F(StoreLoad, FirstRunShowsBothNoticesAndReadsAndWritesNothing) {
    {
        // The answerer must be running before the load, because a message box holds its caller
        // until it is answered.
        BoxAnswerer answer(phone.phone);
        LoadStoredSettings();
        ASSERT_TRUE(WaitFor([&] { return answer.Boxes().size() == 2; }));
        auto boxes = answer.Boxes();
        EXPECT_NE(boxes[0].find("free software"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[1].find("no warranty"), std::string::npos) << boxes[1];
        for (const std::string& b : boxes)
            EXPECT_NE(b.find("\"Veyra v2.30 by Kestrin\""), std::string::npos) << b;
    }
    HKEY key = 0;
    // Opened with RegOpenKeyExW because OpenSettingsKey would create the very key whose absence is
    // checked.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
    // The values for a missing key are not those of Reset: S2AEndKey and ShowBattery are 0 here
    // but 1 after ResetSettings, and the second time format and clock path stay empty.
    EXPECT_EQ(g_values.S2AEndKey, 0);
    EXPECT_EQ(g_values.ShowBattery, 0);
    EXPECT_EQ(std::u16string(g_values.TimeFormat), u"H':'mm");
    EXPECT_EQ(std::u16string(g_values.ClockPath), u"clock\\");
    EXPECT_EQ(std::u16string(g_values.Time2Format), u"");
    EXPECT_EQ(std::u16string(g_values.Clock2Path), u"");
}

// Most rows store a byte outside its range. Too large a value usually falls to the top, as 150
// days become 100, but ShowWeather 8 becomes 0. OffLCD and ACOffLCD are raised to 5 from below,
// and the last two rows must pass unchanged.
TEST_F(StoreLoad, LimitsAndWidths) {
    struct Row {
        const WCHAR* name;
        DWORD stored;
        DWORD loaded;
    } rows[] = {
        {u"ShowAppointment", 7, 6},  {u"AppointmentDays", 150, 100},
        {u"AlignAppointment", 5, 2}, {u"ShowWeather", 8, 0},
        {u"GifSpeed", 11, 10},       {u"ShowBattery", 3, 2},
        {u"SliderInertia", 11, 10},  {u"OffLCD", 3, 5},
        {u"ACOffLCD", 4, 5},         {u"TextSize", 9, 9},
        {u"CurtainAlpha", 20, 20},
    };
    for (const Row& r : rows)
        PutByte(r.name, (BYTE)r.stored);
    PutDword(u"WakeUpDelayMS", 700);
    PutByte(u"AutoStart", 0); // the service's spelling
    // The first of these four bytes is 3, so a load that took just that byte would give ShowTask 3
    // instead of the 1 expected below.
    DWORD four = 3;
    PutRaw(u"ShowTask", REG_BINARY, &four, 4); // too wide for a byte: kept
    PutByte(u"CanonicalPrefix", 5);            // too narrow for a dword: kept
    LoadStoredSettings();
    for (const Row& r : rows) {
        StoreField f;
        ASSERT_TRUE(FindStoreField(r.name, &f));
        // The field's byte pointer leads to the loaded value. It is set for byte settings only, so
        // a row must not name a dword setting.
        EXPECT_EQ(*f.byte, r.loaded) << Utf16ToUtf8(r.name);
    }
    EXPECT_EQ(g_values.WakeupDelayMS, 700u);
    EXPECT_EQ(g_values.Autostart, 0);
    EXPECT_EQ(g_values.ShowTask, 1);
    EXPECT_EQ(g_values.CanonicalPrefix, 1u);

    // Zero is exempt from the minimum of 5 that turned a stored 3 into 5 above.
    PutByte(u"OffLCD", 0);
    LoadStoredSettings();
    EXPECT_EQ(g_values.OffLCD, 0);
}

// Some settings override others once loaded. This mix forces six switches and both slide settings
// to 0 and turns DpadOn on, though no DpadOn was stored. The rules change memory only and leave
// the registry as it was.
TEST_F(StoreLoad, InMemoryRules) {
    for (const WCHAR* n : {u"ShowSMSPreview", u"ShowMMSPreview", u"ShowEmailPreview",
                           u"AutoMarkReadSMS", u"AutoMarkReadEmail", u"Slide2Dismiss"})
        PutByte(n, 1);
    PutByte(u"LockNotification", 0);
    PutByte(u"NoSoftKey", 1);
    PutByte(u"Slide2Answer", 2);
    PutByte(u"Slide2End", 1);
    PutByte(u"TextShadow", 1);
    PutByte(u"CallerID", 2);
    LoadStoredSettings();
    const SettingsValues& v = g_values;
    // The fields are unsigned bytes, so the sum is 0 only if all six are 0.
    EXPECT_EQ(v.ShowSMSPreview + v.ShowMMSPreview + v.ShowEmailPreview + v.AutoMarkReadSMS +
                  v.AutoMarkReadEmail + v.Slide2Dismiss,
              0);
    DWORD type;
    std::vector<BYTE> data;
    ASSERT_TRUE(GetRaw(SETTINGS_KEY, u"ShowSMSPreview", &type, &data));
    EXPECT_EQ(data, std::vector<BYTE>{1}) << "the registry keeps the value until a Save";
    EXPECT_EQ(v.DpadOn, 1);
    EXPECT_EQ(v.Slide2Answer, 0);
    EXPECT_EQ(v.Slide2End, 0);
    // The screen's dpi is read once per process, before a test's phone exists.
    BYTE shadow = IsHighDpi ? 1 : 0;
    // A stored TextShadow of 1 takes effect only on a high-dpi screen, so the expected value
    // follows IsHighDpi. A stored 0 is off on any screen, as the second load shows.
    EXPECT_EQ(g_store.TextShadowOn, shadow);
    EXPECT_EQ(g_store.ShadowOffset, shadow);
    g_values.TextShadow = 0;
    PutByte(u"TextShadow", 0);
    LoadStoredSettings();
    EXPECT_EQ(g_store.TextShadowOn, 0);
    EXPECT_EQ(g_store.CallerIdAtLoad, 2);
    // The load records the caller ID it found, but the saved one keeps its marker until a Save
    // succeeds.
    EXPECT_EQ(g_store.CallerIdAtSave, CALLER_ID_NOT_SAVED);
}

TEST_F(StoreLoad, Texts) {
    // The folder part has 14 characters, and 186 more make the 200 asserted below.
    std::u16string wallpaper = u"\\My Documents\\" + std::u16string(186, u'w');
    ASSERT_EQ(wallpaper.size(), 200u);
    PutText(u"Wallpaper", wallpaper);
    PutText(u"TimeFormat", std::u16string(20, u'h'));        // fills the buffer: missing
    PutText(u"Time2Format", std::u16string(19, u'm'), true); // fits with its zero
    PutText(u"DateFormat", std::u16string(51, u'd'));        // too long: missing
    PutText(u"LockSound", u"\\Windows\\lock.wav");
    LoadStoredSettings();
    const SettingsValues& v = g_values;
    EXPECT_EQ(std::u16string(v.Wallpaper), wallpaper);
    // A text that does not fit is dropped whole and the default stays; it is not cut to length.
    EXPECT_EQ(std::u16string(v.TimeFormat), u"H':'mm");
    EXPECT_EQ(std::u16string(v.Time2Format), std::u16string(19, u'm'));
    EXPECT_EQ(std::u16string(v.DateFormat), u"dddd', 'd MMMM");
    EXPECT_EQ(std::u16string(v.AppointmentTimeFormat), u"h':'mmt");
    EXPECT_EQ(std::u16string(v.ClockPath), u"clock\\");
    EXPECT_EQ(std::u16string(v.Clock2Path), u"");
    EXPECT_EQ(std::u16string(v.LockSound), u"\\Windows\\lock.wav");
    EXPECT_EQ(std::u16string(v.UnlockRunEXE), u"") << "read by its label, not the load";

    // The longest time format that fits: 19 characters and the zero fill the 20 places, where 20
    // characters without a zero were refused above.
    PutText(u"TimeFormat", std::u16string(19, u'h'), true);
    LoadStoredSettings();
    EXPECT_EQ(std::u16string(g_values.TimeFormat), std::u16string(19, u'h'));
}

// The lock stays on only with a password of a known form: four digits or a full record. With
// anything else the load turns the lock off and wipes the password in memory. A valid record is
// not kept in memory either when the lock is off.
TEST_F(StoreLoad, PasswordRecordDecidesTheLock) {
    BYTE record[PASSWORD_RECORD_BYTES];
    ASSERT_TRUE(MakePasswordRecord(u"4711", record));
    struct Row {
        const char* what;
        BYTE lock;
        std::vector<BYTE> stored; // empty: no value
        BYTE loaded_lock;
        bool kept;
    } rows[] = {
        {"legacy digits", 1, {'1', '2', '3', '4'}, 1, true},
        {"a record", 1, std::vector<BYTE>(record, record + sizeof record), 1, true},
        {"a letter", 1, {'1', '2', 'a', '4'}, 0, false},
        {"three bytes", 1, {'1', '2', '3'}, 0, false},
        {"missing", 1, {}, 0, false},
        {"lock off", 0, std::vector<BYTE>(record, record + sizeof record), 0, false},
    };
    for (const Row& r : rows) {
        // Without this, a password loaded for the previous row could pass for one loaded now.
        ResetStoreGlobals();
        HKEY key = OpenSettingsKey();
        // The "missing" row writes nothing, so the value of the row before has to go. The result
        // is ignored because the first row has nothing to delete.
        RegDeleteValueW(key, u"SavedPassword");
        RegCloseKey(key);
        PutByte(u"PasswordLock", r.lock);
        if (!r.stored.empty())
            PutRaw(u"SavedPassword", REG_BINARY, r.stored.data(), (DWORD)r.stored.size());
        LoadStoredSettings();
        EXPECT_EQ(g_values.PasswordLock, r.loaded_lock) << r.what;
        if (r.kept) {
            ASSERT_EQ(g_values.SavedPasswordSize, r.stored.size()) << r.what;
            EXPECT_EQ(memcmp(g_values.SavedPassword, r.stored.data(), r.stored.size()), 0)
                << r.what;
        } else {
            EXPECT_EQ(g_values.SavedPasswordSize, 0u) << r.what;
            // The whole buffer is compared, as a size of 0 alone would not show that the old bytes
            // are gone.
            EXPECT_EQ(std::vector<BYTE>(g_values.SavedPassword, g_values.SavedPassword + 64),
                      std::vector<BYTE>(64, 0))
                << r.what;
        }
    }
}

TEST_F(StoreLoad, SleepTimerOfEightBytesOnly) {
    BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Only seven of the eight bytes are stored. The load must refuse them as a whole, leaving
    // zeros and not a partly filled time.
    PutRaw(u"SleepTimer", REG_BINARY, eight, 7);
    LoadStoredSettings();
    EXPECT_EQ(std::vector<BYTE>(g_values.SleepTimer, g_values.SleepTimer + 8),
              std::vector<BYTE>(8, 0));
    PutRaw(u"SleepTimer", REG_BINARY, eight, 8);
    LoadStoredSettings();
    EXPECT_EQ(memcmp(g_values.SleepTimer, eight, 8), 0);
}

} // namespace
