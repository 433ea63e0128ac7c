// What the drawing benchmarks share: a back buffer without a screen, a picture with every
// kind of pixel, and the per-pixel counter.
#pragma once

#include "common/display.h"
#include "common/image.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

constexpr LONG kBenchWidth = 480, kBenchHeight = 800;

inline void MakeBenchDisplay(Display& d, BYTE turn = 0) {
    d.mode = DisplayModeRawBuffer;
    d.screen_width = kBenchWidth;
    d.screen_height = kBenchHeight;
    d.x_step = 2;
    d.y_step = 2 * kBenchWidth;
    d.pixel_count = kBenchWidth * kBenchHeight;
    d.back_buffer_bytes = kBenchWidth * kBenchHeight * 2;
    d.back_buffer = (WORD*)calloc(kBenchWidth * kBenchHeight, 2);
    ComputeDisplayOrigins(d);
    ApplyRotationGeometry(d, turn);
}

// A ramp of colours, the key colour in places and an alpha plane that is transparent,
// opaque and in between (dropped without plane).
inline void MakeBenchPicture(Image& img, const Display& d, LONG w, LONG h, bool plane = true) {
    CreateBlankImage(img, d, w, h, 0, TRUE, 32);
    for (LONG i = 0; i < w * h; i++) {
        img.pixels[i] = (WORD)(i * 2654435761u >> 16);
        img.alpha[i] = (BYTE)(i % 7 == 0 ? 0 : i % 5 == 0 ? 32 : i % 33);
        if (i % 11 == 0) img.pixels[i] = img.pixels[0];
    }
    if (!plane) img.alpha_bytes = 0;
}

inline void PerPixel(benchmark::State& state, double pixels) {
    state.counters["per_pixel"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed((int64_t)(state.iterations() * pixels));
}
