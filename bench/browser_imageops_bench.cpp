// The browser's image operations at 480 × 800, per pixel: the Image blit in each rule, the
// physical blit, the turns and the dimming (beside common_draw_bench's figures).
#include "browser/image_ops.h"
#include "bench_frame.h"
#include "common/draw.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Each benchmark builds a memory display and its pictures before the loop, repeats one operation
// in it and hands the pixel count to PerPixel. ClobberMemory makes the compiler treat the written
// pixels as read, so the work is not optimised away. No phone is started, since nothing here is
// presented.
constexpr LONG kW = kBenchWidth, kH = kBenchHeight;

// The shared body of the four blits. The planes flag decides for source and destination alike
// whether they keep their alpha planes, while mode and alpha go to the blit unchanged. The
// destination is not restored, so each pass draws over the result of the one before.
void IntoImage(benchmark::State& state, bool planes, DWORD mode, BYTE alpha) {
    Display d;
    MakeBenchDisplay(d);
    Image source, dest;
    MakeBenchPicture(source, d, kW, kH, planes);
    MakeBenchPicture(dest, d, kW, kH, planes);
    for (auto _ : state) {
        DrawImageIntoImage(dest, d, source, 0, 0, 0, 0, 0, 0, mode, alpha);
        benchmark::ClobberMemory();
    }
    // 480 × 800 gives 384,000 pixels for each iteration.
    PerPixel(state, kW * kH);
}

void BM_IntoImage_SrcCopy(benchmark::State& s) {
    IntoImage(s, false, BlitSrcCopy, 32);
}
void BM_IntoImage_ColourKey(benchmark::State& s) {
    IntoImage(s, false, BlitColorKey, 32);
}
void BM_IntoImage_Alpha16(benchmark::State& s) {
    // Alpha counts up to 32 for opaque, so 16 is an even mix.
    IntoImage(s, false, BlitCopy, 16);
}
void BM_IntoImage_BothPlanes(benchmark::State& s) {
    IntoImage(s, true, BlitCopy, 32);
}

void BM_Physical_Copy(benchmark::State& state) {
    Display d;
    MakeBenchDisplay(d);
    Image source;
    MakeBenchPicture(source, d, kW, kH, false);
    for (auto _ : state) {
        DrawImagePhysical(source, d, 0, 0, 0, 0, 0, 0, BlitSrcCopy, 32);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

void BM_RotateInPlace_Quarter(benchmark::State& state) {
    Display d;
    MakeBenchDisplay(d);
    Image img;
    MakeBenchPicture(img, d, kW, kH, false);
    for (auto _ : state) {
        // Each turn starts from the result of the last, so the picture alternates between 480 ×
        // 800 and 800 × 480. The pixel count stays 384,000, which keeps the per-pixel figure
        // valid.
        RotateImageInPlace(img, 1);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

void BM_RotateByAngle_30(benchmark::State& state) {
    Display d;
    MakeBenchDisplay(d);
    Image source, dest;
    MakeBenchPicture(source, d, 480, 360, false);
    for (auto _ : state) {
        RotateImageByAngle(dest, source, 30, 0);
        benchmark::ClobberMemory();
    }
    // Divides by the 172,800 pixels of the source, whatever size the turned picture gets.
    PerPixel(state, 480 * 360);
}

void BM_DimBackBuffer(benchmark::State& state) {
    Display d;
    MakeBenchDisplay(d);
    for (auto _ : state) {
        // The buffer comes zeroed from calloc and is not filled first, unlike in
        // common_draw_bench, which also dims with 31 in place of 16.
        DimBackBuffer(d, 16);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

} // namespace

BENCHMARK(BM_IntoImage_SrcCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntoImage_ColourKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntoImage_Alpha16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntoImage_BothPlanes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Physical_Copy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateInPlace_Quarter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateByAngle_30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DimBackBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
