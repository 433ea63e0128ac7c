#include "service_start.h"

#include "incoming_window.h"

#include "keep_in_front.h"
#include "lock_screen.h"
#include "lock_values.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "service_settings.h"
#include "service_wndproc.h"

static_assert(WM_APP == PROTOCOL_BASE, "the protocol lies above the phone's WM_APP");

StartAction DecideStart(ServiceSwitch sw, bool service_running) {
    switch (sw) {
    case SERVICE_SWITCH_SLIDE:
        return START_SLIDE;
    case SERVICE_SWITCH_RESET:
        return START_RESET;
    case SERVICE_SWITCH_UNLOCK:
        return START_UNLOCK;
    default:
        break;
    }
    if (!service_running) return START_RUN_SERVICE;
    if (sw == SERVICE_SWITCH_PASSWORD) return START_PASS_PASSWORD;
    if (sw == SERVICE_SWITCH_NOMSG) return START_CLOSE_QUIET;
    return START_CLOSE_WITH_BOX;
}

FirstLock DecideFirstLock(ServiceSwitch sw, DWORD tick, BYTE password_lock) {
    if (sw == SERVICE_SWITCH_SHOW) return FIRST_LOCK_NOW;
    if (tick < BOOT_WINDOW_MS && password_lock) return FIRST_LOCK_AFTER_BOOT;
    return FIRST_START_HIDDEN;
}

// ---- Small helpers ----

DWORD CurrentMinute() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft)) return 0;
    uint64_t units = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    return (DWORD)(units / 600000000ull);
}

BYTE FindVibrationLed() {
    NLED_COUNT_INFO info{};
    BYTE led = NO_VIBRATION_LED;
    if (NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &info)) led = (BYTE)(info.cLeds - 1);
    DebugLog(u"Get Vibrate LED %d", led);
    return led;
}

void Vibrate(DWORD ms) {
    BYTE led = g_service.VibrationLED;
    if (led == NO_VIBRATION_LED) return;
    DebugLog(u"Vibrate %d(%d)", ms, led);
    NLED_SETTINGS_INFO s{};
    s.LedNum = led;
    s.OffOnBlink = 1;
    NLedSetDevice(NLED_SETTINGS_INFO_ID, &s);
    Sleep(ms);
    s.OffOnBlink = 0;
    NLedSetDevice(NLED_SETTINGS_INFO_ID, &s);
}

bool ServiceFileExists(LPCWSTR path) {
    if (!path || !path[0]) return false;
    bool exists = GetFileAttributesW(path) != 0xFFFFFFFFu;
    DebugLog(u"%s (%d)", path, exists ? 1 : 0);
    return exists;
}

void ReadPowerStatus() {
    SYSTEM_POWER_STATUS_EX s{};
    if (!GetSystemPowerStatusEx(&s, TRUE)) return;
    // The raw line status (0, 1, 255), as the power broadcasts give it: the first
    // battery broadcast must not read as power being connected.
    g_service.OnExternalPower = s.ACLineStatus;
    g_service.BatteryPercent = s.BatteryLifePercent;
}

DWORD SystemMajorVersion() {
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    return GetVersionExW(&v) ? v.dwMajorVersion : 0;
}

bool QueryDisplayPowerEscape() {
    constexpr int QUERY_ESCAPE_SUPPORT = 8;
    constexpr DWORD SET_POWER_MANAGEMENT = 6147;
    HDC dc = GetDC(0);
    if (!dc) return false;
    DWORD escape = SET_POWER_MANAGEMENT;
    int answer = ExtEscape(dc, QUERY_ESCAPE_SUPPORT, sizeof escape, (LPCSTR)&escape, 0, nullptr);
    ReleaseDC(0, dc);
    return answer != 0;
}

