// `reg fail-writes`: while on, every registry write a program asks for is refused and
// changes nothing; opens, reads and the phone's own state values go on.
#include "registry/registry.h"
#include "registry/state.h"
#include "test_phone.h"

#include <gtest/gtest.h>

namespace {

// Writes a key with a value and a subkey, takes a dump of it, then turns refusal on through the
// control tool. Each kind of write is tried while it is on, by the Reg calls and by the Registry
// helpers, and a second dump must equal the first. A state change from the control tool must still
// arrive, and after switching off, a write that was refused before succeeds.
const char16_t* kKey = u"Test\\Kestrin\\Veyra";

// Gives back what the tool printed and drops its exit code. Where the code matters, the test calls
// TestPhoneCtl itself.
std::string Ctl(TestPhone& p, const std::vector<std::string>& args) {
    std::string out;
    TestPhoneCtl(p, args, &out);
    return out;
}

TEST(RegistryFailWrites, RefusesEveryWriteAndChangesNothing) {
    ScopedTestPhone s;
    ASSERT_TRUE(s.ok);
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"Kept", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Taken after the last allowed write and before refusal starts, so that any later difference
    // is a write that slipped through.
    std::string before = Ctl(s.phone, {"reg", "dump", "HKCU\\Test"});

    ASSERT_EQ(TestPhoneCtl(s.phone, {"reg", "fail-writes", "on"}), 0);
    EXPECT_NE(Ctl(s.phone, {"status"}).find("registry writes refused"), std::string::npos);
    HKEY open = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &open, nullptr),
              ERROR_CANTWRITE)
        << "also a key that exists";
    // Opening with full access still works, so the errors below come from the write calls
    // themselves and not from a bad handle.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &open), ERROR_SUCCESS);
    DWORD two = 2, type = 0, got = 0, size = 4;
    EXPECT_EQ(RegSetValueExW(open, u"Kept", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_CANTWRITE);
    EXPECT_EQ(RegDeleteValueW(open, u"Kept"), ERROR_CANTWRITE);
    EXPECT_EQ(RegDeleteKeyW(open, u"Sub"), ERROR_CANTWRITE);
    // size goes in as the room in got, 4 bytes for a DWORD. The value read must still be 1, not
    // the refused 2.
    EXPECT_EQ(RegQueryValueExW(open, u"Kept", nullptr, &type, (BYTE*)&got, &size), ERROR_SUCCESS);
    EXPECT_EQ(got, 1u);
    RegCloseKey(open);
    EXPECT_TRUE(FAILED(RegistrySetString(HKEY_CURRENT_USER, kKey, u"Text", u"x")));
    EXPECT_TRUE(FAILED(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Kept", 3)));
    EXPECT_EQ(Ctl(s.phone, {"reg", "dump", "HKCU\\Test"}), before);
    // The world around the phone still changes its state values.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", "sms", "3"}), 0);
    DWORD unread = 0;
    EXPECT_TRUE(SUCCEEDED(RegistryGetDWORD(
        HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count", &unread)));
    EXPECT_EQ(unread, 3u);

    ASSERT_EQ(TestPhoneCtl(s.phone, {"reg", "fail-writes", "off"}), 0);
    EXPECT_NE(Ctl(s.phone, {"status"}).find("registry writes allowed"), std::string::npos);
    EXPECT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Kept", 3)));
}

} // namespace
