// One synthetic lock-screen frame at 480 × 800 as the animation redraws it on every tick:
// an opaque wallpaper, two curtains blended by their planes, six clock digits, a status
// strip stretched from one row with its icons, the slider track at alpha 20 and the knob,
// then the frame presented in raw mode.
#include "common/display.h"
#include "common/draw.h"
#include "common/image.h"
#include "bench_frame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Frame {
    Display d;
    std::vector<BYTE> screen;
    Image wallpaper, curtain, digit, strip, icon, knob;
    Brush track;
};

void MakeFrame(Frame& f) {
    MakeBenchDisplay(f.d);
    f.screen.resize(f.d.back_buffer_bytes);
    f.d.frame_buffer = f.screen.data();
    MakeBenchPicture(f.wallpaper, f.d, kBenchWidth, kBenchHeight, false);
    MakeBenchPicture(f.curtain, f.d, kBenchWidth, 192);
    MakeBenchPicture(f.digit, f.d, 80, 128);
    MakeBenchPicture(f.strip, f.d, kBenchWidth, 2, false);
    MakeBenchPicture(f.icon, f.d, 24, 24);
    MakeBenchPicture(f.knob, f.d, 96, 96);
    InitBrush(f.track, 0x4208);
    SelectBrush(f.d, &f.track);
}

[[gnu::noinline]] void DrawFrame(Frame& f) {
    Display& d = f.d;
    DrawImageRect(f.wallpaper, d, 0, 0, 0, 0, 0, 0, BlitSrcCopy, 32);
    DrawImageRowStretched(f.strip, d, 0, 0, 0, 26, 0, BlitCopy, 32);
    for (int i = 0; i < 5; i++)
        DrawImageRect(f.icon, d, 4 + i * 28, 1, 0, 0, 0, 0, BlitCopy, 32);
    DrawImageRect(f.curtain, d, 0, 26, 0, 0, 0, 0, BlitCopy, 32);
    DrawImageRect(f.curtain, d, 0, kBenchHeight - 192, 0, 0, 0, 0, BlitCopy, 32);
    for (int i = 0; i < 6; i++)
        DrawImageRect(f.digit, d, i * 80, 60, 0, 0, 0, 0, BlitAlphaKey, 32);
    FillDisplayRect(d, 20, 680, kBenchWidth - 20, 760, 20);
    DrawImageRect(f.knob, d, 40, 672, 0, 0, 0, 0, BlitCopy, 32);
    PresentFrame(d);
}

void BM_LockScreenFrame(benchmark::State& state) {
    Frame f;
    MakeFrame(f);
    for (auto _ : state) {
        DrawFrame(f);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kBenchWidth * kBenchHeight);
    f.d.frame_buffer = nullptr;
}

BENCHMARK(BM_LockScreenFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
