// The browser's chrome of one frame at 480 × 800 with the installed default theme: the
// status bar with every icon on, then the bars with a menu half open, and with a
// three-button choice (which dims the whole back buffer). Read beside
// common_present_bench's frame figure.
#include "bench_frame.h"
#include "browser/bars_menu.h"
#include "browser/browser_globals.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/status_bar.h"
#include "common/image_load.h"
#include "registry/state.h"
#include "screen/screen.h"
#include "test_phone.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The three benchmarks share g_browser: each calls PrepareBrowser, which resets it and refills it
// with the same fixed state, then times only drawing calls into the memory back buffer of
// MakeBenchDisplay. Nothing is presented in the loops. main starts the phone with the theme
// installed before the benchmarks run, because the setup writes to the registry and loads the
// graphics and texts.
void PrepareBrowser() {
    BrowserGlobals& g = g_browser;
    ResetBrowserGlobals();
    MakeBenchDisplay(g.display);
    g.ScreenWidth = kBenchWidth;
    g.ScreenHeight = kBenchHeight;
    g.TextHeight = 30;
    RegistrySetString(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Current Operator Name",
                      u"Operator");
    LoadGfx();
    LoadLangTexts();
    LayoutBrowserScreen();
    UpdateClockText();
    UpdateOperatorText();
    // One value for each slot. The array takes its size from STATUS_ICON_SLOTS, so a larger
    // constant leaves the added slots 0 and a smaller one does not compile.
    const BYTE icons[STATUS_ICON_SLOTS] = {2, 4, 5, 9, 7};
    for (int i = 0; i < STATUS_ICON_SLOTS; i++)
        g.StatusIcons[i] = icons[i];
    g.DataClass = 3;
    g.SignalBars = 4;
    SetBattery(60, 1);
    g.BarsAlpha = 32;
    g.ViewMode = ViewGrid;
}

void BM_StatusBar(benchmark::State& state) {
    PrepareBrowser();
    for (auto _ : state) {
        DrawBrowserStatusBar();
        benchmark::ClobberMemory();
    }
    // One iteration is one frame, so the items per second read as frames per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_StatusAndMenuHalfOpen(benchmark::State& state) {
    PrepareBrowser();
    BrowserGlobals& g = g_browser;
    g.MenuState = MenuFolder;
    // Built once, after MenuState is set and ahead of the loop, so the timing covers drawing the
    // rows and not building them.
    BuildMenuRows();
    for (auto _ : state) {
        // Set again for each frame, so that every iteration asks for the same half-open menu
        // whatever the drawing did to these fields.
        g.MenuOpen = 1;
        // Halfway between the two ends: a rest top of 800 and an open top of 400 would give 600.
        g.MenuTop = (g.MenuRestTop + g.MenuOpenTop) / 2;
        DrawBrowserStatusBar();
        DrawBarsAndMenu();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StatusAndThreeButtonChoice(benchmark::State& state) {
    PrepareBrowser();
    BrowserGlobals& g = g_browser;
    g.MenuState = MenuPictureOrientation;
    for (auto _ : state) {
        DrawBrowserStatusBar();
        DrawBarsAndMenu();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_StatusBar);
BENCHMARK(BM_StatusAndMenuHalfOpen);
BENCHMARK(BM_StatusAndThreeButtonChoice);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TestPhone phone;
    // A failed start is followed by TestPhoneStop as well, so whatever did come up is taken down
    // before the program returns 1.
    if (!TestPhoneStart(phone, "default", true)) {
        fprintf(stderr, "browser_frame_bench: no phone\n");
        TestPhoneStop(phone);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    TestPhoneStop(phone);
    benchmark::Shutdown();
    return 0;
}
