// The browser's image operations at 480 × 800, per pixel: the Image blit in each rule, the
// physical blit, the turns and the dimming (beside common_draw_bench's figures).
#include "browser/image_ops.h"
#include "common/draw.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr LONG kW = 480, kH = 800;

void MakeDisplay(Display& d) {
    d.mode = DisplayModeRawBuffer;
    d.screen_width = kW;
    d.screen_height = kH;
    d.x_step = 2;
    d.y_step = 2 * kW;
    d.pixel_count = kW * kH;
    d.back_buffer_bytes = kW * kH * 2;
    d.back_buffer = (WORD*)calloc(kW * kH, 2);
    ComputeDisplayOrigins(d);
    ApplyRotationGeometry(d, 0);
}

// Every kind of pixel: a colour ramp, the key in places, a plane transparent, opaque and
// in between.
void MakePicture(Image& img, const Display& d, LONG w, LONG h, bool plane) {
    CreateBlankImage(img, d, w, h, 0, TRUE, 32);
    for (LONG i = 0; i < w * h; i++) {
        img.pixels[i] = (WORD)(i * 2654435761u >> 16);
        img.alpha[i] = (BYTE)(i % 7 == 0 ? 0 : i % 5 == 0 ? 32 : i % 33);
        if (i % 11 == 0) img.pixels[i] = img.pixels[0];
    }
    if (!plane) img.alpha_bytes = 0;
}

void PerPixel(benchmark::State& state, double pixels) {
    state.counters["per_pixel"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed((int64_t)(state.iterations() * pixels));
}

void IntoImage(benchmark::State& state, bool planes, DWORD mode, BYTE alpha) {
    Display d;
    MakeDisplay(d);
    Image source, dest;
    MakePicture(source, d, kW, kH, planes);
    MakePicture(dest, d, kW, kH, planes);
    for (auto _ : state) {
        DrawImageIntoImage(dest, d, source, 0, 0, 0, 0, 0, 0, mode, alpha);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

void BM_IntoImage_SrcCopy(benchmark::State& s) {
    IntoImage(s, false, BlitSrcCopy, 32);
}
void BM_IntoImage_ColourKey(benchmark::State& s) {
    IntoImage(s, false, BlitColorKey, 32);
}
void BM_IntoImage_Alpha16(benchmark::State& s) {
    IntoImage(s, false, BlitCopy, 16);
}
void BM_IntoImage_BothPlanes(benchmark::State& s) {
    IntoImage(s, true, BlitCopy, 32);
}

void BM_Physical_Copy(benchmark::State& state) {
    Display d;
    MakeDisplay(d);
    Image source;
    MakePicture(source, d, kW, kH, false);
    for (auto _ : state) {
        DrawImagePhysical(source, d, 0, 0, 0, 0, 0, 0, BlitSrcCopy, 32);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

void BM_RotateInPlace_Quarter(benchmark::State& state) {
    Display d;
    MakeDisplay(d);
    Image img;
    MakePicture(img, d, kW, kH, false);
    for (auto _ : state) {
        RotateImageInPlace(img, 1);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

void BM_RotateByAngle_30(benchmark::State& state) {
    Display d;
    MakeDisplay(d);
    Image source, dest;
    MakePicture(source, d, 480, 360, false);
    for (auto _ : state) {
        RotateImageByAngle(dest, source, 30, 0);
        benchmark::ClobberMemory();
    }
    PerPixel(state, 480 * 360);
}

void BM_DimBackBuffer(benchmark::State& state) {
    Display d;
    MakeDisplay(d);
    for (auto _ : state) {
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
