// The theme save and the staged load (its copies included) of the default theme, run on
// the calling thread on a phone, per job and per megabyte of pictures.
#include "store_tasks.h"
#include "store_ui.h"
#include "store_values.h"
#include "theme_package.h"

#include "file/files.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "test_phone.h"
#include "text/wstring.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The setup shared by both benchmarks: a phone folder with the theme's pictures copied under
// install. bytes is the total size of those pictures and serves as the work done per iteration.
struct ThemeBench {
    ScopedTestPhone phone;
    std::string install;
    int64_t bytes = 0;
    ThemeBench() {
        install = phone.phone.folder + "/fs/Program Files/Veyra";
        fs::create_directories(install);
        fs::copy(VEYRA_THEME_GFX, install + "/gfx", fs::copy_options::recursive);
        for (const auto& e : fs::recursive_directory_iterator(install + "/gfx"))
            if (e.is_regular_file()) bytes += (int64_t)e.file_size();
        // The settings key is made here, before BM_ThemeStagedLoad writes its LoadTheme value
        // under it.
        HKEY key = 0;
        RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr);
        RegCloseKey(key);
        ResetStoreGlobals();
        GetExeDirectory();
        StringCchCopyW(g_values.ClockPath, 50, u"clock\\");
        g_values.Clock2Path[0] = 0;
    }
};

// Built on the first call and kept until exit, so the copying stays outside the timed loops.
ThemeBench& Bench() {
    static ThemeBench bench;
    return bench;
}

// Runs one whole save on the calling thread, in order: request, work, completion, then the queued
// UI tasks. SaveFailed is read only after all of them; a refused request returns before any work.
bool SaveOnce() {
    ResetThemeJob(g_theme_job);
    if (!RequestThemeSave()) return false;
    SaveThemeEvent();
    SaveThemeDone();
    RunStoreUiTasks();
    return g_theme_job.SaveFailed == 0;
}

void BM_ThemeSave(benchmark::State& state) {
    ThemeBench& b = Bench();
    for (auto _ : state)
        if (!SaveOnce()) state.SkipWithError("the save failed");
    state.SetBytesProcessed(state.iterations() * b.bytes);
}
BENCHMARK(BM_ThemeSave)->Unit(benchmark::kMillisecond);

void BM_ThemeStagedLoad(benchmark::State& state) {
    ThemeBench& b = Bench();
    // Saving first makes the package to load, so this benchmark also works when run alone.
    if (!SaveOnce()) {
        state.SkipWithError("no package");
        return;
    }
    fs::create_directories(b.phone.phone.folder + "/fs/My Documents");
    // The library may call this function several times while choosing an iteration count; without
    // overwrite_existing the second copy would throw.
    fs::copy_file(b.install + "/theme.veyra", b.phone.phone.folder + "/fs/My Documents/t.veyra",
                  fs::copy_options::overwrite_existing);
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", u"\\My Documents\\t.veyra");
    for (auto _ : state) {
        // A fresh job each round keeps an earlier round's LoadFailed out of the test below.
        ResetThemeJob(g_theme_job);
        if (!LoadChosenTheme()) {
            state.SkipWithError("not started");
            break;
        }
        LoadThemeEvent();
        RunStoreUiTasks();
        if (g_theme_job.LoadFailed) {
            state.SkipWithError("the load failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * b.bytes);
}
BENCHMARK(BM_ThemeStagedLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
