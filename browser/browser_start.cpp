// The program's start and end: one instance beside the settings program, the log, the
// thumbnail worker, the window, the settings, the display and the skin; then the loop.
#include "browser/browser_globals.h"
#include "browser/browser_steps.h"
#include "browser/browser_log.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/status_bar.h"

#include "common/log.h"
#include "common/scale.h"
#include "common/system_error.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "process/modules.h"
#include "protocol/protocol.h"
#include "registry/registry.h"
#include "settings_schema.h"
#include "system/message_text.h"
#include "system/system.h"
#include "text/wstring.h"
#include "window/create_window.h"
#include "window/message.h"
#include "window/msgbox.h"
#include "window/window.h"

namespace {

// Runs the browser from its first checks to its exit code. BrowserMain opens the log, starts the
// thumbnail worker, lets InitBrowser build the window, settings, display and skin, then pumps
// messages until the quit message and stops the worker. State is shared through g_browser. The
// worker sleeps on a draw and a stop event; RequestThumbnailPass signals the first and
// StopThumbnailWorker the second.
constexpr DWORD WORKER_STOP_MS = 5000;

BYTE ReadByteValue(HKEY key, LPCWSTR name, BYTE fallback) {
    BYTE value = 0;
    DWORD size = 1;
    // Only one byte is offered, so a longer stored value fails the query and yields the fallback,
    // as a missing one does.
    return RegQueryValueExW(key, name, nullptr, nullptr, &value, &size) == ERROR_SUCCESS ? value
                                                                                         : fallback;
}

// The settings program stores the format without its terminator: a text of 20
// characters or more with none counts as missing.
void ReadTimeFormat(HKEY key, WCHAR* out) {
    // The query may fill 21 of the 22 characters, so the last stays zero and the text is
    // terminated even when the stored one is not. The caller's buffer must hold 21.
    WCHAR text[22] = {};
    DWORD size = sizeof text - sizeof(WCHAR);
    out[0] = 0;
    if (RegQueryValueExW(key, u"TimeFormat", nullptr, nullptr, (BYTE*)text, &size) != ERROR_SUCCESS)
        return;
    size_t chars = size / sizeof(WCHAR);
    size_t len = wcsnlen(text, chars);
    if (len >= 20 && len == chars) return;
    if (len > 20) return;
    StringCchCopyW(out, 21, text);
}

} // namespace

void UnquotePath(WCHAR* path) {
    size_t n = wcslen(path);
    if (n < 2 || path[0] != u'"' || path[n - 1] != u'"') return;
    // Shifts the text left in place, dropping both quotes: five characters become three. A lone
    // quote is left alone, and an empty pair becomes an empty path.
    for (size_t i = 0; i + 2 < n; i++)
        path[i] = path[i + 1];
    path[n - 2] = 0;
}

void TakeCommandLine(LPCWSTR command_line) {
    BrowserGlobals& g = g_browser;
    // One path; a longer one is never cut (it could name another folder): it counts as none.
    g.PathScratch[0] = 0;
    // The length is tested with the quotes still on, so they count towards the 259 characters that
    // fit.
    if (command_line && wcslen(command_line) < MAX_PATH)
        StringCchCopyW(g.PathScratch, MAX_PATH, command_line);
    UnquotePath(g.PathScratch);
}

void LoadBrowserSettings() {
    BrowserGlobals& g = g_browser;
    HKEY key = 0;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return;
    // A key just created holds no values, so the defaults stand. With an existing key, a missing
    // TimeFormat empties the one in g_browser.
    if (disposition != REG_CREATED_NEW_KEY) {
        g.DebugOn = ReadByteValue(key, u"DebugOn", g.DebugOn);
        g.DisplayMode = ReadByteValue(key, u"DisplayMode", g.DisplayMode);
        ReadTimeFormat(key, g.TimeFormat);
    }
    if (g.ZoomFactor < 2) g.ZoomFactor = 2;
    if (g.ZoomFactor > 5) g.ZoomFactor = 5;
    RegCloseKey(key);
}

