// The settings window: every message, timer and broadcast to the step that handles it.
#include "backgrounds.h"
#include "keep_awake.h"
#include "layout.h"
#include "settings_globals.h"
#include "settings_ids.h"
#include "settings_input.h"
#include "settings_shell.h"
#include "settings_tick.h"
#include "status_bar.h"
#include "page_operations.h"
#include "value_labels.h"

#include "common/log.h"
#include "common/scale.h"
#include "shell/shell.h"
#include "window/message.h"
#include "window/paint.h"
#include "window/window.h"

namespace {

constexpr UINT SETTINGS_HIDE_FLAGS = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;

// The cast to short keeps the sign of a point left of the window: 0xFFFB becomes -5 and not 65531.
// PenY does the same for points above it.
LONG PenX(LPARAM lparam) {
    return (short)LOWORD(lparam);
}
LONG PenY(LPARAM lparam) {
    return (short)HIWORD(lparam);
}

// A page build that fails after a rotation ends the program.
void Rebuilt(int result) {
    if (!result) ExitSettings();
}

// Rebuilds what was laid out for the old angle: the display turns first, then the layout is
// computed, then the menu and the current page are built from it. The keypad and the sleep timer
// are not rebuilt; the user returns to the settings page they were opened from.
void RotationRebuild(HWND window) {
    PageUiState& ui = g_settings.ui;
    BYTE angle = GetScreenAngle();
    // A size message can arrive without a rotation, and then there is nothing to rebuild.
    if (angle == ui.DeviceOrientation) return;
    ui.DeviceOrientation = ui.ScreenOrientation = angle;
    ApplyDisplayRotation(g_settings.display, angle);
    ComputeSettingsLayout();
    Rebuilt(BuildMenuBackground());
    switch (ui.PageState) {
    case State_Settings:
        Rebuilt(ui.CurrentCategory == AboutCategory ? BuildAboutPage(ui.CurrentCategory)
                                                    : BuildPageBackground(ui.CurrentCategory));
        break;
    case State_Password:
        // The page state changes along with the unloading, so no later step treats the keypad as
        // open once its graphics are gone.
        UnloadKeypadGraphics();
        ui.PageState = State_Settings;
        Rebuilt(BuildPageBackground(ui.CurrentCategory));
        break;
    case State_SleepTimer:
        UnloadSleepTimerGraphics();
        ui.PageState = State_Settings;
        Rebuilt(BuildPageBackground(ui.CurrentCategory));
        break;
    case State_Theme:
        Rebuilt(LoadThemePageGraphics());
        break;
    // The lists are laid out for the old width: build them again, nothing selected.
    case State_Language:
        Rebuilt(BuildLanguageList());
        break;
    case State_Exception:
        Rebuilt(BuildExceptionList());
        break;
    }
    // The old offset was measured in the old layout and could point past the end of the new page.
    ui.ScrollOffset = 0;
    // The task bar is brought back briefly, and the timer hides it again after 500 ms.
    UnHideTaskBar();
    SetTimer(window, SettingsTimerTaskBar, 500, nullptr);
}

// Gaining activation hides the shell's bars, the task bar through a timer 100 ms later. Losing it
// brings them back, except when the browser was launched from here: then they stay as they are.
// Before the pages are ready neither happens.
void OnActivate(HWND window, WPARAM wparam, LPARAM lparam) {
    PageUiState& ui = g_settings.ui;
    if (DebugLog()) WriteLog(u"WM_ACTIVATE %d 0x%0X S=%d", (int)wparam, (UINT)lparam, ui.PageState);
    if (!ui.UiReady) return;
    if (LOWORD(wparam)) {
        SHFullScreen(window, SETTINGS_HIDE_FLAGS);
        SetTimer(window, SettingsTimerTaskBar, 100, nullptr);
    } else if (!g_store.BrowserLaunched) {
        UnHideTaskBar();
        SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
    }
}

// Undoes the work of WM_KILLFOCUS: the display resumes and the timers are set again. The time
// samples are refreshed at once, without waiting for the clock timer to fire.
void OnSetFocus(HWND window, WPARAM wparam) {
    PageUiState& ui = g_settings.ui;
    if (DebugLog()) WriteLog(u"WM_SETFOCUS %d", (int)wparam);
    // The browser posts its answer before it hands the focus back: that answer is read
    // before this, and anything later finds no request outstanding.
    PostMessageW(window, WM_ClearBrowseRequest, 0, 0);
    if (!ui.UiReady) return;
    SetRedrawFlag();
    g_store.BrowserLaunched = 0;
    ResumeDisplay(g_settings.display);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetAllTimer();
    UpdateTimeSamples();
}

// Windows timers repeat until they are killed, so those meant to fire once are killed before their
// step runs. The tick, the clock and the keep-awake timer are left running.
void OnTimer(HWND window, UINT_PTR id) {
    PageUiState& ui = g_settings.ui;
    switch (id) {
    case SettingsTimerTick:
        SettingsTick();
        break;
    case SettingsTimerQuit:
        KillTimer(window, id);
        ExitSettings();
        break;
    case SettingsTimerClock:
        UpdateTimeSamples();
        if (ui.PageState == State_Password) RefreshKeypadWait();
        break;
    case SettingsTimerStarting:
        if (DebugLog()) WriteLog(u"WM_Starting");
        KillTimer(window, id);
        FadeInStart();
        break;
    case SettingsTimerHighlight:
        KillTimer(window, id);
        ui.HighlightedRow = NO_ROW;
        break;
    case SettingsTimerTaskBar:
        KillTimer(window, id);
        HideTaskBar();
        break;
    case SettingsTimerSaveDone:
        KillTimer(window, id);
        SaveThemeDone();
        break;
    case SettingsTimerLoadDone:
        KillTimer(window, id);
        LoadThemeDone();
        break;
    case SettingsTimerKeepAwake:
        KeepAwakeTouch();
        break;
    }
}

// A theme or exception answer counts only while the browser was asked for one.
void OnBrowserAnswer(UINT msg) {
    // A reference, so clearing it ends the request in g_store itself. The theme request is cleared
    // before loading, and a second theme answer is then ignored; an exception request stays open.
    BYTE& out = g_store.BrowseRequestOut;
    if (msg == WM_BrowseMode && out == RequestTheme) {
        out = BROWSE_REQUEST_NONE;
        LoadChosenTheme();
    } else if (msg == WM_ExceptionChosen && out == RequestExceptionExe) {
        AddException(); // the browser stays open for more picks
        BuildExceptionList();
    } else if (DebugLog()) {
        WriteLog(u"ignored 0x%X", msg);
    }
}

} // namespace

