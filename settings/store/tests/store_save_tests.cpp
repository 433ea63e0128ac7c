// Default, leaving without Save, and Save: what reaches the registry, with which type and
// size, and what a refused write leaves.
#include "store_phone.h"

#include "password.h"
#include "settings_export.h"
#include "store_load.h"
#include "store_order.h"
#include "store_reset.h"
#include "store_save.h"

#include "registry/state.h"

#include <algorithm>
#include <cstring>

namespace {

using StoreSave = StorePhone;

// Dump lines that differ between two dumps.
std::vector<std::string> Changed(const std::string& a, const std::string& b) {
    auto lines = [](const std::string& s) {
        std::vector<std::string> v;
        std::istringstream in(s);
        std::string l;
        while (std::getline(in, l))
            v.push_back(l);
        return v;
    };
    // Reports the lines of b that a lacks. A changed value appears once, in its new form, and a
    // value that was deleted does not appear.
    std::vector<std::string> x = lines(a), y = lines(b), out;
    for (const std::string& l : y)
        if (std::find(x.begin(), x.end(), l) == x.end()) out.push_back(l);
    return out;
}

// Tells only that the call was made at some point, not how often or in which order.
bool Called(const std::string& call) {
    const auto& calls = StandInCalls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

int Item(LPCWSTR name) {
    // Starts at -1 so that a lookup that sets nothing is not taken for option 0.
    int v = -1;
    StandInGetItem(name, &v);
    return v;
}

// Stores values away from their defaults, loads them and resets. Three groups are then checked:
// fields that take the schema's default, fields that are kept, such as DebugOn and the password,
// and fields whose reset value has its own rule.
TEST_F(StoreSave, ResetTakesTheDefaultsAndEmptiesOnlyTheThreePaths) {
    PutByte(u"ShowAppointment", 4);
    PutByte(u"DebugOn", 1);
    PutByte(u"PasswordLock", 1);
    PutRaw(u"SavedPassword", REG_BINARY, "1234", 4);
    PutDword(u"PasswordTime", 1000); // between two options: falls to 900
    PutDword(u"WakeUpDelayMS", 1200);
    PutByte(u"CurtainAlpha", 30);
    PutByte(u"TextSize", 4);
    PutText(u"Wallpaper", u"\\w.jpg");
    PutText(u"LockSound", u"\\lock.wav");
    PutText(u"UnlockSound", u"\\unlock.wav");
    PutText(u"UnlockRunEXE", u"\\run.exe");
    LoadStoredSettings();
    // Taken after the load, so that the comparison at the end shows only what ResetSettings wrote.
    std::string before = Dump();
    ResetSettings();
    const SettingsValues& v = g_values;
    size_t count = 0;
    const StoreField* fields = StoreFields(&count);
    for (size_t i = 0; i < count; i++) {
        const StoreField& f = fields[i];
        if (f.kind == SETTING_TEXT) continue;
        const SettingDef* def = FindSetting(f.name);
        std::string name = Utf16ToUtf8(f.name);
        // These six do not follow the schema's default here and have their own checks below.
        if (name == "DebugOn" || name == "PasswordLock" || name == "PasswordTime" ||
            name == "S2AEndKey" || name == "ShowBattery" || name == "VibrationLED")
            continue;
        EXPECT_EQ(f.byte ? *f.byte : *f.dword, def->value) << name;
    }
    EXPECT_EQ(v.DebugOn, 1);
    EXPECT_EQ(v.PasswordLock, 1);
    // A time between two options drops to the lower one: 1000 seconds become 900, which is option
    // 3, hence SelectPasswordTime(3) below.
    EXPECT_EQ(v.PasswordTime, 900u);
    EXPECT_EQ(v.SavedPasswordSize, 4u);
    EXPECT_EQ(v.S2AEndKey, 1);
    EXPECT_EQ(v.ShowBattery, 1);
    EXPECT_EQ(v.VibrationLED, 1) << "the last of the profile's two LEDs";
    EXPECT_EQ(std::u16string(v.Wallpaper), u"\\w.jpg");
    EXPECT_EQ(std::u16string(v.Time2Format), u"H':'mm");
    EXPECT_EQ(std::u16string(v.Clock2Path), u"clockH\\");
    for (const char* call : {"SelectPasswordTime(3)", "SelectDateFormat(0)", "SelectTimeFormat(0)",
                             "SelectClockPath(0)", "SelectTime2Format(0)", "SelectClock2Path(1)",
                             "SelectAppointmentTimeFormat(0)", "SelectAppointmentDateFormat(0)"})
        EXPECT_TRUE(Called(call)) << call;
    // The two delay items count in different steps: option 5 is 500 ms for the wake-up delay and
    // 5000 ms for the boot delay.
    EXPECT_EQ(Item(u"WakeupDelayMS"), 5);
    EXPECT_EQ(Item(u"DelayBootUpMS"), 5);
    EXPECT_EQ(Item(u"ShowAppointment"), 0);
    std::vector<std::string> changed = Changed(before, Dump());
    // Everything else that Reset changed is still in memory only. Just three registry lines
    // differ, and each now holds an empty text.
    ASSERT_EQ(changed.size(), 3u) << Dump();
    for (const std::string& l : changed)
        EXPECT_NE(l.find("sz \"\\0\""), std::string::npos) << l;
}

// ResetSettings empties the sound paths in the registry at once, so leaving without Save has to
// put them back. A path is restored only if it is still empty, so a sound chosen meanwhile by
// another program stays. After a Save the reset is final and nothing comes back.
TEST_F(StoreSave, DiscardPutsBackOnlyPathsStillEmpty) {
    struct Row {
        const char* what;
        bool other_writes, save;
        const char16_t* lock_sound; // after discard
        const char16_t* unlock_sound;
    } rows[] = {
        {"Default, discard", false, false, u"\\lock.wav", u"\\unlock.wav"},
        {"another program chose a sound", true, false, u"\\new.wav", u"\\unlock.wav"},
        {"Default, Save, discard", false, true, u"", u""},
    };
    for (const Row& r : rows) {
        // Drops what the row before left in memory, including any paths remembered for a discard.
        ResetStoreGlobals();
        PutText(u"LockSound", u"\\lock.wav");
        PutText(u"UnlockSound", u"\\unlock.wav");
        LoadStoredSettings();
        ResetSettings();
        // Written straight to the registry, past the store's own state, as another program would
        // do it.
        if (r.other_writes)
            RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LockSound", u"\\new.wav");
        if (r.save) {
            ASSERT_TRUE(SaveSettings());
        }
        DiscardReset();
        WCHAR lock[MAX_PATH] = {}, unlock[MAX_PATH] = {};
        RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LockSound", lock, MAX_PATH);
        RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"UnlockSound", unlock, MAX_PATH);
        EXPECT_EQ(std::u16string(lock), r.lock_sound) << r.what;
        EXPECT_EQ(std::u16string(unlock), r.unlock_sound) << r.what;
    }
}

TEST_F(StoreSave, ItemsBecomeValuesOfTheirTypeAndSize) {
    PutByte(u"DebugOn", 1);
    PutText(u"Wallpaper", u"\\w.jpg");
    LoadStoredSettings();
    // Fills all items from the loaded values first, so that Save does not take unset items for the
    // settings this test leaves alone.
    CopyValuesToItems();
    // 257 does not fit in a byte; its low byte is 1, the value expected after Save.
    StandInSetItem(u"ShowAppointment", 257);
    StandInSetItem(u"WakeupDelayMS", 5);
    StandInSetItem(u"DelayBootUpMS", 7);
    StandInSetItem(u"CallerID", 3);
    struct {
        int index;
        DWORD seconds;
    } times[] = {{6, 43200}, {7, 0}};
    // Option 6 is 43200 seconds. Option 7 lies past the last one and gives 0, the same as
    // PasswordTimeFromIndex.
    for (auto t : times) {
        StandInSetItem(u"PasswordTime", t.index);
        ASSERT_TRUE(SaveSettings());
        EXPECT_EQ(g_values.PasswordTime, t.seconds) << t.index;
    }
    EXPECT_EQ(g_values.ShowAppointment, 1);
    // Option 5 in steps of 100 ms gives 500, and option 7 in steps of 1000 ms gives 7000.
    EXPECT_EQ(g_values.WakeupDelayMS, 500u);
    EXPECT_EQ(g_values.DelayBootUpMS, 7000u);
    EXPECT_EQ(g_store.CallerIdAtSave, 3);
    // Every entry of the save order must now exist with the type of its kind: a text without its
    // zero at two bytes a character, a byte setting as one binary byte, a dword as four bytes.
    for (size_t i = 0; i < kSaveOrderCount; i++) {
        const StoreOrderEntry& e = kSaveOrder[i];
        DWORD type = 0;
        std::vector<BYTE> data;
        std::string name = Utf16ToUtf8(e.name);
        ASSERT_TRUE(GetRaw(SETTINGS_KEY, e.name, &type, &data)) << name;
        StoreField f;
        ASSERT_TRUE(FindStoreField(e.name, &f));
        if (e.kind == SETTING_TEXT) {
            EXPECT_EQ(type, (DWORD)REG_SZ) << name;
            EXPECT_EQ(data.size(), std::u16string(f.text).size() * 2) << name;
        } else {
            EXPECT_EQ(type, (DWORD)(e.kind == SETTING_BYTE ? REG_BINARY : REG_DWORD)) << name;
            EXPECT_EQ(data.size(), e.kind == SETTING_BYTE ? 1u : 4u) << name;
        }
    }
    // Not Save's to write.
    for (const WCHAR* name : {u"DialedID", u"SleepTimer", u"UnlockRunEXE", u"LoadTheme",
                              u"TempExceptionEXE", u"SavedPassword"})
        EXPECT_FALSE(HasValue(name)) << Utf16ToUtf8(name);
    DWORD type;
    std::vector<BYTE> data;
    ASSERT_TRUE(GetRaw(SETTINGS_KEY, u"DebugOn", &type, &data));
    EXPECT_EQ(data, std::vector<BYTE>{1}) << "written by no program";
    ASSERT_TRUE(GetRaw(SETTINGS_KEY, u"Wallpaper", &type, &data));
    // The path has six characters of two bytes each and no zero at the end.
    EXPECT_EQ(data.size(), 12u) << "the browser's path, as it wrote it";
}

// Save leaves a stored password alone unless a new PIN was entered, and deletes it when the lock
// is off. A lock without any password in memory is saved as off, since nobody could open it.
TEST_F(StoreSave, PasswordRecordIsWrittenOnlyWhenTheKeypadChangedIt) {
    BYTE record[PASSWORD_RECORD_BYTES];
    ASSERT_TRUE(MakePasswordRecord(u"1234", record));
    struct Row {
        const char* what;
        BYTE lock;
        bool legacy, new_pin;
        BYTE saved_lock;
        size_t stored; // bytes of SavedPassword afterwards, 0: none
    } rows[] = {
        {"lock off", 0, false, false, 0, 0},
        {"lock on, loaded record", 1, false, false, 1, PASSWORD_RECORD_BYTES},
        {"lock on, legacy digits stay for veyra to upgrade", 1, true, false, 1, 4},
        {"lock on, new PIN", 1, true, true, 1, PASSWORD_RECORD_BYTES},
        {"lock on without a record", 1, false, false, 0, 0},
    };
    for (const Row& r : rows) {
        ResetStoreGlobals();
        HKEY key = OpenSettingsKey();
        RegDeleteValueW(key, u"SavedPassword");
        RegCloseKey(key);
        // Stores a password for every row but the last. The "lock off" row gets one too, which
        // shows that Save removes it.
        if (r.saved_lock || !r.lock) {
            if (r.legacy)
                PutRaw(u"SavedPassword", REG_BINARY, "9876", 4);
            else
                PutRaw(u"SavedPassword", REG_BINARY, record, sizeof record);
        }
        PutByte(u"PasswordLock", r.lock);
        LoadStoredSettings();
        // The load has already turned the lock off because no password was stored, so it is put
        // back on to reach this case.
        if (r.lock && !r.saved_lock) {
            g_values.PasswordLock = 1; // the item says on, but no record is in memory
        }
        if (r.new_pin) {
            // The new PIN replaces the four legacy digits, so the stored value grows from 4 bytes
            // to a full record.
            ASSERT_TRUE(StoreNewPassword(u"5555"));
        }
        ASSERT_TRUE(SaveSettings());
        DWORD type;
        std::vector<BYTE> data;
        ASSERT_TRUE(GetRaw(SETTINGS_KEY, u"PasswordLock", &type, &data));
        EXPECT_EQ(data, std::vector<BYTE>{r.saved_lock}) << r.what;
        bool has = GetRaw(SETTINGS_KEY, u"SavedPassword", &type, &data);
        EXPECT_EQ(has ? data.size() : 0, r.stored) << r.what;
        if (r.new_pin) {
            EXPECT_TRUE(VerifyPassword(data.data(), data.size(), u"5555"));
        }
        // The export file must not carry the password, whatever the row.
        EXPECT_EQ(FileBytes("veyra Settings.reg").find("SavedPassword"), std::string::npos);
    }
}

TEST_F(StoreSave, RefusedWritesSaveNothingAndSaySo) {
    PutByte(u"ShowBattery", 2);
    LoadStoredSettings();
    CopyValuesToItems();
    // A first Save that works provides the export file and the saved caller ID that the refused
    // one must leave as they are.
    ASSERT_TRUE(SaveSettings());
    StandInSetItem(u"ShowBattery", 0);
    StandInSetItem(u"CallerID", 2);
    // Read after the item was set to 2 but before the Save, so an update made in spite of the
    // refusal would show.
    BYTE caller_saved = g_store.CallerIdAtSave;
    std::string before = Dump();
    std::string export_before = FileBytes("veyra Settings.reg");
    ASSERT_EQ(Ctl({"reg", "fail-writes", "on"}), "");
    // Makes sure the switch is on; otherwise the Save below would be tested against a working
    // registry.
    EXPECT_NE(Ctl({"status"}).find("registry writes refused"), std::string::npos);
    {
        // SaveSettings waits in its message box, so the answer has to come from another thread.
        BoxAnswerer answer(phone.phone);
        EXPECT_FALSE(SaveSettings());
        auto boxes = answer.Boxes();
        // One box for the whole Save, however many values were refused.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("\"Veyra\" \"Cannot save the settings.\""), std::string::npos)
            << boxes[0];
        EXPECT_NE(boxes[0].find("0x10040"), std::string::npos) << boxes[0];
    }
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(FileBytes("veyra Settings.reg"), export_before);
    EXPECT_EQ(g_store.CallerIdAtSave, caller_saved);
    Ctl({"reg", "fail-writes", "off"});
    // With writes allowed again the same change is saved, so the refusal leaves nothing behind
    // that blocks a later Save.
    EXPECT_TRUE(SaveSettings());
}

} // namespace
