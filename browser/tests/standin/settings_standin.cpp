// A stand-in for the settings program in tests of the browser: a program installed as
// VeyraSettings.exe whose window "VeyraSettings" records every message it gets (one line
// each in \Temp\settings-standin.log: tick, name or number, wParam, lParam), watches the
// result values as the settings program does, asks the browser for a request as the
// settings rows do (STANDIN_BROWSE_REQUEST), and closes the browser when it ends.
#include "entry/entry.h"
#include "file/files.h"
#include "file/folders.h"
#include "kernel/kernel.h"
#include "process/modules.h"
#include "process/process.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "settings_schema.h"
#include "standin_messages.h"
#include "system/system.h"
#include "text/utf.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"
#include "window/message.h"
#include "window/window.h"

#include <cstdio>
#include <string>

namespace {

// Plays the receiving side of the browser: WinMain opens the log, creates the window, sets the
// watches and pumps messages until the window is destroyed. StandInProc logs a message first and
// acts on it second, so the log keeps the order of arrival. A browse request goes through
// StartBrowser, which either posts to a running browser or starts one with the path from
// RequestPath. The log handle in g_record is shared by the recording functions and stays open
// until the message loop ends.
constexpr const WCHAR RECORD_PATH[] = u"\\Temp\\settings-standin.log";

// The settings window's own watch messages (the service's numbers mean else there).
struct Watch {
    LPCWSTR value;
    UINT msg;
    const char* name;
};
// The table's index is shared with g_watch_handles, and the registering loop in WinMain counts to
// 5: a new entry needs both raised.
const Watch kWatches[] = {
    {u"Wallpaper", PROTOCOL_BASE + 0x2A, "WatchWallpaper"},
    {u"WallpaperL", PROTOCOL_BASE + 0x2B, "WatchWallpaperL"},
    {u"LockSound", PROTOCOL_BASE + 0x28, "WatchLockSound"},
    {u"UnlockSound", PROTOCOL_BASE + 0x29, "WatchUnlockSound"},
    {u"UnlockRunEXE", PROTOCOL_BASE + 0x2D, "WatchUnlockRunEXE"},
};

HANDLE g_record = INVALID_HANDLE_VALUE;
HREGNOTIFY g_watch_handles[5] = {};

// The watch table is searched before the protocol's names, which would give the same numbers
// another meaning. The result may be null; Record then writes the number.
const char* MessageName(UINT msg) {
    for (const Watch& w : kWatches)
        if (w.msg == msg) return w.name;
    switch (msg) {
    case WM_BrowseMode:
        return "WM_BrowseMode";
    case WM_ExceptionChosen:
        return "WM_ExceptionChosen";
    case WM_SETFOCUS:
        return "WM_SETFOCUS";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    case WM_CLOSE:
        return "WM_CLOSE";
    case STANDIN_BROWSE_REQUEST:
        return "STANDIN_BROWSE_REQUEST";
    }
    return ProtocolMessageName(msg);
}

void RecordLine(const std::string& text) {
    if (g_record == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    // Moves to the end each time: the file is opened without being emptied, so lines of an earlier
    // run stay in front.
    SetFilePointer(g_record, 0, nullptr, FILE_END);
    WriteFile(g_record, text.data(), (DWORD)text.size(), &written, nullptr);
}

void Record(UINT msg, WPARAM wparam, LPARAM lparam) {
    char name[48];
    if (const char* p = MessageName(msg))
        snprintf(name, sizeof name, "%s", p);
    else
        snprintf(name, sizeof name, "0x%04x", msg);
    // Large enough for the longest line: 10 digits of tick, a 47-character name and two
    // 18-character numbers, with spaces and newline, make 97.
    char line[160];
    snprintf(line, sizeof line, "%lu %s 0x%llx 0x%llx\n", (unsigned long)GetTickCount(), name,
             (unsigned long long)wparam, (unsigned long long)lparam);
    RecordLine(line);
}

// A value the browser wrote for us, recorded as "VALUE name text".
void RecordValue(LPCWSTR name) {
    WCHAR text[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, text, MAX_PATH);
    RecordLine("VALUE " + Utf16ToUtf8(name) + " " + Utf16ToUtf8(text) + "\n");
}

std::u16string InstallFolder() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(0, path, MAX_PATH);
    std::u16string p(path);
    // \Program Files\Veyra\VeyraSettings.exe becomes \Program Files\Veyra, without a backslash at
    // the end; the callers add it.
    size_t cut = p.rfind(u'\\');
    return cut == std::u16string::npos ? std::u16string() : p.substr(0, cut);
}

std::u16string StoredValue(LPCWSTR name) {
    WCHAR text[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, text, MAX_PATH);
    return text;
}

// The path the settings rows hand a new browser for a request.
std::u16string RequestPath(WPARAM request) {
    std::u16string install = InstallFolder();
    WCHAR programs[MAX_PATH] = {};
    SHGetSpecialFolderPath(0, programs, 0x26, FALSE);
    // Wallpapers hand over the stored picture or the default; sounds hand over a pattern whatever
    // is stored. The two program lists differ by one letter, *.exe and *.exec, and that letter is
    // how the browser tells them apart. An unknown request gives an empty path.
    switch (request) {
    case RequestWallpaper: {
        std::u16string p = StoredValue(u"Wallpaper");
        return p.empty() ? install + u"\\gfx\\wallpaper.jpg" : p;
    }
    case RequestWallpaperL: {
        std::u16string p = StoredValue(u"WallpaperL");
        return p.empty() ? install + u"\\gfx\\wallpaperL.jpg" : p;
    }
    case RequestLockSound:
    case RequestUnlockSound:
        return install + u"\\*.wav";
    case RequestTheme:
        return install + u"\\*.veyra";
    case RequestUnlockRunExe:
        return std::u16string(programs) + u"\\*.exe";
    case RequestExceptionExe:
        return std::u16string(programs) + u"\\*.exec";
    }
    return u"";
}

void StartBrowser(WPARAM request) {
    // A running browser gets just the request number and builds the path itself; a second process
    // is not started.
    if (HWND browser = FindWindowW(BROWSER_WINDOW, BROWSER_WINDOW)) {
        PostMessageW(browser, WM_BrowseMode, request, 0);
        return;
    }
    std::u16string file = InstallFolder() + u"\\veyrac.exe";
    std::u16string path = RequestPath(request);
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // Asks for the process handle, which is closed at once: that does not end the browser.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = file.c_str();
    info.lpParameters = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&info);
    if (info.hProcess) CloseHandle(info.hProcess);
}

