// The program's two ways out: the orderly one after a confirmation or a theme load, and
// the direct one (keys, WM_CLOSE).
#include "keep_awake.h"
#include "settings_globals.h"
#include "settings_ids.h"
#include "settings_shell.h"
#include "status_bar.h"

#include "programs.h"
#include "store_reset.h"

#include "window/message.h"
#include "window/msgbox.h"
#include "window/window.h"

namespace {
constexpr LPCWSTR CALLER_ID_NOTICE =
    u"As you've just disabled the CallerID of Veyra, please soft-reset the device. Otherwise "
    u"the system CallerID tab may not work.";
} // namespace

void FinishAndQuit() {
    PageUiState& ui = g_settings.ui;
    ui.Dragging = 0;
    ui.Quitting = 1;
    if (g_store.CallerIdAtLoad != 0 && g_store.CallerIdAtSave == 0)
        MessageBoxW(0, CALLER_ID_NOTICE, u"Veyra", MB_ICONINFORMATION | MB_SETFOREGROUND);
    SetTimer(g_store.SettingsWindow, SettingsTimerQuit, 0, nullptr);
}

int ExitSettings() {
    // Paths the Default button emptied come back unless a Save followed it.
    DiscardReset();
    KillAllTimer();
    PostToServiceWindow(WM_RemoveClient, (WPARAM)g_store.SettingsWindow);
    StopRegistryNotifications();
    if (HWND browser = FindWindowW(BROWSER_WINDOW, BROWSER_WINDOW))
        PostMessageW(browser, WM_CLOSE, 0, 0);
    FadeOutDisplay(g_settings.display, 5);
    CloseDisplay(g_settings.display);
    PostQuitMessage(0);
    UnHideTaskBar();
    return 1;
}
