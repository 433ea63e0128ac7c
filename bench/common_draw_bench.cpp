// The lock screen's frame budget: full-screen blits and fills onto the back buffer at
// 480 × 800, per frame and per pixel, beside a plain memcpy and (when built with pixman)
// pixman's OVER of a premultiplied picture onto RGB565.
#include "common/draw.h"
#include "common/image.h"
#include "bench_frame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef VEYRA_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr LONG kW = kBenchWidth, kH = kBenchHeight;

void Blit(benchmark::State& state, bool with_plane, DWORD mode, BYTE alpha, bool blended = false) {
    Display d;
    MakeBenchDisplay(d, (BYTE)state.range(0));
    Image img;
    MakeBenchPicture(img, d, d.logical_width, d.logical_height, with_plane);
    if (blended)
        for (LONG i = 0; i < kW * kH; i++)
            img.alpha[i] = (BYTE)(1 + i % 31);
    for (auto _ : state) {
        DrawImageRect(img, d, 0, 0, 0, 0, 0, 0, mode, alpha);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

void BM_DrawImageRect_AlphaPlane(benchmark::State& state) {
    Blit(state, true, BlitCopy, 32);
}
void BM_DrawImageRect_AlphaPlaneBlended(benchmark::State& state) {
    Blit(state, true, BlitCopy, 32, true);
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

// The whole screen in the brush, opaque (32) or blended.
void BM_FillDisplayRect(benchmark::State& state) {
    Display d;
    MakeBenchDisplay(d);
    Brush brush;
    InitBrush(brush, 0x39E7);
    SelectBrush(d, &brush);
    for (auto _ : state) {
        FillDisplayRect(d, 0, 0, kW, kH, (BYTE)state.range(0));
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

// One column of a picture stretched across the screen: every row one colour.
void BM_DrawImage_Column(benchmark::State& state) {
    Display d;
    MakeBenchDisplay(d);
    Image img;
    MakeBenchPicture(img, d, 4, kH, false);
    for (auto _ : state) {
        DrawImage(img, d, 0, 0, 1, kW, kH, BlitCopy, 32);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

// The whole back buffer dimmed in place, as the fade does each step.
void BM_DimBackBuffer(benchmark::State& state) {
    Display d;
    MakeBenchDisplay(d);
    for (LONG i = 0; i < kW * kH; i++)
        d.back_buffer[i] = (WORD)(i * 2654435761u >> 16);
    for (auto _ : state) {
        DimBackBuffer(d, 31);
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

[[gnu::noinline]] void CopyFrame(WORD* to, const WORD* from) {
    memcpy(to, from, (size_t)kW * kH * 2);
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<WORD> from((size_t)kW * kH, 0x1234), to((size_t)kW * kH);
    for (auto _ : state) {
        CopyFrame(to.data(), from.data());
        benchmark::ClobberMemory();
    }
    PerPixel(state, kW * kH);
}

#ifdef VEYRA_BENCH_PIXMAN
// The same kind of picture as the alpha-plane blit, premultiplied as pixman wants it.
void BM_Pixman_Over(benchmark::State& state) {
    Display d;
    MakeBenchDisplay(d);
    Image img;
    MakeBenchPicture(img, d, kW, kH, true);
    std::vector<uint32_t> argb((size_t)kW * kH);
    for (LONG i = 0; i < kW * kH; i++) {
        uint32_t p = img.pixels[i], a = std::min<uint32_t>(img.alpha[i], 32);
        uint32_t r = ((p >> 11) << 3) * a / 32, g = (((p >> 5) & 63) << 2) * a / 32,
                 b = ((p & 31) << 3) * a / 32;
        argb[i] = (std::min<uint32_t>(a * 8, 255) << 24) | r << 16 | g << 8 | b;
    }
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, argb.data(), kW * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, (uint32_t*)d.back_buffer, kW * 2);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    PerPixel(state, kW * kH);
}
BENCHMARK(BM_Pixman_Over)->Unit(benchmark::kMicrosecond);
#endif

// Turn 0 and a quarter turn (the other loop order).
BENCHMARK(BM_DrawImageRect_AlphaPlane)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageRect_AlphaPlaneBlended)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageRect_AlphaPlaneKeyed)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageRect_GlobalAlpha)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageRect_ColourKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageRect_Copy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillDisplayRect)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImage_Column)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DimBackBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
