// Start-up of a lock screen that is allowed to run, in its fixed order.
#include "common/log.h"
#include "common/scale.h"
#include "common/system_error.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_screen_draw.h"
#include "lock_service.h"
#include "lock_settings.h"
#include "lock_start.h"
#include "lock_timers.h"
#include "lock_wndproc.h"
#include "protocol/protocol.h"
#include "system/message_text.h"
#include "system/system.h"
#include "text/wprintf.h"
#include "time/time.h"
#include "window/message.h"
#include "window/msgbox.h"
#include "window/window.h"

#include "theme_swap.h"

namespace {

// Brings up the lock window and fills LockGlobals behind it: screen size and settings first, then
// the window, the theme check, the display and the graphics, and last the requests to the service
// and the timer. Later steps read what earlier ones stored in g, so the order matters.
// InitLockScreen returns 1 once the screen is ready and 0 after a fatal failure, having asked the
// service to close; once the window exists, that path goes through FailAfterWindow.
constexpr DWORD LOCK_EX_STYLE = WS_EX_NODRAG | WS_EX_ABOVESTARTUP;
constexpr DWORD LOCK_STYLE = WS_DISABLED | WS_SYSMENU | WS_TABSTOP;
constexpr LPCWSTR VERSION_TEXT = u"veyra v2.30";

// A fatal start-up failure after the window exists: the service ends too (else it would
// start veyra again and again), and the window's teardown runs.
void FailAfterWindow(LockGlobals& g) {
    PostToService(WM_CLOSE, 0, 0);
    if (g.LockWindow) CloseLockScreen(g, WM_CLOSE, 0);
}

void LogThemeRecovery(LPCWSTR text) {
    WriteLog(u"%s", text);
}

void LogStart(LockGlobals& g, OSVERSIONINFOW& version) {
    WriteLog(u"%s 0x%0X", VERSION_TEXT, GetTickCount());
    // Zeroed first, so a failed query leaves an empty string to log instead of stack contents.
    WCHAR oem[256] = {};
    SystemParametersInfoW(SPI_GETOEMINFO, 256, oem, 0);
    if (g.settings.DebugOn) WriteLogLine(g.log, oem);
    version = OSVERSIONINFOW{};
    // GetVersionExW reads this size to recognise the structure and fails if it is not set
    // beforehand.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    WriteLog(u"sysWidth=%d sysHeight=%d sx(100:%d) sy(100:%d)", g.ScreenWidth, g.ScreenHeight,
             ScaleForDpi(100), ScaleForDpi(100));
}

} // namespace

int InitLockScreen(LockGlobals& g, HINSTANCE instance, int) {
    LockModes& m = g.modes;
    g.ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    g.ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    g.DeviceOrientation = g.DrawOrientation = GetScreenAngle();
    g.InstanceHandle = instance;
    RegisterLockWindowClass(instance);
    // A theme load cut short by a crash is finished or undone before the theme is read.
    g_theme_swap_log = LogThemeRecovery;
    RecoverThemeSwap(g.InstallDir);
    LoadSettings(g);
    ChooseTextRenderer(g);
    // The style has no WS_VISIBLE, so nothing shows until ShowWindow, after the display has
    // opened.
    HWND window = CreateWindowExW(LOCK_EX_STYLE, LOCK_WINDOW, LOCK_WINDOW, LOCK_STYLE, 0, 0,
                                  g.ScreenWidth, g.ScreenHeight, 0, 0, instance, nullptr);
    // There is no window to tear down yet, so telling the service is enough.
    if (!window) {
        PostToService(WM_CLOSE, 0, 0);
        return 0;
    }
    g.LockWindow = window;
    // Lifts the WS_DISABLED of LOCK_STYLE; a disabled window gets no pen or key input.
    EnableWindow(window, TRUE);

    WCHAR missing[MAX_PATH] = {};
    if (!CheckThemeFiles(g, missing, MAX_PATH)) {
        WCHAR text[MAX_PATH + 64];
        _snwprintf(text, MAX_PATH + 64, u"File (%s) is missed, please reinstall %s.", missing,
                   LOCK_WINDOW);
        MessageBoxW(window, text, LOCK_WINDOW, MB_ICONEXCLAMATION);
        FailAfterWindow(g);
        return 0;
    }
    UpdateWallpaper(g);

    OSVERSIONINFOW version{};
    LogStart(g, version);
    // A DisplayMode of 0 asks for mode 1. The variable goes in by address, and the log line and
    // the GDI test below use what it holds after the call.
    BYTE mode = (BYTE)(g.settings.DisplayMode + 1);
    int opened = InitDisplay(g.display, window, &mode);
    DWORD display_error = GetLastError(); // before logging touches it
    WriteLog(u"WM%d.%d %d A=%d D=%d", (int)version.dwMajorVersion, (int)version.dwMinorVersion,
             (int)version.dwBuildNumber, g.DrawOrientation, mode);
    if (opened < 0) {
        ShowSystemError(display_error, LOCK_WINDOW);
        FailAfterWindow(g);
        return 0;
    }
    if (mode == DisplayModeGdi) SetDisplayRotation(g.display, 0);
    BindSliderLabels(g);
    SuspendDisplay(g.display);
    if (!m.StartHidden) ShowWindow(window, SW_SHOW);

    // Sets sizes taken from the pictures, such as KnobWidth and NoticeFrameWidth, and loads the
    // clock, so it comes before UpdateClock and LayoutScreen.
    LoadGraphics(g);
    LoadLangStrings(g);
    UpdateClock(g, true); // start-up asks for the appointments itself, below
    LayoutScreen(g);
    if (g.settings.ShowAlarm) UpdateNextAlarm(g);
    UpdateStatusIcons(g);
    UpdateOperatorName(g);
    PostToService(WM_RequestBattery, 0, 0);
    ResetBadgeFades(g);
    m.LockScreenShown = 1;
    RequestServiceCounts(g);
    LayoutTopBar(g);
    LoadWallpaper(g);

    // Stays false when CallerID is off. With a call already coming in, the start timer, the lock
    // sound and LockedFlag are all skipped.
    bool caller_waits = false;
    if (g.settings.CallerID) {
        PostToService(WM_LockScreenReady, 0, 0);
        caller_waits = IsIncomingCall();
    }
    if (!caller_waits) {
        if (g.settings.ShowAppointment) PostToService(PIM_ITEM_CHANGED_REMOTE, 0, 0);
        WriteLog(u"Start & Hide=%d", m.StartHidden);
        if (!m.StartHidden) {
            StartLockTimer(g, WM_Starting, 0);
            PostMessageW(window, WM_PlayLockSound, 0, 0);
            m.LockedFlag = 1;
        }
    }
    // Reached only on success; the failure returns above leave the flag as it was.
    m.StartupPending = 0;
    g.ShellTaskBar = FindWindowW(u"HHTaskBar", nullptr);
    return 1;
}
