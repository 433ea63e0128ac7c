// The registry calls against a real phone: names, exact data, sizes, order, deletion.
#include "ipc/link.h"
#include "registry/registry.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the registry functions through their public calls and checks results, sizes and error
// codes. One test runs without a phone; the others use the Registry fixture, which holds a test
// phone of its own. The helpers create keys, write texts and list names, so that the tests can
// compare whole lists in order. Create and the listing helpers report a failure but go on, while
// SetText returns its code for the caller to check.
HKEY Create(HKEY root, const char16_t* path, DWORD* disposition = nullptr) {
    HKEY k = 0;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, disposition),
              ERROR_SUCCESS);
    return k;
}

// The size passed is in bytes: "112" is 6 without its zero and 8 with it. With with_zero the extra
// unit is read from behind the view, so text must come from a terminated literal.
LONG SetText(HKEY k, const char16_t* name, std::u16string_view text, bool with_zero) {
    return RegSetValueExW(k, name, 0, REG_SZ, (const BYTE*)text.data(),
                          (DWORD)((text.size() + (with_zero ? 1 : 0)) * 2));
}

std::vector<std::u16string> ValueNames(HKEY k) {
    std::vector<std::u16string> names;
    WCHAR name[64];
    for (DWORD i = 0;; i++) {
        // cch goes in as the buffer's room and comes out as the name's length, so it is set again
        // for each item. Names used here must fit 63 characters and a terminator.
        DWORD cch = 64;
        LONG e = RegEnumValueW(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (e != ERROR_SUCCESS) {
            // The end of the list is the one error expected; another one fails the test, and the
            // names read so far are still returned.
            EXPECT_EQ(e, ERROR_NO_MORE_ITEMS);
            break;
        }
        names.emplace_back(name, cch);
    }
    return names;
}

std::vector<std::u16string> KeyNames(HKEY k) {
    std::vector<std::u16string> names;
    WCHAR name[64];
    for (DWORD i = 0;; i++) {
        DWORD cch = 64;
        LONG e = RegEnumKeyExW(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (e != ERROR_SUCCESS) {
            EXPECT_EQ(e, ERROR_NO_MORE_ITEMS);
            break;
        }
        names.emplace_back(name, cch);
    }
    return names;
}

TEST(RegistryWithoutPhone, EveryCallFailsClearly) {
    LinkSetDeviceFolder("");
    HKEY k = 0;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, 0, &k), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, 0, nullptr, &k, nullptr),
        ERROR_DEVICE_NOT_CONNECTED);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"x", nullptr, nullptr, nullptr, &size),
              ERROR_DEVICE_NOT_CONNECTED);
    // Neither the failed open nor the failed create has touched the handle.
    EXPECT_EQ(k, 0u);
    // Closing is answered without the phone: an unknown handle is refused, while a root closes
    // with success.
    EXPECT_EQ(RegCloseKey(0x12345678u), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

// gtest builds a new fixture object for each test, so keys made by one test do not reach the next.
// The assertion in SetUp keeps the test body from running when the phone did not start.
struct Registry : ::testing::Test {
    ScopedTestPhone phone;
    void SetUp() override { ASSERT_TRUE(phone.ok); }
};

TEST_F(Registry, NamesMatchWithoutCaseAndKeepTheCaseFirstWritten) {
    DWORD disp = 0;
    HKEY k = Create(HKEY_CURRENT_USER, u"Test\\Kestrin\\Veyra", &disp);
    EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
    BYTE one = 1, zero = 0;
    ASSERT_EQ(RegSetValueExW(k, u"AutoStart", 0, REG_BINARY, &one, 1), ERROR_SUCCESS);
    // Differs from the line before only in the case of the s, so it replaces the data and keeps
    // the name as AutoStart.
    ASSERT_EQ(RegSetValueExW(k, u"Autostart", 0, REG_BINARY, &zero, 1), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, u"Ümlaut", 0, REG_BINARY, &one, 1), ERROR_SUCCESS);

    HKEY again = Create(HKEY_CURRENT_USER, u"TEST\\kestrin\\VEYRA", &disp);
    EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);
    BYTE b = 9;
    DWORD type = 0, size = 1;
    ASSERT_EQ(RegQueryValueExW(again, u"AUTOSTART", nullptr, &type, &b, &size), ERROR_SUCCESS);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    size = 1;
    // Case folding must go beyond ASCII: ü has to find Ü.
    EXPECT_EQ(RegQueryValueExW(again, u"üMLAUT", nullptr, nullptr, &b, &size), ERROR_SUCCESS);
    // Three writes leave two values, each under its first spelling.
    EXPECT_EQ(ValueNames(again), (std::vector<std::u16string>{u"AutoStart", u"Ümlaut"}));

    HKEY software;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"test", 0, KEY_READ, &software), ERROR_SUCCESS);
    EXPECT_EQ(KeyNames(software), std::vector<std::u16string>{u"Kestrin"});
    for (HKEY h : {k, again, software})
        EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    // k was already closed in the loop, so its handle is no longer known.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
}

