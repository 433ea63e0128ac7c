// The service's window in-process on a phone, beside a quiet window of the lock screen's
// class, both gone again after each test.
#pragma once

#include "protocol/protocol.h"
#include "service_globals.h"
#include "service_start.h"
#include "test_messages.h"
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

inline LRESULT CALLBACK QuietLockWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

class ServiceWindowTest : public ::testing::Test {
  protected:
    ScopedTestPhone phone;
    HWND lock = 0;
    HWND service = 0;

    // Globals the test sets before the window is made go in PrepareGlobals.
    virtual void PrepareGlobals() {}

    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ResetServiceGlobals(g_service);
        PrepareGlobals();
        WNDCLASSW wc{};
        wc.lpfnWndProc = QuietLockWindowProc;
        wc.lpszClassName = LOCK_WINDOW;
        RegisterClassW(&wc);
        RegisterServiceWindowClass(0);
        lock = CreateWindowExW(0, LOCK_WINDOW, LOCK_WINDOW, WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
        service = CreateWindowExW(0, SERVICE_WINDOW, SERVICE_WINDOW, WS_POPUP, 0, 0, 1, 1, 0, 0, 0,
                                  nullptr);
        ASSERT_NE(service, 0u);
        PumpMessages();
    }

    void TearDown() override {
        if (IsWindow(service)) SendMessageW(service, WM_CLOSE, 0, 0);
        PumpMessages();
        if (IsWindow(lock)) DestroyWindow(lock);
    }
};
