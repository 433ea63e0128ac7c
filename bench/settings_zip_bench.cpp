// The archive reader and writer on the default theme's pictures (a theme package's size),
// each against the outside tool doing the same job. The tools' figures include their
// process start, which a person running them pays too.
#include "phone_folder.h"
#include "zip_reader.h"
#include "zip_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The input for all four benchmarks: the pictures under /src/gfx, with their names relative to
// /src. Keeping the gfx/ prefix gives our archive the same entry names as the zip tool's.
struct Theme {
    PhoneFolder phone;
    std::vector<std::u16string> names; // archive names, "gfx/..."
    double megabytes = 0;
    Theme() {
        fs::create_directories(phone.fs + "/src");
        fs::copy(VEYRA_THEME_GFX, phone.fs + "/src/gfx", fs::copy_options::recursive);
        for (const auto& e : fs::recursive_directory_iterator(phone.fs + "/src/gfx")) {
            if (!e.is_regular_file()) continue;
            std::string rel = fs::relative(e.path(), phone.fs + "/src").generic_string();
            // Each byte becomes one UTF-16 unit, which is right only for ASCII file names.
            names.push_back(std::u16string(rel.begin(), rel.end()));
            megabytes += double(e.file_size()) / (1 << 20);
        }
    }
};

Theme& TheTheme() {
    static Theme theme;
    return theme;
}

// Seconds per iteration of each benchmark, for the ratios printed at the end.
std::map<std::string, double> g_seconds;

// Packs all the pictures into one archive; true only if each add and the close succeed.
bool Pack(Theme& t, const char16_t* archive) {
    ZipHandle* w = ZipWriterCreateFile(archive, nullptr);
    if (!w) return false;
    bool ok = true;
    for (const std::u16string& name : t.names) {
        std::u16string source = u"\\src\\" + name;
        // ok stands last so that the add still runs after an earlier failure, and the handle is
        // closed in either case.
        ok = ZipWriterAddFile(w, name.c_str(), source.c_str()) == ZipSuccess && ok;
    }
    return ZipWriterClose(w) == ZipSuccess && ok;
}

// Times body with its own clock, so the average kept for the ratios leaves out the clean-up. A
// later call with the same key replaces the earlier average.
template <typename Body> void Measure(benchmark::State& state, const char* key, Body body) {
    Theme& t = TheTheme();
    int round = 0;
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!body(t, round++)) state.SkipWithError("the job failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Removing the output untimed makes each round write new files instead of replacing old
        // ones.
        state.PauseTiming();
        fs::remove_all(t.phone.fs + "/out");
        fs::remove(t.phone.fs + "/p.zip");
        state.ResumeTiming();
    }
    if (state.iterations()) g_seconds[key] = total / double(state.iterations());
    // The flags turn the figure into seconds per megabyte: 10 MB over 4 rounds in 2 s is 20 MB/s,
    // inverted to 0.05 s.
    state.counters["per_MB"] = benchmark::Counter(
        t.megabytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(t.names.size()) + " files");
}

// Packs a.zip on the first call only; later calls return that same result, even a failure.
// Measure's clean-up leaves this archive in place for both extracting benchmarks.
bool EnsureArchive(Theme& t) {
    static bool made = Pack(t, u"\\a.zip");
    return made;
}

void BM_ReaderExtractAll(benchmark::State& state) {
    Measure(state, "reader", [](Theme& t, int) {
        if (!EnsureArchive(t)) return false;
        ZipHandle* h = ZipReaderOpenFile(u"\\a.zip", nullptr);
        if (!h) return false;
        ZipReaderSetBaseDir(h, u"\\out");
        ZipEntryInfo info;
        // Entry -1 yields the number of entries in info.index. The loop copies it to n first,
        // because each later lookup overwrites info.
        ZipReaderGetEntry(h, -1, &info);
        bool ok = true;
        for (int i = 0, n = info.index; i < n; ++i)
            ok = ZipReaderGetEntry(h, i, &info) == ZipSuccess &&
                 ZipReaderExtractToFile(h, i, info.name) == ZipSuccess && ok;
        ZipReaderClose(h);
        return ok;
    });
}

void BM_UnzipTool(benchmark::State& state) {
    Measure(state, "unzip", [](Theme& t, int) {
        if (!EnsureArchive(t)) return false;
        // The o flag overwrites without asking; a prompt would stall the run.
        std::string command =
            "/usr/bin/unzip -qo " + t.phone.fs + "/a.zip -d " + t.phone.fs + "/out";
        return std::system(command.c_str()) == 0;
    });
}

void BM_WriterPack(benchmark::State& state) {
    Measure(state, "writer", [](Theme& t, int) { return Pack(t, u"\\p.zip"); });
}

void BM_ZipTool(benchmark::State& state) {
    Measure(state, "zip", [](Theme& t, int) {
        // Changing to src first makes the stored names start with gfx/.
        std::string command =
            "cd " + t.phone.fs + "/src && /usr/bin/zip -q -r -8 " + t.phone.fs + "/p.zip gfx";
        return std::system(command.c_str()) == 0;
    });
}

// Wall time is used because the tools work in child processes, whose CPU time is not counted as
// this process's.
BENCHMARK(BM_ReaderExtractAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriterPack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipTool)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Prints our time divided by the tool's, so 0.50 means half the time. If a filter left either
    // one out, nothing is printed; count is asked first because indexing the map would add a
    // missing key.
    auto ratio = [](const char* ours, const char* tool) {
        if (g_seconds.count(ours) && g_seconds.count(tool) && g_seconds[tool] > 0)
            std::printf("%s / %s: %.2f\n", ours, tool, g_seconds[ours] / g_seconds[tool]);
    };
    ratio("reader", "unzip");
    ratio("writer", "zip");
    benchmark::Shutdown();
    return 0;
}
