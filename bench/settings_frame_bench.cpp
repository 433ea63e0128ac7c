// One whole settings frame (DrawSettingsFrame) at 480 × 800 with the installed default
// theme, in each display mode, for four screens: the menu, the Phone page, the Phone page
// dimmed behind the Save question, and a list of 20 rows laid out as on the Exceptions page.
//
// With "--instructions MODE SCREEN FRAMES" it draws FRAMES frames of SCREEN (0 menu,
// 1 page, 2 question, 3 list) in MODE (1 raw, 2 DirectDraw, 3 GDI) and nothing else, for an
// instruction count under callgrind.
#include "backgrounds.h"
#include "layout.h"
#include "page_drawing.h"
#include "settings_globals.h"
#include "settings_shell.h"
#include "settings_table.h"

#include "common/display.h"
#include "common/scale.h"
#include "screen/screen.h"
#include "bench_phone_window.h"
#include "bench_settings.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr BYTE PHONE_PAGE = 4;
HWND g_window = 0;

enum Screen { ScreenMenu = 0, ScreenPage = 1, ScreenQuestion = 2, ScreenList = 3 };

void FillList(SettingsGlobals& g) {
    PageUiState& ui = g.ui;
    TextList& list = g.images.List;
    const LONG W = ui.ScreenWidth, top = ui.StatusBarHeight + ScaleForDpi(40);
    list.Init(&g.display, W - ScaleForDpi(12), ScaleForDpi(30), ui.StatusBarHeight, ScaleForDpi(16),
              0x050505, 0xFFFFFF, ScaleForDpi(10), top, W - ScaleForDpi(5), W - ui.ScaledPixel,
              RGB(248, 8, 8));
    list.SetRect(0, top, W, ui.BottomBarTop);
    list.Clear();
    list.LoadRowIcon(u"\\Program Files\\Veyra\\gfx\\delete.png");
    for (int i = 0; i < 20; i++) {
        WCHAR name[32];
        _snwprintf(name, 32, u"\\Windows\\program%02d.exe", i);
        list.AddItem(name, name);
    }
    list.Layout(20);
}

// The settings program as start-up leaves it, drawing in mode on screen; false when the
// mode is missing.
bool PrepareSettings(BYTE mode, int screen) {
    SettingsGlobals& g = g_settings;
    if (!PrepareBenchSettings(g_window, mode)) return false;
    g.ui.PageState = State_Menu;
    if (screen == ScreenPage || screen == ScreenQuestion) {
        g.ui.PageState = State_Settings;
        g.ui.CurrentCategory = PHONE_PAGE;
        if (!BuildPageBackground(PHONE_PAGE)) return false;
        if (screen == ScreenQuestion) g.ui.PendingConfirm = ConfirmSave;
    } else if (screen == ScreenList) {
        g.ui.PageState = State_Exception;
        FillList(g);
    }
    g.ui.ScrollOffset = 0;
    return true;
}

const char* ModeName(BYTE mode) {
    return mode == DisplayModeRawBuffer    ? "raw"
           : mode == DisplayModeDirectDraw ? "DirectDraw"
                                           : "GDI";
}

const char* ScreenName(int screen) {
    static const char* names[] = {"menu", "Phone page", "Phone page, Save question", "20-row list"};
    return names[screen];
}

void BM_SettingsFrame(benchmark::State& state) {
    const BYTE mode = (BYTE)state.range(0);
    const int screen = (int)state.range(1);
    if (!PrepareSettings(mode, screen)) {
        state.SkipWithError("the display does not open in this mode");
        return;
    }
    for (auto _ : state)
        DrawSettingsFrame();
    state.SetLabel(std::string(ModeName(mode)) + ", " + ScreenName(screen));
    ResetSettingsGlobals();
}

BENCHMARK(BM_SettingsFrame)
    ->ArgsProduct({{DisplayModeRawBuffer, DisplayModeDirectDraw, DisplayModeGdi}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

int CountFrames(BYTE mode, int screen, int frames) {
    if (!PrepareSettings(mode, screen)) {
        fprintf(stderr, "settings_frame_bench: mode %d does not open\n", mode);
        return 1;
    }
    for (int i = 0; i < frames; i++)
        DrawSettingsFrame();
    ResetSettingsGlobals();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool count = argc == 5 && strcmp(argv[1], "--instructions") == 0;
    if (!count) benchmark::Initialize(&argc, argv);
    TestPhone phone;
    g_window = StartBenchPhoneWindow(phone, "settings_frame_bench", u"VeyraSettings", true);
    if (!g_window) return 1;
    int rc = 0;
    if (count)
        rc = CountFrames((BYTE)atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    else
        benchmark::RunSpecifiedBenchmarks();
    DestroyWindow(g_window);
    TestPhoneStop(phone);
    if (!count) benchmark::Shutdown();
    return rc;
}
