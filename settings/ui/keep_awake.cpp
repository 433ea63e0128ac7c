// Keep-awake during theme jobs, the task bar, the start-up slide and the keypad's key
// time.
#include "keep_awake.h"

#include "page_drawing.h"
#include "settings_globals.h"
#include "settings_ids.h"
#include "status_bar.h"
#include "page_operations.h"

#include "common/draw.h"
#include "common/log.h"
#include "common/scale.h"
#include "power/power.h"
#include "registry/state.h"
#include "shell/shell.h"
#include "system/system.h"
#include "time/time.h"
#include "window/keyboard.h"
#include "window/message.h"
#include "window/window.h"

#include <cstdint>

namespace {

// Derives a period from the phone's own timeouts and runs a timer on the settings window with it,
// so that the phone can be touched before it would sleep. It also moves the task bar off the
// screen and back, slides the page in on the first showing, and notes when a keypad key went down.
// The task bar's handle doubles as the flag that it is hidden, so repeated hide or unhide calls do
// nothing.
constexpr DWORD NEVER_TIMEOUT = 999; // a timeout of 0 (never) counts as this many seconds
constexpr UINT KEEP_AWAKE_KEY = 0xFC;
// A repeating timer faster than this would spin the interface thread.
constexpr uint64_t MIN_KEEP_AWAKE_MS = 500;
constexpr uint64_t MAX_KEEP_AWAKE_MS = 0x7FFFFFFF;

} // namespace

// Takes the shortest timeout that can be read and fires one second before it. Timeouts of 60, 0,
// 30 and 120 seconds give 30, so 29000 ms; if none can be read, 999 stands and gives 998000 ms.
DWORD KeepAwakePeriod() {
    struct Timeout {
        HKEY root;
        LPCWSTR key, name;
    };
    static const Timeout kTimeouts[] = {
        {HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Power\\Timeouts",
         u"BattSuspendTimeout"},
        {HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Power\\Timeouts",
         u"ACSuspendTimeout"},
        {HKEY_CURRENT_USER, u"ControlPanel\\BackLight", u"BatteryTimeout"},
        {HKEY_CURRENT_USER, u"ControlPanel\\BackLight", u"ACTimeout"},
    };
    DWORD shortest = NEVER_TIMEOUT;
    for (const Timeout& t : kTimeouts) {
        DWORD seconds = 0;
        if (FAILED(RegistryGetDWORD(t.root, t.key, t.name, &seconds))) continue;
        if (seconds == 0) seconds = NEVER_TIMEOUT;
        if (seconds < shortest) shortest = seconds;
    }
    // A 0 was replaced above, so shortest is at least 1 and the subtraction cannot wrap. A timeout
    // of 1 gives 0 here and is raised to 500.
    uint64_t period = ((uint64_t)shortest - 1) * 1000;
    if (period < MIN_KEEP_AWAKE_MS) period = MIN_KEEP_AWAKE_MS;
    if (period > MAX_KEEP_AWAKE_MS) period = MAX_KEEP_AWAKE_MS;
    return (DWORD)period;
}

void StartKeepAwakeTimer() {
    DWORD period = KeepAwakePeriod();
    if (DebugLog()) WriteLog(u"SuspendTimout %d", (int)period);
    SystemIdleTimerReset();
    // SetTimer with the same window and id replaces a running timer, so a second start adds none.
    // A timeout changed later counts only from the next start.
    SetTimer(g_store.SettingsWindow, SettingsTimerKeepAwake, period, nullptr);
}

void StopKeepAwakeTimer() {
    KillTimer(g_store.SettingsWindow, SettingsTimerKeepAwake);
}

void KeepAwakeTouch() {
    keybd_event(KEEP_AWAKE_KEY, 0, KEYEVENTF_KEYUP, 0);
    SystemIdleTimerReset();
}

void HideTaskBar() {
    PageUiState& ui = g_settings.ui;
    if (ui.HiddenTaskBar) return;
    if (DebugLog()) WriteLog(u"Hide TaskBar");
    ui.HiddenTaskBar = FindWindowW(u"HHTaskBar", nullptr);
    if (!ui.HiddenTaskBar) return;
    RECT rect{};
    GetWindowRect(ui.HiddenTaskBar, &rect);
    if (rect.top != 0) {
        // Someone else moved it: it is not ours to bring back.
        ui.HiddenTaskBar = 0;
        return;
    }
    // The bar goes up by its own height: a bottom edge of 36 puts it at y -36.
    MoveWindow(ui.HiddenTaskBar, 0, -rect.bottom, 0, 0, FALSE);
}

void UnHideTaskBar() {
    PageUiState& ui = g_settings.ui;
    if (!ui.HiddenTaskBar) return;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    if (DebugLog()) WriteLog(u"UnHide TaskBar %d %d", (int)work.top, (int)work.bottom);
    // The work area begins below the bar, so its top gives the height to restore: top 36 and right
    // 480 make a 480 by 36 bar.
    MoveWindow(ui.HiddenTaskBar, 0, 0, work.right, work.top, FALSE);
    ui.HiddenTaskBar = 0;
}

void FadeInStart() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    HWND window = g_store.SettingsWindow;
    if (DebugLog()) WriteLog(u"FadeInStart");
    HideTaskBar();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    ResumeDisplay(g.display);
    if (!ui.UiReady) {
        LONG kept = ui.ScrollOffset;
        LONG step = ui.ScreenHeight / 8;
        // The slide starts one screen away and its steps cancel out. At 800 high and unscaled,
        // eight steps of -100 undo the 800, then -10 overshoots and +8 and +2 settle it.
        ui.ScrollOffset += ui.ScreenHeight;
        // The first frame: the top of the page shown, not yet presented.
        const Image& page =
            ui.PageState == State_Menu ? g.images.MenuBackground : g.images.PageBackground;
        DrawImageRect(page, g.display, 0, 0, GetImageSize(page).cx, ui.HalfScreenHeight, 0, 0,
                      BlitSrcCopy, 32);
        DrawCurrentPage(0, 0);
        if (ui.PageState != State_Password) DrawButtonBar(0, 0);
        AnimateScroll();
        DrawSettingsStatusBar();
        for (BYTE alpha = 0; alpha < 32; alpha += 4)
            DrawFadeInFrame(-step, alpha);
        for (int i = 0; i < 2; i++)
            DrawFadeInFrame(-ScaleForDpi(5), 32);
        for (int i = 0; i < 4; i++)
            DrawFadeInFrame(ScaleForDpi(2), 32);
        for (int i = 0; i < 2; i++)
            DrawFadeInFrame(ScaleForDpi(1), 32);
        // Restores the exact offset, since the division by 8 and the scaling may round.
        ui.ScrollOffset = kept;
        ui.UiReady = 1;
    }
    SetRedrawFlag();
    SetAllTimer();
}

void PressKeypadKey(WPARAM key) {
    // A held key repeats its key-down: only the first one starts the press.
    KeypadPage& k = g_settings.special.keypad;
    if (k.HeldKey == key) return;
    k.HeldKey = key;
    // KeypadKey measures a held backspace from this tick, so a repeated key-down must not restart
    // it.
    g_settings.ui.PenDownTick = GetTickCount();
}
