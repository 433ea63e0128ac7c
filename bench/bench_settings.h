// The settings program as start-up leaves it for the frame and scroll benchmarks: the
// installed default theme on a 480 × 800 window, the table, the layout and the menu.
#pragma once

#include "backgrounds.h"
#include "common/display.h"
#include "layout.h"
#include "settings_globals.h"
#include "settings_shell.h"
#include "settings_table.h"
#include "text/wstring.h"

// False when the display cannot be had in mode or the menu cannot be built.
inline bool PrepareBenchSettings(HWND window, BYTE mode) {
    SettingsGlobals& g = g_settings;
    ResetSettingsGlobals();
    InstallStoreUi();
    StringCchCopyW(g_store.ProgramFolder, MAX_PATH, u"\\Program Files\\Veyra");
    g_store.SettingsWindow = window;
    g.ui.ScreenWidth = 480;
    g.ui.ScreenHeight = 800;
    BYTE used = mode;
    if (InitDisplay(g.display, window, &used) != 1 || used != mode) return false;
    LoadPageGraphics();
    LoadUiTexts();
    BuildSettingsTable();
    ComputeSettingsLayout();
    return BuildMenuBackground() != 0;
}
