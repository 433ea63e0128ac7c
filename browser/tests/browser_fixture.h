// The browser's window in-process on a low-resolution phone with the suite installed: fresh
// globals, a screenless display of the test's size, the skin and texts loaded, and recording
// windows in the settings program's and the service's places.
#pragma once

#include "browser/bars_menu.h"
#include "browser/browser_globals.h"
#include "browser/browser_input.h"
#include "browser/browser_steps.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/status_bar.h"

#include "common/image_load.h"
#include "common/scale.h"
#include "common/tests/test_display.h"
#include "file/files.h"
#include "registry/registry.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "settings_schema.h"
#include "test_messages.h"
#include "test_phone.h"
#include "text/wstring.h"
#include "time/time.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<WindowMessageSeen>& BrowserSeen() {
    static std::vector<WindowMessageSeen> seen;
    return seen;
}

inline LRESULT CALLBACK BrowserRecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= PROTOCOL_BASE || m == WM_CLOSE || m == WM_SETFOCUS || m == WM_KILLFOCUS)
        BrowserSeen().push_back({h, m, w, l});
    if (m == WM_CLOSE) return 0;
    return DefWindowProcW(h, m, w, l);
}

inline std::u16string Str(const WCHAR* text) {
    return std::u16string(text);
}

inline std::string PhoneInstall(const TestPhone& p) {
    return p.folder + "/fs/Program Files/Veyra";
}

class BrowserTest : public ::testing::Test {
  protected:
    // A phone whose theme matches the test process's dpi: low resolution, unless this is a
    // copy started on a 192-dpi phone (high_dpi_copy.h).
    ScopedTestPhone phone{ScaleForDpi(1) == 2 ? "default" : "qvga", true};
    HWND settings = 0, service = 0;
    BrowserGlobals& g = g_browser;

    HWND Recorder(LPCWSTR name) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = BrowserRecordingProc;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
        return CreateWindowExW(0, name, name, WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    }

    // The browser's globals and window at width x height; with load, the skin and texts.
    void Open(LONG width = 240, LONG height = 320, bool load = true) {
        ResetBrowserGlobals();
        FillBrowserHost();
        MakeTestDisplay(g.display, width, height);
        g.ScreenWidth = width;
        g.ScreenHeight = height;
        g.TextHeight = (BYTE)(15 << (BYTE)IsHighDpi);
        StringCchCopyW(g.InstallFolder, MAX_PATH, u"\\Program Files\\Veyra");
        RegisterBrowserWindowClass(0);
        CreateWindowExW(0, BROWSER_WINDOW, BROWSER_WINDOW, WS_POPUP, 0, 0, width, height, 0, 0, 0,
                        nullptr);
        ASSERT_NE(g.BrowserWindow, 0u);
        if (load) {
            LoadGfx();
            LoadLangTexts();
            LayoutBrowserScreen();
        }
        PumpMessages();
        BrowserSeen().clear();
    }

    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        BrowserSeen().clear();
        settings = Recorder(SETTINGS_WINDOW);
        service = Recorder(SERVICE_WINDOW);
    }

    void TearDown() override {
        if (g.BrowserWindow && IsWindow(g.BrowserWindow)) {
            KillAllTimer();
            KillTimer(g.BrowserWindow, BrowserTimerStart);
            KillTimer(g.BrowserWindow, BrowserTimerClose);
        }
        PumpMessages();
    }

    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) {
        return BrowserWndProc(g.BrowserWindow, msg, w, l);
    }

    std::vector<WindowMessageSeen> SeenBy(HWND h, UINT msg) {
        std::vector<WindowMessageSeen> out;
        for (const WindowMessageSeen& s : BrowserSeen())
            if (s.hwnd == h && s.msg == msg) out.push_back(s);
        return out;
    }
};
