// The settings program's motion at 480 × 800 with the installed default theme, drawn in
// the raw frame-buffer mode on a phone:
// - one fling on the Phone page: the pen down, five moves of 60 px 20 ms apart, the pen up,
//   then ticks until the glide has ended (counters: frames per fling, time per frame);
// - a spring-back from 40 px pulled past the top, the same;
// - one frame of SlideToSettingsPage (drawn and presented, without its 50 ms hold).
// The phone's clock runs; each move is stamped 20 ms after the one before. The benchmarks
// run in a copy of the program started on the phone, at the phone's 192 dpi.
#include "backgrounds.h"
#include "bench_settings.h"
#include "kinetic_scroll.h"
#include "layout.h"
#include "page_drawing.h"
#include "settings_globals.h"
#include "settings_input.h"
#include "settings_shell.h"
#include "settings_table.h"
#include "settings_tick.h"
#include "table_rows.h"
#include "transitions.h"

#include "screen/screen.h"
#include "test_phone.h"
#include "common/display.h"
#include "text/wstring.h"
#include "time/time.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* ON_PHONE = "--on-phone";
HWND g_window = 0;
int g_phone_page = -1;

// The settings program as start-up leaves it, on the Phone page at its top; false when the
// display or the page cannot be made.
bool PreparePhonePage() {
    SettingsGlobals& g = g_settings;
    if (!PrepareBenchSettings(g_window, DisplayModeRawBuffer)) return false;
    int item = 0;
    if (!FindSettingRow(u"CallerID", &g_phone_page, &item)) return false;
    g.ui.CurrentCategory = (BYTE)g_phone_page;
    if (!BuildPageBackground(g_phone_page)) return false;
    g.ui.PageState = State_Settings;
    g.ui.ScrollOffset = 0;
    return true;
}

// Ticks until the glide or spring-back has ended; the frames they drew.
int TickUntilStill() {
    PageUiState& ui = g_settings.ui;
    int frames = 0;
    while ((ui.FlingVelocity != 0.0 || ui.FlingTime != 0) && frames < 1000) {
        ui.RedrawPending = 1;
        SettingsTick();
        frames++;
    }
    return frames;
}

void Report(benchmark::State& state, int64_t frames) {
    state.counters["frames"] =
        benchmark::Counter((double)frames, benchmark::Counter::kAvgIterations);
    state.counters["frame_time"] = benchmark::Counter(
        (double)frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Fling(benchmark::State& state) {
    if (!PreparePhonePage()) {
        state.SkipWithError("the Phone page cannot be made");
        return;
    }
    PageUiState& ui = g_settings.ui;
    const LONG x = ui.ScreenWidth / 2, y0 = ui.ScreenHeight - 150;
    int64_t frames = 0;
    for (auto _ : state) {
        ui.ScrollOffset = 0;
        ui.Overscrolled = 0;
        SettingsPenDown(x, y0, 0);
        LONG y = y0;
        for (int i = 0; i < 5; i++) {
            ui.LastMoveTick = GetTickCount() - 20;
            y -= 60;
            SettingsPenMove(x, y);
        }
        SettingsPenUp(x, y);
        frames += 5 + TickUntilStill(); // each move draws a frame at once
    }
    Report(state, frames);
    state.SetLabel("a flick of 3000 px/s on the Phone page");
    ResetSettingsGlobals();
}
BENCHMARK(BM_Fling)->Unit(benchmark::kMillisecond);

void BM_SpringBack(benchmark::State& state) {
    if (!PreparePhonePage()) {
        state.SkipWithError("the Phone page cannot be made");
        return;
    }
    PageUiState& ui = g_settings.ui;
    int64_t frames = 0;
    for (auto _ : state) {
        ui.ScrollOffset = 40;
        ui.Overscrolled = 1;
        ui.Dragging = 0;
        DecideGlide();
        frames += TickUntilStill();
    }
    Report(state, frames);
    state.SetLabel("40 px past the top, back to 0");
    ResetSettingsGlobals();
}
BENCHMARK(BM_SpringBack)->Unit(benchmark::kMillisecond);

void BM_SlideFrame(benchmark::State& state) {
    if (!PreparePhonePage()) {
        state.SkipWithError("the Phone page cannot be made");
        return;
    }
    Display& d = g_settings.display;
    g_settings.ui.ScrollBarAlpha = 0;
    BeginFrame(d);
    for (auto _ : state) {
        DrawSlideFrame(SlideSettings, 2);
        EndFrame(d);
        PresentFrame(d);
    }
    state.SetLabel("SlideToSettingsPage, its middle frame");
    ResetSettingsGlobals();
}
BENCHMARK(BM_SlideFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The layout's scale is read before main: a copy of this program started on the phone
    // (192 dpi) runs the benchmarks, so that they move the phone's own layout.
    if (argc < 2 || strcmp(argv[1], ON_PHONE) != 0) {
        TestPhone phone;
        char self[PATH_MAX] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0 ||
            !TestPhoneStart(phone, "default", true)) {
            fprintf(stderr, "settings_scroll_bench: no phone\n");
            return 1;
        }
        std::vector<std::string> args = {ON_PHONE};
        args.insert(args.end(), argv + 1, argv + argc);
        const int rc = TestPhoneWaitExit(TestPhoneSpawn(phone, self, args), 600000);
        TestPhoneStop(phone);
        return rc;
    }
    argv[1] = argv[0];
    argc--;
    argv++;
    benchmark::Initialize(&argc, argv);
    if (!WaitFor([] { return ScreenMap() != nullptr; })) return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"VeyraSettings";
    RegisterClassW(&wc);
    g_window =
        CreateWindowExW(0, wc.lpszClassName, wc.lpszClassName, 0, 0, 0, 480, 800, 0, 0, 0, nullptr);
    ShowWindow(g_window, SW_SHOW);
    benchmark::RunSpecifiedBenchmarks();
    DestroyWindow(g_window);
    benchmark::Shutdown();
    return 0;
}
