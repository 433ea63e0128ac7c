// The program's start: one instance, the log, the window, the settings, the display, the
// theme check and the pages; then the theme workers and the message loop.
#include "backgrounds.h"
#include "layout.h"
#include "settings_globals.h"
#include "settings_shell.h"
#include "settings_ids.h"
#include "status_bar.h"
#include "page_operations.h"
#include "value_labels.h"

#include "device_queries.h"
#include "settings_log.h"
#include "store_load.h"

#include "common/log.h"
#include "common/scale.h"
#include "common/system_error.h"
#include "gdi/gdi.h"
#include "kernel/handle.h"
#include "kernel/sync.h"
#include "system/message_text.h"
#include "system/system.h"
#include "text/wcase.h"
#include "text/wstring.h"
#include "text/wprintf.h"
#include "window/cursor.h"
#include "window/message.h"
#include "window/msgbox.h"
#include "window/window.h"

namespace {

constexpr LPCWSTR BANNER_TEXT = u"Veyra v2.30 by Kestrin";
constexpr LPCWSTR BOX_CAPTION = u"Veyra";

// Compares the first n characters without regard to case, so "-GDI" matches "-gdi" and whatever
// follows is ignored. A null line matches nothing.
bool StartsWith(LPCWSTR line, LPCWSTR text, size_t n) {
    return line && _wcsnicmp(line, text, n) == 0;
}

// The box holds the program until it is dismissed; then the lock window and the service window are
// asked to close if they are found. The messages are posted, so this does not wait for either to
// finish.
void ReportMissingImage(SettingsGlobals& g, LPCWSTR missing) {
    PageUiState& ui = g.ui;
    _snwprintf(ui.ScratchPath, MAX_PATH, u"File (%s) is missed, please reinstall %s.", missing,
               BOX_CAPTION);
    MessageBoxW(g_store.SettingsWindow, ui.ScratchPath, BOX_CAPTION, MB_ICONEXCLAMATION);
    if (HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW)) PostMessageW(lock, WM_CLOSE, 1, 0);
    if (HWND service = FindWindowW(SERVICE_WINDOW, nullptr)) PostMessageW(service, WM_CLOSE, 1, 0);
}

// One theme job's events and thread; false when the worker could not be started.
bool StartWorker(HANDLE* start, HANDLE* quit, int (*start_thread)()) {
    // The events are created before the thread starts, so the worker finds them ready.
    CreateThemeEventPair(start, quit);
    return start_thread() >= 0;
}

// The handle is zeroed after closing, so a second call, or one for an event that was never
// created, does nothing.
void CloseEvent(HANDLE& event) {
    if (event) CloseHandle(event);
    event = 0;
}

// The jobs end before their events are closed, because a thread must not be left waiting on a
// closed handle. This also serves a half-finished start: if the save worker fails, the load events
// were never created and are skipped.
void StopWorkers(ThemeJob& job) {
    EndThemeJobs();
    CloseEvent(job.SaveStartEvent);
    CloseEvent(job.SaveQuitEvent);
    CloseEvent(job.LoadStartEvent);
    CloseEvent(job.LoadQuitEvent);
}

} // namespace

BYTE ParseDisplayOverride(LPCWSTR command_line) {
    BYTE mode = 0;
    if (StartsWith(command_line, u"-ddraw", 6)) mode = 1;
    if (StartsWith(command_line, u"-gdi", 4)) mode = 2;
    return mode;
}

ATOM RegisterSettingsWindowClass(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SettingsWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = SETTINGS_WINDOW;
    return RegisterClassW(&wc);
}

