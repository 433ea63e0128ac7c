// A stand-in for the lock screen in tests of the service: a program installed as
// veyra.exe whose window "Veyra" records every message it gets (one line each in
// \Temp\veyra-standin.log: the message's protocol name or number, wParam, lParam) and
// answers the service as the lock screen does for start-up, lock and unlock. A test
// posts STANDIN_USER_UNLOCK to it to unlock as a user sliding the knob would, and
// STANDIN_USER_KEY to press a key on its caller screen.
#include "entry/entry.h"
#include "file/files.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "process/modules.h"
#include "process/process.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "settings_schema.h"
#include "system/system.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"
#include "window/window.h"

#include <cstdio>
#include <string>

namespace {

constexpr UINT STANDIN_USER_UNLOCK = PROTOCOL_BASE + 0x200;
constexpr UINT STANDIN_USER_KEY = PROTOCOL_BASE + 0x201; // wParam: the key the user presses
constexpr const WCHAR RECORD_PATH[] = u"\\Temp\\veyra-standin.log";

HWND g_window = 0;
bool g_locked = false;
bool g_showing_caller = false; // shown for a call: no lock
LPARAM g_caller_state = 0;
HANDLE g_record = INVALID_HANDLE_VALUE;

void Record(UINT msg, WPARAM wparam, LPARAM lparam) {
    if (g_record == INVALID_HANDLE_VALUE) return;
    char name[48];
    if (const char* p = ProtocolMessageName(msg))
        snprintf(name, sizeof name, "%s", p);
    else
        snprintf(name, sizeof name, "0x%04x", msg);
    char line[128];
    int n = snprintf(line, sizeof line, "%lu %s 0x%llx 0x%llx\n", (unsigned long)GetTickCount(),
                     name, (unsigned long long)wparam, (unsigned long long)lparam);
    DWORD written = 0;
    SetFilePointer(g_record, 0, nullptr, FILE_END);
    WriteFile(g_record, line, (DWORD)n, &written, nullptr);
}

HWND Service() {
    return FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
}

void PostToService(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
    if (HWND s = Service()) PostMessageW(s, msg, wparam, lparam);
}

void Lock() {
    if (g_locked) return;
    g_locked = true;
    PostToService(WM_Locked);
}

void Unlock() {
    g_locked = false;
    PostToService(WM_Unlocked);
    ShowWindow(g_window, SW_HIDE);
}

bool IsRecorded(UINT msg) {
    // Painting and the like say nothing about the protocol.
    return msg != WM_PAINT && msg != WM_ERASEBKGND && msg != WM_NCACTIVATE;
}

LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (IsRecorded(msg)) Record(msg, wparam, lparam);
    switch (msg) {
    case WM_PAINT: {
        // One colour (RGB565 0xF81F) over the whole window: a test sees the first frame
        // as it would the lock screen's.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        HDC dc = GetDC(hwnd);
        RECT r{};
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SHOWWINDOW:
        if (wparam) {
            InvalidateRect(hwnd, nullptr, FALSE);
            if (!g_showing_caller) Lock();
        }
        return 0;
    case WM_RunCaller:
        // The caller screen: shown in front, which is no lock.
        g_caller_state = lparam;
        g_showing_caller = true;
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
        g_showing_caller = false;
        return 0;
    case WM_EndCaller:
        if (wparam == 0 && !g_locked) ShowWindow(hwnd, SW_HIDE);
        g_caller_state = 0;
        return 0;
    case STANDIN_USER_KEY:
        if (g_caller_state == 4)
            PostToService(WM_EndCallerKey, wparam);
        else
            PostToService(WM_PhoneKey, wparam);
        return 0;
    case WM_LOCK_PASSWORD:
        Lock();
        return 0;
    case WM_Unlocked:
        Unlock();
        return 0;
    case STANDIN_USER_UNLOCK:
        Unlock();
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

// The folder of this program, with its last backslash.
std::u16string OwnFolder() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(0, path, MAX_PATH);
    std::u16string p(path);
    size_t cut = p.rfind(u'\\');
    return cut == std::u16string::npos ? std::u16string() : p.substr(0, cut + 1);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int) {
    LockSwitch sw = ParseLockSwitch(command_line);
    if (HWND running = FindWindowW(LOCK_WINDOW, LOCK_WINDOW)) {
        if (sw == LOCK_SWITCH_VC) {
            PostMessageW(running, WM_VolumeControl, 1, 0);
        } else if (sw == LOCK_SWITCH_PO) {
            PostMessageW(running, WM_ShutDown, 0, 0);
        } else {
            PostMessageW(running, WM_ACTIVATE, 1, 0);
            PostMessageW(running, WM_SETFOCUS, 0, 0);
            PostMessageW(running, WM_PlayLockSound, 0, 0);
        }
        return 0;
    }
    if (!Service()) {
        // As the lock screen: start the service, which starts us again.
        std::u16string service = OwnFolder() + SERVICE_EXE;
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof info;
        info.lpFile = service.c_str();
        info.lpParameters = SERVICE_START_SHOW;
        info.nShow = SW_SHOWNORMAL;
        ShellExecuteEx(&info);
        return 0;
    }
    CreateDirectoryW(u"\\Temp", nullptr);
    g_record = CreateFileW(RECORD_PATH, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, 0);

    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StandInProc;
    wc.hInstance = instance;
    wc.lpszClassName = LOCK_WINDOW;
    RegisterClassW(&wc);
    g_window = CreateWindowExW(WS_EX_NODRAG | WS_EX_ABOVESTARTUP, LOCK_WINDOW, LOCK_WINDOW,
                               WS_SYSMENU | WS_TABSTOP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), 0, 0, instance, nullptr);
    if (!g_window) return 0;

    PostToService(WM_RequestBattery);
    PostToService(WM_ResendCounts, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    DWORD caller_id = 0;
    RegistryGetDWORD(HKEY_CURRENT_USER, SETTINGS_KEY, u"CallerID", &caller_id);
    if (caller_id) PostToService(WM_LockScreenReady);
    // As the lock screen does: a fresh service builds the appointment cache once.
    DWORD appointments = 0;
    RegistryGetDWORD(HKEY_CURRENT_USER, SETTINGS_KEY, u"ShowAppointment", &appointments);
    if (appointments) PostToService(PIM_ITEM_CHANGED_REMOTE);
    if (sw != LOCK_SWITCH_HIDE) ShowWindow(g_window, SW_SHOW);

    MSG msg;
    while (GetMessageW(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g_record != INVALID_HANDLE_VALUE) CloseHandle(g_record);
    return 0;
}
