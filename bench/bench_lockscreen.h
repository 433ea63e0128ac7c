// The lock screen as start-up leaves it for the frame benchmarks: the installed default
// theme on a 480 × 800 window, drawing in one display mode.
#pragma once

#include "common/display.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"

#include <algorithm>

// False when the display cannot be had in mode.
inline bool PrepareBenchLockScreen(LockGlobals& g, HWND window, BYTE mode) {
    ResetLockGlobals(g);
    const char16_t dir[] = u"\\Program Files\\Veyra";
    std::copy(dir, dir + sizeof dir / sizeof dir[0], g.InstallDir);
    g.ScreenWidth = 480;
    g.ScreenHeight = 800;
    g.LockWindow = window;
    BYTE used = mode;
    if (InitDisplay(g.display, window, &used) != 1 || used != mode) return false;
    ChooseTextRenderer(g);
    BindSliderLabels(g);
    UpdateWallpaper(g);
    LoadGraphics(g);
    LoadLangStrings(g);
    LayoutScreen(g);
    LayoutTopBar(g);
    LoadWallpaper(g);
    return true;
}