bool IsRecorded(UINT msg) {
    return msg != WM_PAINT && msg != WM_ERASEBKGND && msg != WM_NCACTIVATE && msg != WM_TIMER;
}

LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (IsRecorded(msg)) Record(msg, wparam, lparam);
    switch (msg) {
    case STANDIN_BROWSE_REQUEST:
        StartBrowser(wparam);
        return 0;
    case WM_ExceptionChosen:
        RecordValue(u"TempExceptionEXE");
        // Emptied after it was recorded; the other order would log an empty text.
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", u"");
        return 0;
    // Here the message means that a theme was chosen; in the browser's window the same number
    // carries a request.
    case WM_BrowseMode:
        RecordValue(u"LoadTheme");
        return 0;
    case WM_CLOSE:
        // Posted, so closing does not wait for the browser, which may outlive this window.
        if (HWND browser = FindWindowW(BROWSER_WINDOW, BROWSER_WINDOW))
            PostMessageW(browser, WM_CLOSE, 0, 0);
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    if (HWND running = FindWindowW(SETTINGS_WINDOW, SETTINGS_WINDOW)) {
        SetForegroundWindow(running);
        return 0;
    }
    CreateDirectoryW(u"\\Temp", nullptr);
    // Opened before the window exists, so creation messages are logged too. Sharing for reading
    // lets a test follow the log while the program runs.
    g_record = CreateFileW(RECORD_PATH, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, 0);
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StandInProc;
    wc.hInstance = instance;
    wc.lpszClassName = SETTINGS_WINDOW;
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, SETTINGS_WINDOW, SETTINGS_WINDOW, WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0,
                                  0, instance, nullptr);
    if (!window) return 0;
    for (int i = 0; i < 5; i++)
        RegistryNotifyWindow(HKEY_CURRENT_USER, SETTINGS_KEY, kWatches[i].value, window,
                             kWatches[i].msg, 0, nullptr, &g_watch_handles[i]);
    ShowWindow(window, SW_SHOW);
    MSG msg;
    // 0 is WM_QUIT and -1 an error; both end the loop.
    while (GetMessageW(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    for (HREGNOTIFY h : g_watch_handles)
        if (h) RegistryCloseNotification(h);
    if (g_record != INVALID_HANDLE_VALUE) CloseHandle(g_record);
    return 0;
}