WORD RegisterBrowserWindowClass(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = BrowserWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = BROWSER_WINDOW;
    return RegisterClassW(&wc);
}

int InitBrowser(HINSTANCE instance, int, LPCWSTR command_line) {
    BrowserGlobals& g = g_browser;
    g.Instance = instance;
    g.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    g.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Both start equal because the width and height were just measured in this orientation; the
    // first layout must not swap them.
    g.ScreenOrientation = g.LayoutOrientation = GetScreenAngle();
    InitCommonControls();
    RegisterBrowserWindowClass(instance);
    // BrowserWndProc already receives messages during this call, before the settings are read and
    // the display is opened. A failed class registration also shows up here, as a null window.
    g.BrowserWindow = CreateWindowW(BROWSER_WINDOW, BROWSER_WINDOW, WS_VISIBLE, 0, 0, g.ScreenWidth,
                                    g.ScreenHeight, 0, 0, instance, nullptr);
    if (!g.BrowserWindow) return 0;
    WriteLog(u"%s", BROWSER_BANNER);
    LoadBrowserSettings();
    g.GSensorInUse = HasGSensor();
    g.NavWheelInUse = HasNavWheel();

    // The mode is passed one higher than it is stored, in a local copy, so InitDisplay cannot
    // alter the setting through the pointer.
    BYTE mode = (BYTE)(g.DisplayMode + 1);
    int opened = InitDisplay(g.display, g.BrowserWindow, &mode);
    // Fetched at once, before another system call can replace it.
    DWORD error = GetLastError();
    // Every failure of the display is negative and success is 1: anything else fails too.
    if (opened <= 0) {
        ShowSystemError(error, BROWSER_WINDOW);
        return 0;
    }
    g.TextHeight = (BYTE)(15 << (BYTE)IsHighDpi);

    TakeCommandLine(command_line);
    ResetFolderParam();

    if (g.GSensorInUse) WriteLog(u"Init GSensor %d", StartGSensor());
    if (g.NavWheelInUse) WriteLog(u"Init SensorGesture %d", OpenNavWheel());
    LayoutThumbnailGrid();
    LoadGfx();
    LoadLangTexts();
    LayoutBrowserScreen();
    UpdateClockText();
    ReadHardwareIcons();
    UpdateOperatorText();
    // The timer's message is handled only when BrowserMain's loop runs, so start-up returns first.
    SetTimer(g.BrowserWindow, BrowserTimerStart, 0, nullptr);
    return 1;
}

