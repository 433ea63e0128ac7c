// What preparing the lock screen's pictures costs: loading a full-screen PNG with alpha
// and a JPEG, rendering a line of text with and without its shadow, and blurring a text
// image for a halo. Each figure is per call.
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/text_render.h"
#include "font/font.h"
#include "ipc/link.h"
#include "picture_files.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace {

// A display of the default phone's size with no screen behind it.
struct BenchDisplay {
    Display d;
    BenchDisplay() {
        d.screen_width = d.logical_width = 480;
        d.screen_height = d.logical_height = 800;
    }
};

// A phone file system in a temporary folder holding the two wallpapers.
struct Pictures {
    std::string folder;
    Pictures() {
        char tmpl[] = "/tmp/veyra-bench-XXXXXX";
        folder = mkdtemp(tmpl);
        std::filesystem::create_directories(folder + "/fs");
        TestPicture p = SolidPicture(480, 800, 0);
        for (unsigned y = 0; y < 800; y++)
            for (unsigned x = 0; x < 480; x++)
                p.argb[y * 480 + x] =
                    (uint32_t)((x + y) & 0xFF) << 24 | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40;
        WriteBytes(folder + "/fs/wall.png", PngBytes(p, true));
        WriteBytes(folder + "/fs/wall.jpg", JpegBytes(p, 90));
        LinkSetDeviceFolder(folder);
    }
    ~Pictures() { std::filesystem::remove_all(folder); }
};

Pictures& Files() {
    static Pictures p;
    return p;
}

const char16_t kLine[] = u"Missed call from Anna Berg at 12:45 today"; // 40 characters

void LoadPng(benchmark::State& state) {
    Files();
    BenchDisplay b;
    Image img;
    for (auto _ : state)
        if (!LoadImageFile(img, b.d, u"\\wall.png", 1, 480, 800, FALSE))
            state.SkipWithError("load failed");
}

void LoadJpeg(benchmark::State& state) {
    Files();
    BenchDisplay b;
    Image img;
    for (auto _ : state)
        if (!LoadImageFile(img, b.d, u"\\wall.jpg", 1, 480, 800, FALSE))
            state.SkipWithError("load failed");
}

void Text(benchmark::State& state) {
    BenchDisplay b;
    Image img;
    BOOL shadow = state.range(0) != 0;
    for (auto _ : state)
        if (!RenderText(img, b.d, 20, FW_NORMAL, RGB(255, 255, 255), kLine, DT_SINGLELINE, 0, 0, 0,
                        0, shadow, shadow ? 2 : 0))
            state.SkipWithError("render failed");
}

void Blur(benchmark::State& state) {
    BenchDisplay b;
    Image text, out;
    RenderText(text, b.d, 24, FW_BOLD, RGB(99, 99, 99), u"Slide to unlock", DT_SINGLELINE, 200, 50,
               0, 0, FALSE, 0);
    MakeAlphaFromColorKey(text, 14);
    for (auto _ : state)
        BlurImage(out, b.d, text, state.range(0));
}

} // namespace

BENCHMARK(LoadPng)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(Text)->Arg(0)->Arg(1)->ArgName("shadow")->Unit(benchmark::kMicrosecond);
BENCHMARK(Blur)->Arg(2)->Arg(4)->ArgName("kernel")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