// Messages handled in the switch return at once. The rest are offered to HandleStatusMessage, and
// only what it declines reaches the default handling.
LRESULT CALLBACK SettingsWndProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    PageUiState& ui = g_settings.ui;
    switch (msg) {
    case WM_CREATE:
        // This message arrives while CreateWindowExW is still running, so the handle is stored
        // here for steps that need it before InitInstance gets it back.
        g_store.SettingsWindow = window;
        StartRegistryNotifications();
        return 0;
    case WM_DESTROY:
    case WM_CLOSE:
        ExitSettings();
        return 0;
    case WM_SIZE:
        // The first size message comes during creation, before there are pages to rebuild.
        if (ui.UiReady) RotationRebuild(window);
        return 0;
    case WM_ACTIVATE:
        OnActivate(window, wparam, lparam);
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(window, wparam);
        return 0;
    case WM_KILLFOCUS:
        if (DebugLog()) WriteLog(u"WM_KILLFOCUS");
        SuspendDisplay(g_settings.display);
        KillAllTimer();
        return 0;
    case WM_PAINT:
        // Frames are drawn by DrawSettingsFrame, not here. The window must still be marked valid,
        // or Windows would keep sending this message.
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // Claiming the background is erased keeps the class's black brush from being painted over
        // the page.
        return 1;
    case WM_KEYDOWN:
        SettingsKeyDown(wparam);
        return 0;
    case WM_KEYUP:
        SettingsKeyUp(wparam);
        return 0;
    case WM_LBUTTONDOWN:
        SettingsPenDown(PenX(lparam), PenY(lparam), wparam);
        return 0;
    case WM_MOUSEMOVE:
        // Moves count only during a drag; SettingsPenUp clears the flag for the pages other than
        // the keypad.
        if (ui.Dragging) SettingsPenMove(PenX(lparam), PenY(lparam));
        return 0;
    case WM_LBUTTONUP:
        SettingsPenUp(PenX(lparam), PenY(lparam));
        return 0;
    case WM_TIMER:
        OnTimer(window, wparam);
        return 0;
    case WM_WatchWallpaper:
        // Both wallpaper messages update the gif rows after the label, which the sound messages
        // below do not need.
        RefreshWallpaperLabel();
        UpdateGifItems();
        return 0;
    case WM_WatchWallpaperL:
        RefreshWallpaperLLabel();
        UpdateGifItems();
        return 0;
    case WM_WatchLockSound:
        RefreshLockSoundItem();
        return 0;
    case WM_WatchUnlockSound:
        RefreshUnlockSoundItem();
        return 0;
    case WM_WatchUnlockRunEXE:
        RefreshUnlockRunExeItem();
        return 0;
    case WM_ExceptionChosen:
    case WM_BrowseMode:
        OnBrowserAnswer(msg);
        return 0;
    case WM_ClearBrowseRequest:
        // OnSetFocus posts this message, so answers already waiting in the queue are handled
        // before the request is cleared.
        g_store.BrowseRequestOut = BROWSE_REQUEST_NONE;
        return 0;
    }
    if (HandleStatusMessage(msg, wparam, lparam)) return 0;
    return DefWindowProcW(window, msg, wparam, lparam);
}
