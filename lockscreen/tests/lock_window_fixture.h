// The lock window in-process on a phone: veyra's globals reset, its real window, and a
// recording window each for the service and the shell's task bar.
#pragma once

#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_start.h"
#include "lock_wndproc.h"
#include "protocol/protocol.h"
#include "test_messages.h"
#include "test_phone.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline std::vector<WindowMessageSeen> g_recorded;

inline LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= WM_APP || m == WM_CLOSE || m == WM_HOTKEY) g_recorded.push_back({h, m, w, l});
    if (m == WM_CLOSE) return 0;
    return DefWindowProcW(h, m, w, l);
}

class LockWindowTest : public ::testing::Test {
  protected:
    ScopedTestPhone phone;
    LockGlobals& g = g_lock;
    HWND service = 0;
    HWND taskbar = 0;

    static HWND MakeRecorder(LPCWSTR cls) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = cls;
        RegisterClassW(&wc);
        return CreateWindowExW(0, cls, cls, WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    }

    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ResetLockGlobals(g);
        g_recorded.clear();
        FillCommonHost(g);
        service = MakeRecorder(SERVICE_WINDOW);
        taskbar = MakeRecorder(u"TestTaskBar");
        ASSERT_NE(service, 0u);
        RegisterLockWindowClass(0);
        HWND w = CreateWindowExW(0, LOCK_WINDOW, LOCK_WINDOW, 0, 0, 0, 240, 320, 0, 0, 0, nullptr);
        ASSERT_NE(w, 0u);
        ASSERT_EQ(g.LockWindow, w);
        g.ShellTaskBar = taskbar;
        g.modes.StartupPending = 0;
        PumpMessages();
        g_recorded.clear();
    }

    void TearDown() override {
        if (IsWindow(g.LockWindow)) {
            CloseLockScreen(g, WM_CLOSE, 0);
            DestroyWindow(g.LockWindow);
        }
        PumpMessages();
        ResetLockGlobals(g);
    }

    void Feed(UINT msg, WPARAM w = 0, LPARAM l = 0) {
        HandleLockMessage(g, g.LockWindow, msg, w, l);
    }

    // Messages the recorder of that window got, in order.
    static std::vector<WindowMessageSeen> SeenBy(HWND h) {
        PumpMessages();
        std::vector<WindowMessageSeen> out;
        for (const WindowMessageSeen& s : g_recorded)
            if (s.hwnd == h) out.push_back(s);
        return out;
    }
    static int Count(HWND h, UINT msg) {
        int n = 0;
        for (const WindowMessageSeen& s : SeenBy(h))
            n += s.msg == msg;
        return n;
    }
    // Pumps until cond holds or the deadline passes.
    static bool PumpUntil(const std::function<bool()>& cond, int ms = 3000) {
        return WaitFor(
            [&] {
                PumpMessages();
                return cond();
            },
            ms);
    }
    // Whether the timer runs; stops it.
    bool TimerRan(UINT id) { return KillTimer(g.LockWindow, id) != 0; }

    void Ctl(const std::vector<std::string>& args) {
        ASSERT_EQ(TestPhoneCtl(phone.phone, args), 0);
    }
    // The lock window in front.
    // From a window of this thread: the focus message names it, so veyra takes this for a
    // showing again rather than a start by another program (which gets a focus of 0).
    void Front() {
        if (GetForegroundWindow() != g.LockWindow) {
            ShowWindow(taskbar, SW_SHOW);
            SetForegroundWindow(taskbar);
        }
        ShowWindow(g.LockWindow, SW_SHOW);
        SetForegroundWindow(g.LockWindow);
        ShowWindow(taskbar, SW_HIDE);
        PumpMessages();
    }
};
