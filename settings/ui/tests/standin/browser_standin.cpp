// A stand-in for the browser in tests of the settings program: a program installed as
// veyrac.exe whose window "VeyraC" comes to the front at its start and on WM_BrowseMode,
// and records its command line and every message it gets (one line each in
// \Temp\browser-standin.log: tick, name or number, wParam, lParam). STANDIN_CHOICE makes
// it do what the browser does once a choice is written: wParam 1 posts WM_BrowseMode and
// 2 WM_ExceptionChosen to the settings window (0 neither); lParam 1 then hands the
// settings window the front and minimises this one.
#include "entry/entry.h"
#include "file/files.h"
#include "kernel/kernel.h"
#include "protocol/protocol.h"
#include "standin_messages.h"
#include "system/system.h"
#include "text/utf.h"
#include "time/time.h"
#include "window/message.h"
#include "window/window.h"

#include <cstdio>
#include <string>

namespace {

constexpr const WCHAR RECORD_PATH[] = u"\\Temp\\browser-standin.log";

HANDLE g_record = INVALID_HANDLE_VALUE;

void RecordLine(const std::string& text) {
    if (g_record == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    SetFilePointer(g_record, 0, nullptr, FILE_END);
    WriteFile(g_record, text.data(), (DWORD)text.size(), &written, nullptr);
}

const char* MessageName(UINT msg) {
    switch (msg) {
    case WM_BrowseMode:
        return "WM_BrowseMode";
    case STANDIN_CHOICE:
        return "STANDIN_CHOICE";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_SETFOCUS:
        return "WM_SETFOCUS";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    }
    return ProtocolMessageName(msg);
}

void Record(UINT msg, WPARAM wparam, LPARAM lparam) {
    char name[48];
    if (const char* p = MessageName(msg))
        snprintf(name, sizeof name, "%s", p);
    else
        snprintf(name, sizeof name, "0x%04x", msg);
    char line[160];
    snprintf(line, sizeof line, "%lu %s 0x%llx 0x%llx\n", (unsigned long)GetTickCount(), name,
             (unsigned long long)wparam, (unsigned long long)lparam);
    RecordLine(line);
}

bool IsRecorded(UINT msg) {
    return msg != WM_PAINT && msg != WM_ERASEBKGND && msg != WM_NCACTIVATE && msg != WM_TIMER;
}

HWND SettingsWindow() {
    return FindWindowW(SETTINGS_WINDOW, SETTINGS_WINDOW);
}

void HandOverChoice(HWND hwnd, WPARAM post, LPARAM hand_back) {
    HWND settings = SettingsWindow();
    if (settings && post == 1) PostMessageW(settings, WM_BrowseMode, 0, 0);
    if (settings && post == 2) PostMessageW(settings, WM_ExceptionChosen, 0, 0);
    if (hand_back == 1) {
        if (settings) SetForegroundWindow(settings);
        ShowWindow(hwnd, SW_MINIMIZE);
    }
}

LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (IsRecorded(msg)) Record(msg, wparam, lparam);
    switch (msg) {
    case WM_BrowseMode:
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
        return 0;
    case STANDIN_CHOICE:
        HandOverChoice(hwnd, wparam, lparam);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int) {
    CreateDirectoryW(u"\\Temp", nullptr);
    g_record = CreateFileW(RECORD_PATH, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, 0);
    RecordLine("COMMAND " + Utf16ToUtf8(command_line ? command_line : u"") + "\n");
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StandInProc;
    wc.hInstance = instance;
    wc.lpszClassName = BROWSER_WINDOW;
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, BROWSER_WINDOW, BROWSER_WINDOW, WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0,
                                  0, instance, nullptr);
    if (!window) return 0;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    MSG msg;
    while (GetMessageW(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g_record != INVALID_HANDLE_VALUE) CloseHandle(g_record);
    return 0;
}
