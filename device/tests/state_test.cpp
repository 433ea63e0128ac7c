// The phone's system state values: seeded defaults, devicectl state, and the switch that
// makes a watch registration fail.
#include "registry/state.h"
#include "test_phone.h"

#include <gtest/gtest.h>

namespace {

// Reads the phone's state through the registry calls a program would use, and changes it through
// the control tool, whose exit status is checked as well. Each test starts a phone of its own, so
// nothing set in one shows in another. Number does the DWORD reads: it starts from 0xDEAD so that
// a failed read does not pass for a real value such as 0, and it hands out the result code only to
// a caller that asks for it.
DWORD Number(HKEY root, LPCWSTR key, LPCWSTR value, HRESULT* hr = nullptr) {
    DWORD v = 0xDEAD;
    HRESULT r = RegistryGetDWORD(root, key, value, &v);
    if (hr) *hr = r;
    return v;
}

TEST(DeviceState, FreshPhoneHoldsTheDefaults) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    struct Case {
        HKEY root;
        LPCWSTR key, value;
        DWORD expected;
    } cases[] = {
        {HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count", 0},
        {HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", 0},
        {HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", 80},
        {HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", 0},
        {HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", 0},
        {HKEY_CURRENT_USER, u"Software\\Kestrin\\Pavo", u"Status", 1},
    };
    // The value and the result code are checked separately, as a default of 0 has to be present,
    // not merely missing.
    for (const Case& c : cases) {
        HRESULT hr;
        EXPECT_EQ(Number(c.root, c.key, c.value, &hr), c.expected);
        EXPECT_TRUE(SUCCEEDED(hr));
    }
    WCHAR op[64];
    ASSERT_TRUE(SUCCEEDED(RegistryGetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone",
                                            u"Current Operator Name", op, 64)));
    EXPECT_EQ(std::u16string(op), u"Emulated Mobile");
    // Present only on phones that have them, or when the world sets them.
    HRESULT hr;
    // Only the result code matters here, so the returned number is ignored.
    Number(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", u"StylusOutStatus", &hr);
    EXPECT_TRUE(FAILED(hr));
    Number(HKEY_CURRENT_USER, u"System\\State\\Messages\\Syncing", u"Syncing Account", &hr);
    EXPECT_TRUE(FAILED(hr));
}

TEST(DeviceState, ControlToolSetsClearsAndLists) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"state", "set", "sms", "3"}), 0);
    // The tool's short name stands for a full root, key and value, which is where a program finds
    // it.
    EXPECT_EQ(Number(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count"), 3u);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"state", "set", "operator", "Other Net"}), 0);
    WCHAR op[64];
    ASSERT_TRUE(SUCCEEDED(RegistryGetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone",
                                            u"Current Operator Name", op, 64)));
    EXPECT_EQ(std::u16string(op), u"Other Net");
    // A value by its path; a number becomes a DWORD.
    EXPECT_EQ(TestPhoneCtl(p.phone, {"state", "set", "HKLM\\Software\\Test\\Level", "0x10"}), 0);
    // The last part of the path is the value's name and the rest its key. The text 0x10 is read as
    // hexadecimal, giving 16.
    EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Level"), 16u);
    // Set first, so that the clear has something to remove. The read afterwards has to fail:
    // clearing deletes the value rather than setting it to 0.
    EXPECT_EQ(TestPhoneCtl(p.phone, {"state", "set", "syncing", "1"}), 0);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"state", "clear", "syncing"}), 0);
    HRESULT hr;
    Number(HKEY_CURRENT_USER, u"System\\State\\Messages\\Syncing", u"Syncing Account", &hr);
    EXPECT_TRUE(FAILED(hr));

    // In turn: text where a number is needed, an unknown name, a missing value, an unknown root
    // and an unknown subcommand.
    struct Bad {
        std::vector<std::string> args;
    } bad[] = {{{"state", "set", "sms", "many"}},
               {{"state", "set", "nosuch", "1"}},
               {{"state", "set", "sms"}},
               {{"state", "set", "HKXX\\a\\b", "1"}},
               {{"state", "frobnicate"}}};
    for (const Bad& b : bad)
        EXPECT_EQ(TestPhoneCtl(p.phone, b.args), 1) << b.args[1];

    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"state", "list"}, &out), 0);
    // Still 3, so the refused attempt to set it to "many" changed nothing. The spaces are the
    // padding of the name column and belong to the expected text.
    EXPECT_NE(out.find("sms           3"), std::string::npos) << out;
    EXPECT_NE(out.find("\"Other Net\""), std::string::npos) << out;
}

TEST(DeviceState, FailWatchSwitchRefusesOneValueOnly) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"state", "fail-watch", "operator"}), 0);
    HREGNOTIFY h = 0;
    // The key and value are spelled in a different case from the stored names, so the refusal has
    // to match without regard to case.
    EXPECT_TRUE(
        FAILED(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"SYSTEM\\State\\Phone",
                                    u"current operator name", 0x1234, 0x8013, 0, nullptr, &h)));
    // Another value under the same key can still be watched, so the refusal goes by value and not
    // by key.
    EXPECT_TRUE(
        SUCCEEDED(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Phone",
                                       u"Signal Strength Raw", 0x1234, 0x800A, 0, nullptr, &h)));
    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"state", "list"}, &out), 0);
    EXPECT_NE(out.find("failing watch HKLM\\System\\State\\Phone\\Current Operator Name"),
              std::string::npos)
        << out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"state", "fail-watch", "none"}), 0);
    // The same registration that failed above now succeeds.
    EXPECT_TRUE(
        SUCCEEDED(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Phone",
                                       u"Current Operator Name", 0x1234, 0x8013, 0, nullptr, &h)));
}

} // namespace
