// Results handed to the other programs: each write is seen by a registry watch, the two
// writes of a result string 100 phone milliseconds apart.
#include "browser/result_store.h"
#include "kernel/kernel.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "test_phone.h"
#include "time/time.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Watches one registry value while the store functions write it, and counts the writes by their
// notifications. SetUp makes a window and freezes the phone's clock, Watch ties a value to the
// window, NextChange takes one notification from its queue and Value reads what is stored at that
// moment. Watch has to come before the write, or the change goes unseen.
const WCHAR* kKey = u"Software\\Kestrin\\Veyra";
constexpr UINT kChanged = WM_APP + 0x2B;

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

struct ResultStore : ::testing::Test {
    ScopedTestPhone phone;
    HWND window = 0;
    HREGNOTIFY watch = 0;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"Watcher";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"Watcher", u"Watcher", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(window, 0u);
        ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "freeze"}), 0);
    }
    // The watch ends before its window goes, so no notification is aimed at a destroyed window; it
    // is 0 in a test that did not call Watch.
    void TearDown() override {
        if (watch) RegistryCloseNotification(watch);
        DestroyWindow(window);
    }
    void Watch(LPCWSTR name) {
        ASSERT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER, kKey, name, window, kChanged, 0, nullptr,
                                       &watch),
                  S_OK);
    }
    bool NextChange(int timeout_ms = 5000) {
        MSG msg{};
        return WaitFor(
            [&] { return PeekMessageW(&msg, window, kChanged, kChanged, PM_REMOVE) != 0; },
            timeout_ms);
    }
    // The value's type and bytes.
    std::u16string Value(LPCWSTR name, DWORD* type, DWORD* size) {
        HKEY key = 0;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, 0, &key), ERROR_SUCCESS);
        WCHAR data[300] = {};
        *size = sizeof data;
        // size goes in as the buffer's capacity in bytes and comes back as the stored length,
        // which may be odd: 1 for the first write.
        RegQueryValueExW(key, name, nullptr, type, (LPBYTE)data, size);
        RegCloseKey(key);
        return data;
    }
};

TEST_F(ResultStore, AResultIsWrittenEmptyThenWholeAHundredMillisecondsLater) {
    Watch(u"Wallpaper");
    for (int round = 0; round < 2; round++) { // the same text twice is still two changes
        SCOPED_TRACE(round);
        std::atomic<int> result{-1};
        // Runs on its own thread because the call waits for the frozen clock between its writes;
        // on this thread nobody would be left to advance it.
        std::thread writer(
            [&] { result = StoreResultString(u"Wallpaper", u"\\My Pictures\\a.jpg"); });
        ASSERT_TRUE(NextChange());
        DWORD first = GetTickCount(), type = 0, size = 0;
        Value(u"Wallpaper", &type, &size);
        EXPECT_EQ(type, (DWORD)REG_SZ);
        EXPECT_EQ(size, 1u) << "one zero byte first";
        // The phone's clock moves only when the test moves it.
        ASSERT_TRUE(WaitFor([&] {
            // At 10 ms a step the 100 ms take ten steps or more.
            if (result >= 0) return true;
            TestPhoneCtl(phone.phone, {"clock", "advance", "10"});
            return false;
        }));
        writer.join();
        EXPECT_EQ(result, 1);
        ASSERT_TRUE(NextChange());
        EXPECT_GE(GetTickCount() - first, 100u);
        std::u16string text = Value(u"Wallpaper", &type, &size);
        EXPECT_EQ(text, u"\\My Pictures\\a.jpg");
        // 18 characters and the terminator: 38 bytes.
        EXPECT_EQ(size, 2 * (text.size() + 1)) << "with its terminator";
    }
}

TEST_F(ResultStore, AFolderIsWrittenOnceWithItsBackslash) {
    Watch(u"Wallpaper");
    ASSERT_TRUE(StoreWallpaperFolder(u"Wallpaper", u"\\My Pictures\\Trips"));
    ASSERT_TRUE(NextChange());
    EXPECT_FALSE(NextChange(200)) << "no empty value first";
    DWORD type = 0, size = 0;
    EXPECT_EQ(Value(u"Wallpaper", &type, &size), u"\\My Pictures\\Trips\\");
    // 19 characters with the added backslash, plus the terminator: 40 bytes.
    EXPECT_EQ(size, 2u * 20u);

    // A folder that leaves no room for the backslash is not cut: nothing is written.
    std::u16string longest(259, u'a');
    longest[0] = u'\\';
    EXPECT_FALSE(StoreWallpaperFolder(u"Wallpaper", longest.c_str()));
    EXPECT_EQ(Value(u"Wallpaper", &type, &size), u"\\My Pictures\\Trips\\");
    // 258 characters, the backslash and the terminator make 260, just MAX_PATH; the 259 above
    // would need 261.
    std::u16string fits(258, u'a');
    fits[0] = u'\\';
    EXPECT_TRUE(StoreWallpaperFolder(u"Wallpaper", fits.c_str()));
}

} // namespace
