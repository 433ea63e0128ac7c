// The lock screen's frame budget: full-screen blits onto the back buffer at 480 × 800,
// per frame and per pixel.
#include "common/draw.h"
#include "common/image.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr LONG kW = 480, kH = 800;

void MakeDisplay(Display& d, BYTE turn) {
    d.mode = DisplayModeRawBuffer;
    d.screen_width = kW;
    d.screen_height = kH;
    d.x_step = 2;
    d.y_step = 2 * kW;
    d.pixel_count = kW * kH;
    d.back_buffer_bytes = kW * kH * 2;
    d.back_buffer = (WORD*)calloc(kW * kH, 2);
    ComputeDisplayOrigins(d);
    ApplyRotationGeometry(d, turn);
}

// A picture with every kind of pixel: a ramp of colours, a key colour in places and an
// alpha plane that is transparent, opaque and in between.
void MakePicture(Image& img, const Display& d, LONG w, LONG h) {
    CreateBlankImage(img, d, w, h, 0, TRUE, 32);
    for (LONG i = 0; i < w * h; i++) {
        img.pixels[i] = (WORD)(i * 2654435761u >> 16);
        img.alpha[i] = (BYTE)(i % 7 == 0 ? 0 : i % 5 == 0 ? 32 : i % 33);
        if (i % 11 == 0) img.pixels[i] = img.pixels[0];
    }
}

void PerPixel(benchmark::State& state, double pixels) {
    state.counters["per_pixel"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed((int64_t)(state.iterations() * pixels));
}

void Blit(benchmark::State& state, bool with_plane, DWORD mode, BYTE alpha) {
    Display d;
    MakeDisplay(d, (BYTE)state.range(0));
    Image img;
    MakePicture(img, d, d.logical_width, d.logical_height);
    if (!with_plane) img.alpha_bytes = 0;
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
