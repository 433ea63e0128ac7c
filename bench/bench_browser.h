// The browser as its grid and viewer benchmarks start: fresh globals on the bench screen,
// the skin and texts of the installed theme, the screen's layout and the grid's.
#pragma once

#include "bench_frame.h"
#include "browser/browser_globals.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/browser_steps.h"
#include "text/wstring.h"

inline void PrepareBenchBrowser() {
    BrowserGlobals& g = g_browser;
    ResetBrowserGlobals();
    FillBrowserHost();
    MakeBenchDisplay(g.display);
    g.ScreenWidth = kBenchWidth;
    g.ScreenHeight = kBenchHeight;
    g.TextHeight = 30;
    StringCchCopyW(g.InstallFolder, MAX_PATH, u"\\Program Files\\Veyra");
    LoadGfx();
    LoadLangTexts();
    LayoutBrowserScreen();
    LayoutThumbnailGrid();
}
