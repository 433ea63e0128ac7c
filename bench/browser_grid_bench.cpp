// The thumbnail grid at 480 × 800 on a test phone: one worker pass over 100 pictures (50
// JPEG and 50 PNG of 480 × 800, per pass and per picture), LoadTN of a folder of 1,000
// files, one grid frame with the chrome, and one list scroll of a row. Read the pass beside
// common_text_image_bench's decoding figures: it should cost about the sum of its decodes.
#include "bench_browser.h"
#include "browser/browser_globals.h"
#include "browser/browser_steps.h"
#include "browser/browser_list_view.h"
#include "browser/browser_lists.h"
#include "browser/browser_shell.h"
#include "browser/browser_skin.h"
#include "test_phone.h"
#include "test_pictures.h"
#include "text/wstring.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// main starts this phone, has MakeFixtures write three folders into it and only then runs the
// benchmarks, which depend on those files. Each benchmark resets g_browser through
// PrepareBenchBrowser, points BrowsedFolder at one of the folders and times a thumbnail pass, a
// folder load or a draw. The folder names and file counts in the benchmarks have to match those in
// MakeFixtures.
TestPhone g_phone;

// LoadTN is given no path, so the folder has to be in BrowsedFolder before the call.
void Browse(LPCWSTR folder) {
    StringCchCopyW(g_browser.BrowsedFolder, MAX_PATH, folder);
    LoadTN(0);
}

void BM_WorkerPass100(benchmark::State& state) {
    PrepareBenchBrowser();
    Browse(u"\\Bench100");
    for (auto _ : state) {
        // Cleared before each pass, so that an abort flag left set cannot carry over into the
        // measured one.
        g_browser.ThumbnailAbort = 0;
        DrawThumbnailPass();
        benchmark::ClobberMemory();
    }
    // Counts the pictures the browser holds and not a fixed 100, so the per-picture rate follows
    // what was really listed.
    state.SetItemsProcessed(state.iterations() * g_browser.PictureCount);
}

void BM_LoadTN1000(benchmark::State& state) {
    PrepareBenchBrowser();
    for (auto _ : state) {
        Browse(u"\\Bench1000");
        benchmark::ClobberMemory();
    }
    // The 1000 is the number of files MakeFixtures writes into this folder; change both together.
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_GridFrame(benchmark::State& state) {
    PrepareBenchBrowser();
    // The folder is loaded once, outside the loop, so the figure holds no listing cost.
    Browse(u"\\Bench1000");
    g_browser.ViewMode = ViewGrid;
    g_browser.BarsAlpha = 32;
    for (auto _ : state) {
        DrawListView();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ListScrollOneRow(benchmark::State& state) {
    PrepareBenchBrowser();
    BrowserGlobals& g = g_browser;
    StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\BenchSounds");
    LoadFileList();
    g.ViewMode = ViewFiles;
    // An unmeasured first draw at the top, so that the loop starts from a list already drawn.
    DrawFileList(0);
    LONG row = 0;
    for (auto _ : state) {
        // Row runs 1 to 39 and then back to 0, so 39 of 40 iterations move by one row and the last
        // jumps back to the top. The offset is negative: row 3 with a row height of 60 gives -180.
        row = (row + 1) % 40;
        DrawFileList(-row * g.ListRowHeight);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_WorkerPass100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTN1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFrame);
BENCHMARK(BM_ListScrollOneRow);

void MakeFixtures() {
    TestPicture picture = QuadrantPicture(480, 800, 0xF800, 0x07E0, 0x001F, 0xFFE0);
    for (int i = 0; i < 50; i++) {
        WritePhonePicture(g_phone, "\\Bench100\\j" + std::to_string(i) + ".jpg", picture,
                          PictureFormat::Jpeg);
        WritePhonePicture(g_phone, "\\Bench100\\p" + std::to_string(i) + ".png", picture,
                          PictureFormat::Png);
    }
    TestPicture small = SolidTestPicture(8, 8, 0xF800);
    // Counting from 10000 keeps every name five digits long (10000 to 10999), so sorting by name
    // and by number gives the same order.
    for (int i = 0; i < 1000; i++)
        WritePhonePicture(g_phone, "\\Bench1000\\" + std::to_string(10000 + i) + ".png", small,
                          PictureFormat::Png);
    for (int i = 0; i < 80; i++) {
        std::filesystem::path host =
            PhoneHostPath(g_phone, "\\BenchSounds\\s" + std::to_string(100 + i) + ".wav");
        // An ofstream does not create missing folders, so the parent has to exist first; repeating
        // the call for an existing folder does no harm.
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host) << "x";
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!TestPhoneStart(g_phone, "default", true)) {
        fprintf(stderr, "browser_grid_bench: no phone\n");
        TestPhoneStop(g_phone);
        return 1;
    }
    MakeFixtures();
    benchmark::RunSpecifiedBenchmarks();
    TestPhoneStop(g_phone);
    benchmark::Shutdown();
    return 0;
}