// Returns 1 when the window, display and pages are ready, and 0 to make the caller end the
// program. The display needs the window, and its mode needs the loaded settings, so the steps
// cannot be swapped freely.
int InitInstance(HINSTANCE instance, int) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    ui.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    ui.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    ui.DeviceOrientation = ui.ScreenOrientation = ui.LayoutOrientation = GetScreenAngle();
    ui.AppInstance = instance;
    RegisterSettingsWindowClass(instance);
    HWND window = CreateWindowExW(0, SETTINGS_WINDOW, SETTINGS_WINDOW, WS_VISIBLE, 0, 0,
                                  ui.ScreenWidth, ui.ScreenHeight, 0, 0, instance, nullptr);
    if (!window) return 0;
    g_store.SettingsWindow = window;

    g_values.VibrationLED = FindVibrationLed();
    LoadStoredSettings();
    // Applied after loading, which would otherwise overwrite it; 0 keeps the stored mode.
    if (ui.DisplayModeOverride) g_values.DisplayMode = ui.DisplayModeOverride;
    WriteLog(u"%s", BANNER_TEXT);

    // The display counts its modes one higher than the settings do: "-gdi" sets DisplayMode to 2,
    // so 3 is passed. The variable goes in by address and is read again afterwards for the log and
    // the rotation.
    BYTE mode = (BYTE)(g_values.DisplayMode + 1);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    int opened = InitDisplay(g.display, window, &mode);
    // Taken at once, since the log call below could replace the thread's last error.
    DWORD display_error = GetLastError();
    WriteLog(u"WM%d.%d A=%d D=%d", (int)version.dwMajorVersion, (int)version.dwMinorVersion,
             ui.ScreenOrientation, mode);
    // Every failure of the display is negative, and a success is 1: anything else fails too.
    if (opened <= 0) {
        ShowSystemError(display_error, BOX_CAPTION);
        return 0;
    }

    GetExeDirectory();
    WCHAR missing[MAX_PATH] = {};
    if (!CheckThemeImages(missing, MAX_PATH)) {
        ReportMissingImage(g, missing);
        return 0;
    }
    SetCursor(LoadCursorW(0, IDC_WAIT));
    if (mode == DisplayModeGdi) SetDisplayRotation(g.display, 0);
    ui.HalfScreenHeight = ui.ScreenHeight >> 1;
    WriteLog(u"sysWidth=%d sysHeight=%d", ui.ScreenWidth, ui.ScreenHeight);

    LoadPageGraphics();
    // The texts must come before the table, because AfterRow copies the sleep timer title from
    // them into its row.
    LoadUiTexts();
    BuildSettingsTable();
    UpdateTimeSamples();
    // The layout first: the menu's fit test needs the bottom bar's place.
    ComputeSettingsLayout();
    BuildMenuBackground(); // its result is only looked at after a rotation
    ui.PageState = State_Menu;
    UpdateSettingsStatusIcons();
    UpdateSettingsOperator();
    SetCursor(LoadCursorW(0, IDC_ARROW));
    // A timer message is delivered only once the message loop runs, so the fade-in starts after
    // SettingsMain has started the workers.
    SetTimer(window, SettingsTimerStarting, 0, nullptr);
    return 1;
}

int SettingsMain(HINSTANCE instance, LPCWSTR command_line, int show) {
    // A second start brings the running window to the front and ends, leaving the first one in
    // charge.
    if (HWND running = FindWindowW(SETTINGS_WINDOW, SETTINGS_WINDOW)) {
        ShowWindow(running, SW_SHOW);
        SetForegroundWindow(running);
        return 0;
    }
    SettingsGlobals& g = g_settings;
    FillCommonHost(g);
    InstallStoreUi();
    g.ui.DisplayModeOverride = ParseDisplayOverride(command_line);
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    // A theme swap cut short by a crash is put right before the theme is checked.
    GetExeDirectory();
    RecoverThemeSwap(g_store.ProgramFolder);
    // Nothing needs stopping on this way out, as the workers and their events do not exist yet.
    if (!InitInstance(instance, show)) return 0;

    ThemeJob& job = g_theme_job;
    MSG msg{};
    // If either worker fails to start, the loop is skipped and msg is still zero, so the program
    // returns 0; otherwise it returns the code carried by WM_QUIT.
    if (StartWorker(&job.SaveStartEvent, &job.SaveQuitEvent, StartSaveThemeEvent) &&
        StartWorker(&job.LoadStartEvent, &job.LoadQuitEvent, StartLoadThemeEvent)) {
        while (GetMessageW(&msg, 0, 0, 0)) {
            if (!TranslateAcceleratorW(msg.hwnd, 0, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    StopWorkers(job);
    return (int)msg.wParam;
}
