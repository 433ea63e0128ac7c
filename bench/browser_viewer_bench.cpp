// The viewer at 480 × 800 on a test phone: one eight-frame slide between two screen-sized
// pictures (no frame delay), the decode of a 2048 × 1536 JPEG fitted to the screen (what a
// move to a neighbour waits for after its slide), the zoom's start (the decode at twice the
// fitted size) and one step, the wallpaper bitmap of a full screen, and the two frames of a
// slot's animated turn without their pauses. A slide frame should cost about two
// screen-sized copies, the chrome and a present (common_present_bench).
#include "bench_browser.h"
#include "browser/browser_globals.h"
#include "browser/browser_list_view.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "browser/browser_steps.h"
#include "browser/browser_lists.h"
#include "browser/image_ops.h"
#include "browser/viewer.h"
#include "common/draw.h"
#include "test_phone.h"
#include "test_pictures.h"
#include "text/wstring.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

TestPhone g_phone;

void PrepareViewer() {
    BrowserGlobals& g = g_browser;
    PrepareBenchBrowser();
    g.StartPending = 0;
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\BenchView");
    LoadTN(0);
    OpenViewer(0);
    g.ViewMode = ViewPicture;
}

void BM_SlideEightFrames(benchmark::State& state) {
    PrepareViewer();
    for (auto _ : state) {
        SlideImages(CurrentSlot(), NextSlot(), 0, 0, 0, 0, 1, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter(8.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_NeighbourDecode(benchmark::State& state) {
    PrepareViewer();
    for (auto _ : state) {
        LoadSlotTurned(g_browser.viewer.Next, 0, u"\\BenchView\\b-large.jpg");
        benchmark::ClobberMemory();
    }
}

void BM_StartZoom(benchmark::State& state) {
    PrepareViewer();
    for (auto _ : state) {
        LeaveZoom();
        StartZoom(0x26);
        benchmark::ClobberMemory();
    }
}

void BM_StepZoom(benchmark::State& state) {
    PrepareViewer();
    StartZoom(0x26);
    for (auto _ : state) {
        state.PauseTiming();
        if (g_browser.viewer.ZoomWidth >= g_browser.viewer.ZoomMaxWidth - 64) {
            LeaveZoom();
            StartZoom(0x26);
        }
        state.ResumeTiming();
        StepZoom(0x26);
        benchmark::ClobberMemory();
    }
}

void BM_SaveWallpaperBitmap(benchmark::State& state) {
    PrepareViewer();
    const Image& screen = CurrentSlot();
    for (auto _ : state) {
        SaveImageBmp(screen, u"\\Program Files\\Veyra\\bench.bmp");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (54 + 480 * 3 * 800));
}

void BM_TurnFrames(benchmark::State& state) {
    PrepareViewer();
    BrowserGlobals& g = g_browser;
    for (auto _ : state) {
        for (int angle : {30, 60}) {
            RotateImageByAngle(g.images.ZoomSource, CurrentSlot(), angle, 0);
            BeginFrame(g.display);
            ClearBackBuffer(g.display, 0);
            DrawImageRect(g.images.ZoomSource, g.display, 0, 0, 0, 0, 0, 0, BlitSrcCopy, 32);
            EndFrame(g.display);
            PresentFrame(g.display);
        }
        RotateImageInPlace(CurrentSlot(), 1);
        RotateImageInPlace(CurrentSlot(), 4);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SlideEightFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NeighbourDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWallpaperBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnFrames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!TestPhoneStart(g_phone, "default", true)) {
        fprintf(stderr, "browser_viewer_bench: no phone\n");
        TestPhoneStop(g_phone);
        return 1;
    }
    TestPicture screen = QuadrantPicture(480, 800, 0xF800, 0x07E0, 0x001F, 0xFFE0);
    WritePhonePicture(g_phone, "\\BenchView\\a-screen.png", screen, PictureFormat::Png);
    WritePhonePicture(g_phone, "\\BenchView\\c-screen.png", screen, PictureFormat::Png);
    WritePhonePicture(g_phone, "\\BenchView\\b-large.jpg",
                      QuadrantPicture(2048, 1536, 0xF800, 0x07E0, 0x001F, 0xFFE0),
                      PictureFormat::Jpeg);
    benchmark::RunSpecifiedBenchmarks();
    TestPhoneStop(g_phone);
    benchmark::Shutdown();
    return 0;
}
