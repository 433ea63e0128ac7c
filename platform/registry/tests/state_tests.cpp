// The state broker's one-call reads and writes, and registering watches, on a real phone.
// (Delivery of the watches' messages is tested on the device side.)
#include "ipc/link.h"
#include "registry/state.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char16_t* kSettings = u"Test\\Kestrin\\Veyra"; // the tests' own key

TEST(StateWithoutPhone, CallsFailClearly) {
    LinkSetDeviceFolder("");
    // Preset, so the check after the failed read shows that the caller's variable keeps its old
    // value.
    DWORD v = 7;
    EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kSettings, u"DebugOn", &v),
              HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_EQ(v, 7u);
    EXPECT_TRUE(FAILED(RegistrySetDWORD(HKEY_CURRENT_USER, kSettings, u"DebugOn", 1)));
    HREGNOTIFY h = 0;
    EXPECT_TRUE(FAILED(
        RegistryNotifyWindow(HKEY_CURRENT_USER, kSettings, u"X", 0x104, 0x8001, 0, nullptr, &h)));
}

struct State : ::testing::Test {
    ScopedTestPhone phone;
    // GoogleTest builds a new fixture for each test, so each has its own phone object; a failed
    // assertion here skips the test's body.
    void SetUp() override { ASSERT_TRUE(phone.ok); }
};

TEST_F(State, DwordReadsNumbersOfUpToFourBytes) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, 0, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    BYTE flag = 1;
    BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Raw writes choose the stored type and length, which RegistrySetDWORD does not offer: one
    // byte of REG_BINARY must read as the number 1, while eight bytes must be refused.
    RegSetValueExW(k, u"DebugOn", 0, REG_BINARY, &flag, 1);
    RegSetValueExW(k, u"SleepTimer", 0, REG_BINARY, eight, 8);
    // Two bytes, the letter without a zero, would fit in a DWORD, so the refusal expected below
    // has to come from the type and not from the length.
    RegSetValueExW(k, u"TimeFormat", 0, REG_SZ, (const BYTE*)u"H", 2);
    // Stored with capitals and read below as wakeupdelayms, which checks that value names match
    // without regard to case.
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSettings, u"WakeUpDelayMS", 500), S_OK);
    RegCloseKey(k);

    struct Case {
        const char16_t* name;
        HRESULT hr;
        DWORD value;
    } cases[] = {
        {u"wakeupdelayms", S_OK, 500},
        {u"DebugOn", S_OK, 1},
        {u"SleepTimer", E_INVALIDARG, 77},
        {u"TimeFormat", E_INVALIDARG, 77},
        {u"Missing", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 77},
    };
    for (auto& c : cases) {
        // Set again for every case, so a refused or missing value has to leave 77 in place and
        // cannot pass on a number from the case before.
        DWORD v = 77;
        EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kSettings, c.name, &v), c.hr);
        EXPECT_EQ(v, c.value);
    }
    DWORD v = 77;
    EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"No\\Such\\Key", u"x", &v),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(State, StringsAreWrittenWithTheirZeroAndReadIntoBoundedBuffers) {
    // The key does not exist yet: the setter creates it.
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, kSettings, u"DialNumber", u"112"), S_OK);
    HKEY k;
    // Opened without creating, so success here proves that the setter made the key.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, 0, &k), ERROR_SUCCESS);
    DWORD size = 0, type = 0;
    ASSERT_EQ(RegQueryValueExW(k, u"DialNumber", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    // Three characters and the zero, at two bytes each: (3 + 1) * 2 = 8.
    EXPECT_EQ(size, 8u);
    // A text stored without its zero reads back terminated.
    RegSetValueExW(k, u"ClockPath", 0, REG_SZ, (const BYTE*)u"clock\\", 12);
    RegCloseKey(k);

    WCHAR buf[8];
    std::fill(buf, buf + 8, u'#');
    // Seven is the smallest size that works here: six characters and the added zero.
    ASSERT_EQ(RegistryGetString(HKEY_CURRENT_USER, kSettings, u"clockpath", buf, 7), S_OK);
    EXPECT_EQ(std::u16string(buf), u"clock\\");
    std::fill(buf, buf + 8, u'#');
    // Six places hold the characters but not the zero, so the call must fail, and the # still in
    // buf[0] shows that no text was put there.
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kSettings, u"ClockPath", buf, 6),
              HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buf[0], u'#');
    ASSERT_EQ(RegistryGetString(HKEY_CURRENT_USER, kSettings, u"DialNumber", buf, 4), S_OK);
    EXPECT_EQ(std::u16string(buf), u"112");
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSettings, u"Count", 3), S_OK);
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kSettings, u"Count", buf, 8), E_INVALIDARG);
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kSettings, u"DialNumber", nullptr, 8),
              E_INVALIDARG);
}

TEST_F(State, WatchesRegisterOnMissingKeysAndClose) {
    HREGNOTIFY a = 0, b = 0;
    NOTIFICATIONCONDITION cond{REG_CT_ANYCHANGE, 0x14, {0}};
    ASSERT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth",
                                   0x104, 0x8010, 0, &cond, &a),
              S_OK);
    ASSERT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"Services\\Windows Live\\Plugins",
                                   u"UnreadCount", 0x104, 0x8011, 0, nullptr, &b),
              S_OK);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegistryBatchNotification(b, 500, 500), S_OK);
    std::string status;
    // The phone is asked while both watches are open, so this has to stay ahead of the closes
    // below.
    TestPhoneCtl(phone.phone, {"status"}, &status);
    EXPECT_NE(status.find("registry 2 watches"), std::string::npos) << status;

    EXPECT_EQ(RegistryCloseNotification(a), S_OK);
    EXPECT_EQ(RegistryCloseNotification(a), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegistryCloseNotification(b), S_OK);

    HREGNOTIFY h = 0;
    cond.ctComparisonType = (REG_COMPARISONTYPE)42;
    EXPECT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER, kSettings, u"X", 0x104, 1, 0, &cond, &h),
              E_INVALIDARG);
    EXPECT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER, kSettings, u"X", 0, 1, 0, nullptr, &h),
              E_INVALIDARG);
    EXPECT_EQ(
        RegistryNotifyWindow(HKEY_CURRENT_USER, kSettings, u"X", 0x104, 1, 0, nullptr, nullptr),
        E_INVALIDARG);
    // The two refused calls that were given h must have left it at zero.
    EXPECT_EQ(h, 0u);
}

} // namespace
