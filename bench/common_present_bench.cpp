// PresentFrame in each display mode at 480 × 800 on a phone, per frame and per pixel.
#include "common/display.h"
#include "screen/screen.h"
#include "bench_phone_window.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// RunBenchmarksOnPhoneWindow stores the shown window here before the benchmarks run and destroys
// it after them. Each run opens its own display on that window, fills the back buffer once and
// times only PresentFrame.
HWND g_window = 0;

void BM_PresentFrame(benchmark::State& state) {
    Display d;
    BYTE mode = (BYTE)state.range(0);
    // InitDisplay takes the mode by address and can change it. Comparing it with the requested one
    // keeps another mode from being measured under the wrong label.
    if (InitDisplay(d, g_window, &mode) != 1 || mode != state.range(0)) {
        state.SkipWithError("the display does not open in this mode");
        return;
    }
    // The multiplier is odd, so any 65,536 neighbouring pixels all get different values.
    for (DWORD i = 0; i < d.pixel_count; i++)
        d.back_buffer[i] = (WORD)(i * 40503u);
    for (auto _ : state)
        if (!PresentFrame(d)) state.SkipWithError("a frame was not presented");
    state.counters["per_pixel"] = benchmark::Counter(
        d.pixel_count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(mode == DisplayModeRawBuffer    ? "raw"
                   : mode == DisplayModeDirectDraw ? "DirectDraw"
                                                   : "GDI");
    // Closed so that the next mode can open its own display on the same window.
    CloseDisplay(d);
}

BENCHMARK(BM_PresentFrame)
    ->Arg(DisplayModeRawBuffer)
    ->Arg(DisplayModeDirectDraw)
    ->Arg(DisplayModeGdi)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOnPhoneWindow(argc, argv, "common_present_bench", u"PresentBench", false,
                                      &g_window);
}
