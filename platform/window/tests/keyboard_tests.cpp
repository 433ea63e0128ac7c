// Keys a program makes: they take the phone's key route like hardware keys, each gets
// a journal line, and the phone remembers the last key-down of every window.
#include "window/keyboard.h"

#include "ipc/link.h"
#include "screen/input.h"
#include "test_phone.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

bool HasLine(TestPhone& phone, const std::string& line) {
    return CtlOutput(phone, {"journal"}).find(line) != std::string::npos;
}

TEST(Keyboard, MadeKeysTakeTheKeyRoute) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread win, other;
    ASSERT_TRUE(WindowThreadStart(other, u"Other", true));
    ASSERT_TRUE(WindowThreadStart(win, u"Keys", true)); // in front, with the focus
    char me[32];
    snprintf(me, sizeof me, "key 0x%x ", LinkProcessId());

    struct Case {
        const char* what;
        BYTE vk;
        DWORD flags;
        UINT window_msg; // 0: the window gets nothing
        uint32_t shell_keys;
        const char* journal;
    } cases[] = {
        {"a press", 0x25, 0, WM_KEYDOWN, 0, "0x25 down"},
        {"its release", 0x25, KEYEVENTF_KEYUP, WM_KEYUP, 0, "0x25 up"},
        {"power goes to the shell", VK_OFF, KEYEVENTF_SILENT, 0, 1, "0xdf down"},
        {"and its release is not counted", VK_OFF, KEYEVENTF_KEYUP, 0, 1, "0xdf up"},
    };
    for (const Case& c : cases) {
        size_t seen = WindowThreadSeen(win).size();
        keybd_event(c.vk, 0, c.flags, 0);
        std::string line = std::string(me) + "platform_keyboard_tests " + c.journal;
        EXPECT_TRUE(WaitFor([&] { return HasLine(p.phone, line); })) << c.what;
        if (c.window_msg) {
            ASSERT_TRUE(WaitFor([&] { return WindowThreadSeenOf(win, c.window_msg).size() > 0; }))
                << c.what;
            SeenMessage m = WindowThreadSeenOf(win, c.window_msg).back();
            EXPECT_EQ(m.w, (WPARAM)c.vk) << c.what;
        } else {
            EXPECT_EQ(WindowThreadSeen(win).size(), seen) << c.what;
        }
        ScreenInputState s{};
        ASSERT_TRUE(ScreenGetInputState(&s));
        EXPECT_EQ(s.shell_keys, c.shell_keys) << c.what;
    }

    // The last key-down the window received, whoever pressed it; nothing for a window
    // that got no key or does not exist.
    EXPECT_EQ(ImmGetVirtualKey(win.hwnd), 0x25u);
    EXPECT_EQ(ImmGetVirtualKey(other.hwnd), 0u);
    EXPECT_EQ(ImmGetVirtualKey(0xDEAD), 0u);
    // The power key's release suspended the phone: a key now reaches nobody until
    // the power key wakes it.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"key", "down"}), 0);
    EXPECT_EQ(ImmGetVirtualKey(win.hwnd), 0x25u);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"key", "power"}), 0);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"key", "down"}), 0);
    EXPECT_EQ(ImmGetVirtualKey(win.hwnd), 0x28u);
    // Switching the absent input method off changes nothing.
    EXPECT_TRUE(ImmDisableIME(0));
    EXPECT_EQ(ImmGetVirtualKey(win.hwnd), 0x28u);
    // A key of the world outside has no journal line of a program.
    EXPECT_FALSE(HasLine(p.phone, " 0x28 down"));

    WindowThreadStop(win);
    WindowThreadStop(other);
}

} // namespace
