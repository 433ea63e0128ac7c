// Full-screen windows on a real phone: the flags each window holds and the task bar
// that follows the window in front.
#include "shell/shell.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The window is created visible and comes to the front, so of A and B made in turn B is in front.
// Registering the class again for the second window is harmless and its result is ignored.
HWND MakeWindow(const char16_t* title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"FullTest";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"FullTest", title, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0,
                           nullptr);
}

std::string Journal(TestPhone& phone) {
    std::string out;
    TestPhoneCtl(phone, {"journal"}, &out);
    return out;
}

TEST(FullScreen, TheTaskBarFollowsTheWindowInFront) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    HWND taskbar = FindWindowW(u"HHTaskBar", nullptr);
    ASSERT_NE(taskbar, 0u);
    HWND a = MakeWindow(u"A"), b = MakeWindow(u"B");
    ASSERT_TRUE(a && b);

    // The steps share one phone and add up: the flags a window got earlier still count when it
    // comes to the front later. The expected visibility is the one after the step. Handles are
    // given by address, so b keeps its value after the window is destroyed.
    enum Act { FRONT, FLAGS, DESTROY };
    struct Step {
        const char* what;
        Act act;
        HWND* hwnd;
        DWORD flags;
        bool taskbar_visible;
    } steps[] = {
        {"A hides all three", FLAGS, &a, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON,
         true}, // B is in front
        {"A comes to the front", FRONT, &a, 0, false},
        {"showing the input button keeps the bar hidden", FLAGS, &a, SHFS_SHOWSIPBUTTON, false},
        {"B in front", FRONT, &b, 0, true},
        {"A holds its flags", FRONT, &a, 0, false},
        {"A shows the bar", FLAGS, &a, SHFS_SHOWTASKBAR, true},
        {"B behind hides it: no change", FLAGS, &b, SHFS_HIDETASKBAR, true},
        {"B in front", FRONT, &b, 0, false},
        {"B gone", DESTROY, &b, 0, true},
    };
    for (const Step& s : steps) {
        if (s.act == FRONT) {
            ASSERT_TRUE(SetForegroundWindow(*s.hwnd)) << s.what;
        } else if (s.act == FLAGS) {
            EXPECT_TRUE(SHFullScreen(*s.hwnd, s.flags)) << s.what;
        } else {
            ASSERT_TRUE(DestroyWindow(*s.hwnd)) << s.what;
        }
        EXPECT_EQ(IsWindowVisible(taskbar) != 0, s.taskbar_visible) << s.what;
    }

    char line[96];
    // Looks for the first step's journal line: 0x2a is the three hide flags together, 0x2, 0x8 and
    // 0x20.
    snprintf(line, sizeof line, " -> 0x%x FullTest 0x2a 0x0 0x0\n", a);
    std::string journal = Journal(p.phone);
    size_t at = journal.find(line);
    ASSERT_NE(at, std::string::npos) << journal;
    // Steps back to the start of that line; were it the journal's first, rfind would give npos and
    // adding 1 makes 0. The line's beginning must then name this process.
    size_t start = journal.rfind('\n', at) + 1;
    snprintf(line, sizeof line, "fullscreen 0x%x ", LinkProcessId());
    EXPECT_NE(journal.substr(start, at - start).find(line), std::string::npos) << journal;

    SetLastError(0);
    // The handle b now names a destroyed window.
    EXPECT_FALSE(SHFullScreen(b, SHFS_HIDETASKBAR));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

// A task bar a program hid itself is not shown again by the shell.
TEST(FullScreen, LeavesATaskBarAProgramHid) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    HWND taskbar = FindWindowW(u"HHTaskBar", nullptr);
    HWND a = MakeWindow(u"A");
    ASSERT_TRUE(SetForegroundWindow(a));
    // Hidden directly, without the shell's knowledge.
    ShowWindow(taskbar, SW_HIDE);
    // The bar is already hidden here, so the shell has nothing of its own to undo when the next
    // call asks to show it.
    EXPECT_TRUE(SHFullScreen(a, SHFS_HIDETASKBAR));
    EXPECT_TRUE(SHFullScreen(a, SHFS_SHOWTASKBAR));
    EXPECT_FALSE(IsWindowVisible(taskbar));
}

} // namespace
