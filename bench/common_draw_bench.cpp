// The lock screen's frame budget: full-screen blits onto the back buffer at 480 × 800,
// per frame and per pixel.
#include "common/draw.h"
#include "common/image.h"
#include "bench_frame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr LONG kW = kBenchWidth, kH = kBenchHeight;

void Blit(benchmark::State& state, bool with_plane, DWORD mode, BYTE alpha) {
    Display d;
    MakeBenchDisplay(d, (BYTE)state.range(0));
    Image img;
    MakeBenchPicture(img, d, d.logical_width, d.logical_height, with_plane);
    for (auto _ : state) {
        DrawImageRect(img, d, 0, 0, 0, 0, 0, 0, mode, alpha);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

void BM_DrawImageRect_AlphaPlane(benchmark::State& state) {
    Blit(state, true, BlitCopy, 32);
}
void BM_DrawImageRect_AlphaPlaneKeyed(benchmark::State& state) {
    Blit(state, true, BlitAlphaKey, 32);
}
void BM_DrawImageRect_GlobalAlpha(benchmark::State& state) {
    Blit(state, false, BlitCopy, 20);
}
void BM_DrawImageRect_ColourKey(benchmark::State& state) {
    Blit(state, false, BlitColorKey, 32);
}
void BM_DrawImageRect_Copy(benchmark::State& state) {
    Blit(state, false, BlitCopy, 32);
}

// Turn 0 and a quarter turn (the other loop order).
BENCHMARK(BM_DrawImageRect_AlphaPlane)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageRect_AlphaPlaneKeyed)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageRect_GlobalAlpha)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageRect_ColourKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageRect_Copy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
