// A watched value changed by another program, or by the watcher itself, reaches the
// watcher's window as the message it asked for, with the new value.
#include "registry/state.h"
#include "test_phone.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

namespace {

const WCHAR* kKey = u"Software\\Kestrin\\Veyra";
constexpr UINT kChanged = WM_APP + 0x0C;

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

HWND MakeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"Watcher";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"Watcher", u"Watcher", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

// The next message for the window, skipping the system's own, within timeout ms.
bool NextChange(HWND hwnd, MSG& msg, int timeout_ms) {
    return WaitFor([&] { return PeekMessageW(&msg, hwnd, kChanged, kChanged, PM_REMOVE) != 0; },
                   timeout_ms);
}

TEST(RegistryNotify, ChangesByAnyWriterPostTheNewValue) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, 0u);
    HREGNOTIFY watch = 0;
    ASSERT_EQ(RegistryNotifyWindow(HKEY_CURRENT_USER, kKey, u"SMSCount", hwnd, kChanged, 0, nullptr,
                                   &watch),
              S_OK);

    // Another program writes it.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"reg", "set", "HKCU\\Software\\Kestrin\\Veyra", "SMSCount",
                                     "dword", "3"}),
              0);
    MSG msg{};
    ASSERT_TRUE(NextChange(hwnd, msg, 5000));
    EXPECT_EQ(msg.wParam, 3u);

    // The watcher's own write counts too; an unchanged write does not.
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"SMSCount", 4), S_OK);
    ASSERT_TRUE(NextChange(hwnd, msg, 5000));
    EXPECT_EQ(msg.wParam, 4u);
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"SMSCount", 4), S_OK);
    EXPECT_FALSE(NextChange(hwnd, msg, 200));

    // Closed: no more messages.
    ASSERT_EQ(RegistryCloseNotification(watch), S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"SMSCount", 5), S_OK);
    EXPECT_FALSE(NextChange(hwnd, msg, 200));
    DestroyWindow(hwnd);
}

} // namespace