// Stored size follows the writer's byte count, not the text: 12 bytes for TimeFormat, 0 for
// Wallpaper and 8 for DialNumber with its zero.
TEST_F(Registry, TextKeepsExactlyTheBytesWritten) {
    HKEY k = Create(HKEY_CURRENT_USER, u"Test\\Kestrin\\Veyra");
    ASSERT_EQ(SetText(k, u"TimeFormat", u"H':'mm", false), ERROR_SUCCESS);
    ASSERT_EQ(SetText(k, u"Wallpaper", u"", false), ERROR_SUCCESS);
    ASSERT_EQ(SetText(k, u"DialNumber", u"112", true), ERROR_SUCCESS);
    struct Case {
        const char16_t* name;
        std::vector<char16_t> units;
    } cases[] = {
        {u"TimeFormat", {'H', '\'', ':', '\'', 'm', 'm'}},
        {u"Wallpaper", {}},
        {u"DialNumber", {'1', '1', '2', 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        DWORD type = 0, size = 0;
        ASSERT_EQ(RegQueryValueExW(k, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, (DWORD)REG_SZ);
        ASSERT_EQ(size, c.units.size() * 2);
        // The spare unit marks the end of the data, and also gives the empty value a buffer that
        // is not null, so the call is a read and not a size query.
        std::vector<char16_t> got(c.units.size() + 1, u'#');
        ASSERT_EQ(RegQueryValueExW(k, c.name, nullptr, nullptr, (BYTE*)got.data(), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(size, c.units.size() * 2);
        // Nothing past the data is touched: the reader supplies the terminator.
        EXPECT_EQ(got.back(), u'#');
        got.pop_back();
        EXPECT_EQ(got, c.units);
    }
    RegCloseKey(k);
}

TEST_F(Registry, QuerySizesAndShortBuffers) {
    HKEY k = Create(HKEY_LOCAL_MACHINE, u"Test\\State\\Phone");
    DWORD status = 0x10010;
    ASSERT_EQ(RegSetValueExW(k, u"Status", 0, REG_DWORD, (BYTE*)&status, 4), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(k, u"Status", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    // With neither buffer nor size, the call still succeeds and can report the type alone.
    EXPECT_EQ(RegQueryValueExW(k, u"Status", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);

    // Three bytes of room for a four-byte value: the call fails, reports the size needed and
    // leaves the buffer as it was.
    BYTE small[3] = {7, 7, 7};
    size = 3;
    EXPECT_EQ(RegQueryValueExW(k, u"Status", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small[0], 7); // nothing written

    DWORD v = 0;
    size = 8;
    EXPECT_EQ(RegQueryValueExW(k, u"Status", nullptr, nullptr, (BYTE*)&v, &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 0x10010u);
    EXPECT_EQ(size, 4u);

    size = 4;
    EXPECT_EQ(RegQueryValueExW(k, u"Missing", nullptr, nullptr, (BYTE*)&v, &size),
              ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, since the call could not know its room.
    EXPECT_EQ(RegQueryValueExW(k, u"Status", nullptr, nullptr, (BYTE*)&v, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(0x4ABCDEF0u, u"Status", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    HKEY none;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Test\\State\\Nothing", 0, 0, &none),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
}

TEST_F(Registry, EnumerationFollowsCreationOrder) {
    HKEY k = Create(HKEY_CURRENT_USER, u"Order");
    DWORD d = 1;
    for (const char16_t* n : {u"c", u"a", u"b"})
        ASSERT_EQ(RegSetValueExW(k, n, 0, REG_DWORD, (BYTE*)&d, 4), ERROR_SUCCESS);
    // Rewriting keeps the place; a deleted value's place goes; a new one comes last.
    ASSERT_EQ(SetText(k, u"A", u"longer data", true), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(k, u"b"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(k, u"b"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegSetValueExW(k, u"d", 0, REG_DWORD, (BYTE*)&d, 4), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(k), (std::vector<std::u16string>{u"c", u"a", u"d"}));

    WCHAR name[8];
    BYTE data[64];
    // Room for one character is too little even for "a", which needs a second for its terminator.
    DWORD cch = 1, size = sizeof data, type = 0;
    EXPECT_EQ(RegEnumValueW(k, 1, name, &cch, nullptr, &type, data, &size), ERROR_MORE_DATA);
    cch = 8;
    // Now the name fits but the data does not: "longer data" is 11 characters and a zero, 24
    // bytes. cch is not set again before the next call, so the failed call must leave it large
    // enough for the name.
    size = 4;
    EXPECT_EQ(RegEnumValueW(k, 1, name, &cch, nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 24u);
    size = sizeof data;
    ASSERT_EQ(RegEnumValueW(k, 1, name, &cch, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, cch), u"a");
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(size, 24u);

    for (const char16_t* n : {u"Zeta", u"Alpha", u"Mid"})
        RegCloseKey(Create(k, n));
    EXPECT_EQ(KeyNames(k), (std::vector<std::u16string>{u"Zeta", u"Alpha", u"Mid"}));
    // "Zeta" needs 5 characters with its terminator.
    cch = 3;
    EXPECT_EQ(RegEnumKeyExW(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(k);
}

TEST_F(Registry, DeletingAKeyTakesEverythingBelowIt) {
    HKEY deep = Create(HKEY_CURRENT_USER, u"Test\\Kestrin\\Veyra\\Exceptions\\Deep");
    ASSERT_EQ(SetText(deep, u"x", u"y", true), ERROR_SUCCESS);
    HKEY veyra = Create(HKEY_CURRENT_USER, u"Test\\Kestrin\\Veyra");
    ASSERT_EQ(SetText(veyra, u"v", u"w", true), ERROR_SUCCESS);
    // The parent of the deleted key is held open to show that it survives, with no subkeys left.
    HKEY kestrin = Create(HKEY_CURRENT_USER, u"Test\\Kestrin");

    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"test\\KESTRIN\\veyra"), ERROR_SUCCESS);
    HKEY h;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Test\\Kestrin\\Veyra\\Exceptions", 0, 0, &h),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(KeyNames(kestrin), std::vector<std::u16string>{});
    // Handles to the deleted keys say so, even once a key of that name is back.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(veyra, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    DWORD disp = 0;
    // The new key has the old path but is another key: it starts without values, and the old
    // handles are not joined to it.
    HKEY fresh = Create(HKEY_CURRENT_USER, u"Test\\Kestrin\\Veyra", &disp);
    EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
    EXPECT_EQ(ValueNames(fresh), std::vector<std::u16string>{});
    EXPECT_EQ(SetText(deep, u"x", u"z", true), ERROR_KEY_DELETED);
    EXPECT_EQ(RegFlushKey(veyra), ERROR_KEY_DELETED);
    EXPECT_EQ(RegFlushKey(fresh), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Test\\Nothing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    for (HKEY k : {deep, veyra, kestrin, fresh})
        RegCloseKey(k);
}

TEST_F(Registry, RefusedInputStoresNothing) {
    // A path whose last name is too long: no key on the way is left behind.
    std::u16string path = u"Partial\\Middle\\" + std::u16string(256, u'k');
    HKEY k = 0;
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, 0, nullptr, &k, nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Partial", 0, 0, &k), ERROR_FILE_NOT_FOUND);

    HKEY v = Create(HKEY_CURRENT_USER, u"Test\\Kestrin\\Veyra");
    DWORD d = 5;
    ASSERT_EQ(RegSetValueExW(v, u"WakeUpDelayMS", 0, REG_DWORD, (BYTE*)&d, 4), ERROR_SUCCESS);
    // One byte over REG_MAX_DATA, 1048577 in all.
    std::vector<BYTE> huge((1u << 20) + 1, 0);
    EXPECT_EQ(RegSetValueExW(v, u"WakeUpDelayMS", 0, REG_BINARY, huge.data(), (DWORD)huge.size()),
              ERROR_INVALID_PARAMETER);
    // A null pointer with a size of 4 is refused too.
    EXPECT_EQ(RegSetValueExW(v, u"WakeUpDelayMS", 0, REG_BINARY, nullptr, 4),
              ERROR_INVALID_PARAMETER);
    DWORD got = 0, size = 4, type = 0;
    // After both refused writes the first value must be intact in type as well as data, since they
    // tried to turn it into REG_BINARY.
    ASSERT_EQ(RegQueryValueExW(v, u"wakeupdelayms", nullptr, &type, (BYTE*)&got, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(got, 5u);
    RegCloseKey(v);
}

} // namespace
