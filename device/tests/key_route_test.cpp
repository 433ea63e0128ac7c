// What `devicectl key` says of a key that a program's low-level hook keeps, or holds
// past a second.
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

LRESULT CALLBACK Keeper(int code, WPARAM w, LPARAM l) {
    DWORD vk = ((const KBDLLHOOKSTRUCT*)l)->vkCode;
    if (vk == 0x41) return 1;
    if (vk == 0x42 && w == WM_KEYDOWN)
        std::this_thread::sleep_for(std::chrono::milliseconds(1300)); // under the phone's limit
    return CallNextHookEx(0, code, w, l);
}

} // namespace

TEST(KeyRoute, AKeptKeyNamesItsProgramAndASlowHookIsPending) {
    ScopedTestPhone s;
    ASSERT_TRUE(s.ok);
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, Keeper, 0, 0);
    ASSERT_NE(hook, (HHOOK)0);
    std::string out;
    ASSERT_EQ(TestPhoneCtl(s.phone, {"key", "0x41"}, &out), 0);
    EXPECT_EQ(out.rfind("swallowed ", 0), 0u) << out;
    EXPECT_NE(out.find("key_route_test"), std::string::npos) << out;
    ASSERT_EQ(TestPhoneCtl(s.phone, {"key", "0x42"}, &out), 0);
    EXPECT_EQ(out, "pending\n");
    // The next key waits its turn behind the slow one, then reaches the desktop.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"key", "0x43"}, &out), 0);
    EXPECT_EQ(out, "window\n");
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
}