void ShowFirstRunNotices() {
    MessageBoxW(0, FIRST_RUN_FREE_TEXT, SUITE_CAPTION,
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    MessageBoxW(0, FIRST_RUN_WARRANTY_TEXT, SUITE_CAPTION,
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

int DisableSystemDeviceLock() {
    if (!FindWindowW(u"MSSTARTMENU", nullptr)) return 0;
    DWORD lock = 1;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Keybd",
                                   u"DeviceLockWhenSuspend", &lock)) &&
        lock == 0)
        return 0;
    RegistrySetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", u"DeviceLockWhenSuspend", 0);
    DWORD auto_lock = 0;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\BackLight",
                                   u"AutoDeviceLockEnable", &auto_lock)))
        RegistrySetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\BackLight", u"AutoDeviceLockEnable", 0);
    MessageBoxW(0, DEVICE_LOCK_TEXT, SUITE_CAPTION, MB_ICONINFORMATION | MB_SETFOREGROUND);
    return 1;
}

// ---- Start-up ----

WORD RegisterServiceWindowClass(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ServiceWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = SERVICE_WINDOW;
    return RegisterClassW(&wc);
}

int InitService(HINSTANCE instance, int) {
    ServiceGlobals& g = g_service;
    if (DisableSystemDeviceLock()) return 0;
    ReadPowerStatus();
    WriteServiceLog(u"%s", SERVICE_VERSION_TEXT);
    g.VibrationLED = FindVibrationLed();
    LoadServiceSettings();
    if (!ServiceFileExists(g.VeyraPath)) return 0;

    g.Instance = instance;
    HWND hwnd = CreateWindowExW(0, SERVICE_WINDOW, SERVICE_WINDOW, WS_BORDER, -1, -1, 0, 0, 0, 0,
                                instance, nullptr);
    if (!hwnd) return 0;
    ShowWindow(hwnd, SW_HIDE);

    DWORD v = 0;
    if (SUCCEEDED(
            RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", &v)))
        g.BluetoothOn = (BYTE)(v & 1);
    if (SUCCEEDED(
            RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Connections", u"Count", &v)))
        g.ConnectionCount = v;

    WCHAR oem[MAX_PATH] = {};
    if (SystemParametersInfoW(SPI_GETOEMINFO, MAX_PATH, oem, 0)) {
        oem[MAX_PATH - 1] = 0;
        WriteServiceLog(u"%s", oem);
    }

    LoadRadioFunctions();
    ReadPhoneTitle();

    ClearUserNotifications(SLEEP_TIMER_EVENT);
    g.SleepTimerEvents[0] = CreateEventW(nullptr, TRUE, FALSE, SLEEP_TIMER_EVENT);
    g.SleepTimerEvents[1] = CreateEventW(nullptr, TRUE, FALSE, SLEEP_TIMER_STOP_EVENT);
    StartTimerEventListener(g.SleepTimerEvents, &g.SleepTimerListener);
    AddTimer(SLEEP_TIMER_EVENT);

    g.TaskBarWindow = FindWindowW(u"HHTaskBar", nullptr);
    if (!g.TaskBarWindow) g.TaskBarWindow = FindWindowW(u"Tray", nullptr);
    return 1;
}

// A second start, or a start that only passes a switch on.
static int PassOn(StartAction action, HWND running) {
    switch (action) {
    case START_SLIDE:
        ResolveProgramPaths();
        WakeLockScreen(true, false);
        return 0;
    case START_RESET:
        ResetUnreadCounts();
        return 0;
    case START_UNLOCK:
        PostToLockScreen(WM_Unlocked, 0);
        return 0;
    case START_PASS_PASSWORD:
        PostToLockScreen(WM_LOCK_PASSWORD, 0);
        return 0;
    case START_CLOSE_QUIET:
    case START_CLOSE_WITH_BOX:
        FindLockScreen();
        if (g_service.LockScreenWindow) PostMessageW(g_service.LockScreenWindow, WM_CLOSE, 0, 0);
        PostMessageW(running, WM_CLOSE, action == START_CLOSE_WITH_BOX ? 1 : 0, 0);
        return 0;
    case START_RUN_SERVICE:
        break;
    }
    return 0;
}

static void FirstLockDecision(ServiceSwitch sw, DWORD tick) {
    ServiceGlobals& g = g_service;
    switch (DecideFirstLock(sw, tick, g.PasswordLock)) {
    case FIRST_LOCK_NOW:
        WakeLockScreen(false, false);
        PostMessageW(g.ServiceWindow, WM_Locked, 0, 0);
        break;
    case FIRST_LOCK_AFTER_BOOT:
        SetTimer(g.ServiceWindow, TIMER_BOOT_LOCK, g.DelayBootUpMS, nullptr);
        break;
    case FIRST_START_HIDDEN:
        StartUnattendedMode();
        WakeLockScreen(false, true);
        break;
    }
}

static void StartUpTimers(bool just_booted) {
    ServiceGlobals& g = g_service;
    if (just_booted) {
        DWORD start_menu = FindWindowW(u"MSSTARTMENU", nullptr) ? 0 : g.DelayBootUpMS - 1000;
        SetTimer(g.ServiceWindow, TIMER_START_MENU, start_menu, nullptr);
        SetTimer(g.ServiceWindow, TIMER_BOOT_SERVICES, g.DelayBootUpMS, nullptr);
    } else {
        SetTimer(g.ServiceWindow, TIMER_BOOT_SERVICES, 0, nullptr);
    }
}

static void RunMessageLoop() {
    MSG msg;
    for (;;) {
        BOOL r = GetMessageW(&msg, 0, 0, 0);
        if (r == 0) break;
        if (r < 0) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The service's single instance: a named mutex, held until the process ends. The window
// alone cannot tell: a service that is still starting has none yet.
static const WCHAR SERVICE_MUTEX[] = u"Corvel2.ServiceInstance";
static HANDLE s_service_mutex = 0;

// Whether another service holds the name (a failed create counts as none, as for veyra).
static bool TakeServiceMutex() {
    SetLastError(ERROR_SUCCESS);
    s_service_mutex = CreateMutexW(nullptr, FALSE, SERVICE_MUTEX);
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

int ServiceMain(HINSTANCE instance, LPCWSTR command_line, int show) {
    ServiceGlobals& g = g_service;
    ResetServiceGlobals(g);
    ServiceSwitch sw = ParseServiceSwitch(command_line);
    bool passes_on =
        sw == SERVICE_SWITCH_SLIDE || sw == SERVICE_SWITCH_RESET || sw == SERVICE_SWITCH_UNLOCK;
    // Only a start that may become the service takes the name: a pass-on start holding it
    // for a moment would turn a real start into a second one.
    bool service_running = !passes_on && TakeServiceMutex();
    HWND running = passes_on ? 0 : FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    StartAction action = DecideStart(sw, service_running || running != 0);
    if (action != START_RUN_SERVICE) return PassOn(action, running);

    // This process becomes the service.
    HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    OpenServiceLog(g_service_log, u"Corvel2.log");
    if (!RegisterServiceWindowClass(instance) || !InitService(instance, show)) {
        if (SUCCEEDED(com)) CoUninitialize();
        CloseServiceLog(g_service_log);
        return 0;
    }
    DWORD tick = GetTickCount();
    bool just_booted = tick < BOOT_WINDOW_MS;
    WriteServiceLog(u"Boot Tick %d", tick);
    FirstLockDecision(sw, tick);
    StartUpTimers(just_booted);

    ReadAllCounters();
    g.PhoneSkinned = IsPhoneSkinEnabled() == 1;
    if (g.CallerID) {
        g.IncomingWindow = FindIncomingWindowByText();
        if (!g.IncomingWindow) g.IncomingWindow = FindIncomingWindowTitle();
        if (g.PhoneSkinned)
            FindSkinWindow();
        else
            g.SkinSearchDone = 1;
        DebugLog(u"Incoming Wnd %0X", g.IncomingWindow.get());
    }
    RestoreLockValueBackups();
    RestoreReminderBackup();
    UnhideTaskBarLeftOffScreen();
    SubclassNotifyBubble();
    SystemIdleTimerReset();

    RunMessageLoop();

    EndSleepTimer();
    FreeRadioFunctions();
    RestoreSkinnedIncomingWindow();
    RestoreNotifyBubble();
    RestoreManila();
    RestoreDesktop();
    RestoreStartMenu();
    if (SUCCEEDED(com)) CoUninitialize();
    CloseServiceLog(g_service_log);
    return 0;
}
