// The settings window in-process with recording windows in the service's, the lock
// screen's and the browser's places.
#pragma once

#include "ui_fixture.h"

#include "protocol/protocol.h"
#include "test_messages.h"
#include "window/message.h"
#include "window/window.h"

#include <functional>
#include <thread>
#include <vector>

inline std::vector<WindowMessageSeen>& SeenMessages() {
    // A static inside an inline function is one object for the whole program, so each source file
    // that includes this header sees the same list.
    static std::vector<WindowMessageSeen> seen;
    return seen;
}

inline LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= PROTOCOL_BASE || m == WM_CLOSE) SeenMessages().push_back({h, m, w, l});
    // Answered here because DefWindowProcW would destroy the window on WM_CLOSE, and later
    // messages could no longer be recorded.
    if (m == WM_CLOSE) return 0;
    return DefWindowProcW(h, m, w, l);
}

// Messages are pumped before every check, since the condition usually depends on a posted message
// that this thread must handle itself.
inline bool PumpUntil(const std::function<bool()>& cond, int ms = 3000) {
    return WaitFor(
        [&] {
            PumpMessages();
            return cond();
        },
        ms);
}

class SettingsWindowTest : public UiTest {
  protected:
    HWND service = 0, lock = 0, browser = 0, window = 0;

    HWND Recorder(LPCWSTR name) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
        return CreateWindowExW(0, name, name, WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    }

    // The service's and lock screen's recorders exist before the settings window, so it can find
    // them from its creation on. The second clearing drops the start-up's messages, and a test
    // sees only its own. No browser recorder is made here.
    void SetUp() override {
        UiTest::SetUp();
        SeenMessages().clear();
        service = Recorder(SERVICE_WINDOW);
        lock = Recorder(LOCK_WINDOW);
        RegisterSettingsWindowClass(0);
        window = CreateWindowExW(0, SETTINGS_WINDOW, SETTINGS_WINDOW, WS_POPUP, 0, 0, 480, 800, 0,
                                 0, 0, nullptr);
        ASSERT_NE(window, 0u);
        Build();
        PumpMessages();
        SeenMessages().clear();
    }

    // The watches end before the window that they post to is destroyed.
    void TearDown() override {
        StopRegistryNotificationsForTest();
        if (IsWindow(window)) DestroyWindow(window);
        PumpMessages();
    }

    // Defined in watches_test.cpp, so a test program that uses this fixture must link that file
    // too.
    void StopRegistryNotificationsForTest();

    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(window, msg, w, l); }

    std::vector<WindowMessageSeen> SeenBy(HWND h, UINT msg) {
        std::vector<WindowMessageSeen> out;
        for (const WindowMessageSeen& s : SeenMessages())
            if (s.hwnd == h && s.msg == msg) out.push_back(s);
        return out;
    }
};