int BrowserMain(HINSTANCE instance, LPCWSTR command_line, int show) {
    BrowserGlobals& g = g_browser;
    if (HWND running = FindWindowW(BROWSER_WINDOW, BROWSER_WINDOW)) {
        ShowWindow(running, SW_SHOW);
        SetForegroundWindow(running);
        return 0;
    }
    // Both window tests come before the log is opened, so a second start does not renew the log
    // the running browser writes.
    if (!FindWindowW(SETTINGS_WINDOW, SETTINGS_WINDOW)) return 0;
    FillBrowserHost();
    // Opened before the worker, so that its failure is written down.
    OpenBrowserLogFile(g_browser_log, BROWSER_LOG_NAME);

    // Zeroed so that the exit code is 0 when start-up fails and the loop never runs.
    MSG msg{};
    if (!StartThumbnailWorker()) {
        WriteLog(u"Error: StartThumbnailEvent");
    } else {
        g.AygshellModule = LoadLibraryW(u"aygshell.dll");
        if (g.AygshellModule)
            g.SndStopProc = reinterpret_cast<SndStopFunction>(
                reinterpret_cast<void*>(GetProcAddressW(g.AygshellModule, u"SndStop")));
        if (InitBrowser(instance, show, command_line)) {
            while (GetMessageW(&msg, 0, 0, 0)) {
                if (!TranslateAcceleratorW(msg.hwnd, 0, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
        }
    }
    if (g.AygshellModule) FreeLibrary(g.AygshellModule);
    g.AygshellModule = 0;
    // Cleared along with the module, since the address pointed into the library just released.
    g.SndStopProc = nullptr;
    StopThumbnailWorker();
    return (int)msg.wParam;
}

// ---- The thumbnail worker ----

namespace {

struct WorkerEvents {
    HANDLE draw, stop;
};
// Kept at file scope because the thread goes on reading it after StartThumbnailWorker has
// returned.
WorkerEvents g_worker_events;

void CloseWorkerEvents() {
    BrowserGlobals& g = g_browser;
    if (g.DrawThumbnailEvent) CloseHandle(g.DrawThumbnailEvent);
    if (g.StopThumbnailEvent) CloseHandle(g.StopThumbnailEvent);
    // Zeroed so that a second call closes nothing and a later request signals nothing.
    g.DrawThumbnailEvent = g.StopThumbnailEvent = 0;
}

} // namespace

DWORD WINAPI DrawThumbnailThread(LPVOID param) {
    const WorkerEvents* events = (const WorkerEvents*)param;
    // Stop comes first: when both events are signalled, the wait reports the lowest index.
    HANDLE both[2] = {events->stop, events->draw};
    for (;;) {
        // The draw event resets itself on waking: a request made during a pass runs one
        // more pass after it.
        DWORD woke = WaitForMultipleObjects(2, both, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 1) {
            if (woke == WAIT_FAILED) DebugLog(u"Error: DrawThumbnailEvent");
            return 0; // the stop event, or a wait that failed
        }
        // Catches a stop signalled just after the draw event woke the thread. The stop event
        // resets only by hand, so testing it does not use it up.
        if (WaitForSingleObject(events->stop, 0) == WAIT_OBJECT_0) return 0;
        DrawThumbnailPass();
    }
}

bool StartThumbnailWorker() {
    BrowserGlobals& g = g_browser;
    InitBrowserLocks();
    g.DrawThumbnailEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g.StopThumbnailEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // One of the two may exist, and CloseWorkerEvents closes whichever does.
    if (!g.DrawThumbnailEvent || !g.StopThumbnailEvent) {
        CloseWorkerEvents();
        return false;
    }
    g_worker_events = {g.DrawThumbnailEvent, g.StopThumbnailEvent};
    g.ThumbnailThread = CreateThread(nullptr, 0, DrawThumbnailThread, &g_worker_events, 0, nullptr);
    if (!g.ThumbnailThread) {
        CloseWorkerEvents();
        return false;
    }
    return true;
}

void RequestThumbnailPass() {
    // Cleared here, not by the worker: an abort made after this request still ends its pass.
    g_browser.ThumbnailAbort = 0;
    // Signalled after the flag is cleared, or the worker could begin the pass with an old abort
    // still set. Requests made before it wakes merge into one pass.
    if (g_browser.DrawThumbnailEvent) SetEvent(g_browser.DrawThumbnailEvent);
}

int StopThumbnailWorker() {
    BrowserGlobals& g = g_browser;
    g.ThumbnailAbort = 1;
    if (g.ThumbnailThread) {
        SetEvent(g.StopThumbnailEvent);
        // On a timeout the thread and event handles stay open, because the worker may still be
        // using the events.
        if (WaitForSingleObject(g.ThumbnailThread, WORKER_STOP_MS) != WAIT_OBJECT_0) {
            // Never killed mid-pass: the program's end ends it.
            WriteLog(u"Error: thumbnail worker");
            return 0;
        }
        CloseHandle(g.ThumbnailThread);
        g.ThumbnailThread = 0;
    }
    CloseWorkerEvents();
    return 1;
}
