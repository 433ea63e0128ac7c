// The service against a phone's registry: the default set it writes into a new key and
// what it writes back, keeps and limits when it loads an existing one.
#include "registry/registry.h"
#include "service_settings.h"
#include "test_phone.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the service's settings loader and default writer against the registry of a test phone.
// Small helpers put raw values in and read them back with type and bytes, so the tests can compare
// three things: what was seeded, what the registry holds afterwards and what g_service holds in
// memory. The order matters: values are seeded before LoadServiceSettings, and the second load
// works on the g_service left by the first.
struct Value {
    bool exists = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Queries twice, first for the size and then for the data. A key that can't be opened and a value
// that is missing both come back with exists false, so a caller can't tell them apart.
Value Read(LPCWSTR subkey, LPCWSTR name) {
    Value v;
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return v;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
        v.data.resize(size);
        v.exists =
            RegQueryValueExW(key, name, nullptr, &v.type, v.data.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return v;
}

// Joins the bytes low byte first and strips trailing zeros, so text stored with or without its
// terminator compares equal. The bytes 61 00 62 00 00 00 give three units and then "ab". An odd
// last byte is dropped.
std::u16string Text(const Value& v) {
    std::u16string s(v.data.size() / 2, u'\0');
    for (size_t i = 0; i < s.size(); i++)
        s[i] = (char16_t)(v.data[2 * i] | (v.data[2 * i + 1] << 8));
    while (!s.empty() && s.back() == 0)
        s.pop_back();
    return s;
}

// Creates the key when it is missing, so seeding needs no earlier setup. A failed ASSERT here
// leaves only this helper, and the calling test runs on.
void Write(LPCWSTR subkey, LPCWSTR name, DWORD type, const void* data, DWORD size) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, (const BYTE*)data, size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// The size leaves out the terminator: a name of 64 characters is stored as 128 bytes.
void WriteText(LPCWSTR subkey, LPCWSTR name, const std::u16string& text) {
    Write(subkey, name, REG_SZ, text.data(), (DWORD)(text.size() * 2));
}

void WriteDword(LPCWSTR subkey, LPCWSTR name, DWORD v) {
    Write(subkey, name, REG_DWORD, &v, 4);
}

// The key must exist, but the result of the delete is not checked, so a value that is already gone
// passes.
void Delete(LPCWSTR subkey, LPCWSTR name) {
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

// g_service is shared by the whole process, so it is reset before each test; otherwise values
// loaded by one test would show up in the next.
class ServiceSettingsOnPhone : public ::testing::Test {
  protected:
    ScopedTestPhone phone;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ResetServiceGlobals(g_service);
    }
};

TEST_F(ServiceSettingsOnPhone, NewKeyGetsTheWholeCreatedSet) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Entries flagged SETTING_DEVICE_DEFAULT are expected to be written with this 1 instead of the
    // schema's value, so it must be set after the reset and before the defaults are written.
    g_service.VibrationLED = 1; // as found on the device
    WriteDefaultSettings(key);
    RegCloseKey(key);
    for (size_t i = 0; i < kSettingCount; i++) {
        const SettingDef& d = kSettings[i];
        Value v = Read(SETTINGS_KEY, d.name);
        SCOPED_TRACE(Narrow(d.name));
        bool created = d.service == SERVICE_CREATES || d.service == SERVICE_RESTORES;
        // Checked both ways: an entry that the service doesn't create must be absent. It is an
        // ASSERT because the checks below index into the data.
        ASSERT_EQ(v.exists, created);
        if (!created) continue;
        EXPECT_EQ(v.data.size(), SettingDefaultBytes(d));
        switch (d.kind) {
        case SETTING_TEXT:
            EXPECT_EQ(v.type, (DWORD)REG_SZ);
            EXPECT_EQ(Text(v), std::u16string(d.text));
            break;
        case SETTING_BYTE:
            EXPECT_EQ(v.type, (DWORD)REG_BINARY);
            EXPECT_EQ(v.data[0], (d.flags & SETTING_DEVICE_DEFAULT) ? 1u : d.value);
            break;
        case SETTING_DWORD:
            EXPECT_EQ(v.type, (DWORD)REG_DWORD);
            // Rebuilds the number low byte first: 500 is stored as F4 01 00 00, which gives 244 +
            // 256. The top byte is cast before its shift so that it can't run into the sign bit of
            // an int.
            EXPECT_EQ(v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | ((DWORD)v.data[3] << 24),
                      d.value);
            break;
        case SETTING_RAW:
            break;
        }
    }
}

TEST_F(ServiceSettingsOnPhone, ExistingKeyIsCompletedAndLimitedInMemory) {
    const std::u16string long_clock = u"clockFolderWithAVeryLongNameOf40Chars\\xx";
    WriteDword(SETTINGS_KEY, u"WakeUpDelayMS", 100);
    WriteText(SETTINGS_KEY, u"ClockPath", long_clock);
    // Four bytes holding 1, 0, 0, 0 under a setting that is one byte wide. The default is 1 too,
    // so the later check proves the new length, not which source the 1 came from.
    DWORD four = 1;
    Write(SETTINGS_KEY, u"AutoStart", REG_BINARY, &four, 4); // longer than a byte
    // With the notifications off, the preview seeded as 1 must be cleared in memory while its
    // registry value stays 1.
    BYTE zero = 0, one = 1;
    Write(SETTINGS_KEY, u"LockNotification", REG_BINARY, &zero, 1);
    Write(SETTINGS_KEY, u"ShowSMSPreview", REG_BINARY, &one, 1);
    WriteText(SETTINGS_KEY, u"StartText", u"a start text longer than 20");
    WriteText(SETTINGS_EXCEPTIONS_KEY, u"ExceptionEXE01", std::u16string(60, u'x') + u".exe");
    WriteText(SETTINGS_LUMOEXE_KEY, u"3File", u"\\Windows\\tmail.exe");

    LoadServiceSettings();
    ServiceGlobals& g = g_service;

    // Limits in memory, the registry as it was.
    EXPECT_EQ(g.WakeUpDelayMS, 300u);
    // The name differs in case from the one written, which the registry ignores. The first byte is
    // enough: a 300 written back would show 44 here, not 100.
    EXPECT_EQ(Read(SETTINGS_KEY, u"WakeupDelayMS").data[0], 100);
    EXPECT_EQ(g.ShowSMSPreview, 0);
    EXPECT_EQ(Read(SETTINGS_KEY, u"ShowSMSPreview").data[0], 1);
    EXPECT_EQ(Text(Read(SETTINGS_KEY, u"ClockPath")), long_clock);
    // The text has 27 characters. It is left out of memory as a whole, not cut to fit, and the
    // registry keeps it.
    EXPECT_EQ(g.StartText[0], 0); // too long for its field
    EXPECT_EQ(Text(Read(SETTINGS_KEY, u"StartText")), u"a start text longer than 20");
    EXPECT_EQ(g.HPstartPavo, 0); // no player on this phone

    // Written back: a byte whose data was too long, and what was missing.
    Value autostart = Read(SETTINGS_KEY, u"Autostart");
    EXPECT_EQ(autostart.data, std::vector<BYTE>{1});
    EXPECT_EQ(Read(SETTINGS_KEY, u"BatteryOnTop").data, std::vector<BYTE>{1});
    // Loading an existing key doesn't fill in every missing setting: these two stay absent, while
    // the SERVICE_RESTORES entries below must all be there.
    EXPECT_FALSE(Read(SETTINGS_KEY, u"OffLCD").exists);
    EXPECT_FALSE(Read(SETTINGS_KEY, u"DebugOn").exists);
    for (size_t i = 0; i < kSettingCount; i++) {
        if (kSettings[i].service == SERVICE_RESTORES) {
            EXPECT_TRUE(Read(SETTINGS_KEY, kSettings[i].name).exists) << Narrow(kSettings[i].name);
        }
    }

    // The exceptions: defaults for the missing ones, a name too long stays out of memory.
    EXPECT_EQ(Text(Read(SETTINGS_EXCEPTIONS_KEY, u"ExceptionEXE03")), u"SDDialer.exe");
    // The digits in the value's name are the slot's index, so ExceptionEXE03 belongs to slot 3.
    EXPECT_EQ(std::u16string(g.ExceptionSlots[3]), u"SDDialer.exe");
    // The value is created although its slot in memory is empty.
    EXPECT_TRUE(Read(SETTINGS_EXCEPTIONS_KEY, u"ExceptionEXE07").exists);
    EXPECT_EQ(g.ExceptionSlots[7][0], 0);
    EXPECT_EQ(g.ExceptionSlots[1][0], 0);
    EXPECT_EQ(Text(Read(SETTINGS_EXCEPTIONS_KEY, u"ExceptionEXE01")).size(), 64u);

    // LumoEXE: all eighteen values, the existing one untouched.
    for (int k = 0; k < LUMOEXE_KINDS; k++)
        for (bool p : {false, true}) {
            // Each kind has two values, told apart by p.
            WCHAR name[16];
            LumoExeValueName(k, p, name, 16);
            EXPECT_TRUE(Read(SETTINGS_LUMOEXE_KEY, name).exists) << Narrow(name);
        }
    EXPECT_EQ(Text(Read(SETTINGS_LUMOEXE_KEY, u"3File")), u"\\Windows\\tmail.exe");

    // A value deleted between two loads comes back as the service holds it.
    Delete(SETTINGS_KEY, u"WakeUpDelayMS");
    Delete(SETTINGS_EXCEPTIONS_KEY, u"ExceptionEXE00");
    LoadServiceSettings();
    Value wake = Read(SETTINGS_KEY, u"WakeUpDelayMS");
    ASSERT_TRUE(wake.exists);
    // 44 + 256 gives 300, the limited number from memory. The default of 500 would mean that the
    // second load had gone back to the schema.
    EXPECT_EQ(wake.data[0] | (wake.data[1] << 8), 300);
    EXPECT_EQ(Text(Read(SETTINGS_EXCEPTIONS_KEY, u"ExceptionEXE00")), u"iexplore.exe");
}

} // namespace
