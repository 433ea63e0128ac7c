// From the display going off to the lock screen's first frame in the screen memory, on a
// phone with the real clock and the lock screen's stand-in (it fills its window with one
// colour). The service waits WakeUpDelayMS by design; the counter "over_delay_ms" is the
// time beyond it, whose goal is at most 50 ms.
#include "protocol/protocol.h"
#include "registry/registry.h"
#include "screen/snapshot.h"
#include "test_phone.h"
#include "test_screen.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

constexpr UINT STANDIN_USER_UNLOCK = PROTOCOL_BASE + 0x200;
constexpr uint16_t kStandInColour = 0xF81F;
constexpr double kWakeUpDelayMs = 500; // the setting's default

TestPhone* g_phone = nullptr;

uint16_t Centre() {
    ScreenPicture p;
    if (!ScreenUserSnapshot(&p) || p.pixels.empty()) return 0;
    return p.pixels[(p.height / 2) * p.width + p.width / 2];
}

HWND LockWindow() {
    return FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
}

// Unlocked, the display on, the stand-in hidden and its colour wiped off the screen.
bool Unlock() {
    HWND lock = LockWindow();
    if (lock && IsWindowVisible(lock)) PostMessageW(lock, STANDIN_USER_UNLOCK, 0, 0);
    if (!WaitFor([&] { return !IsWindowVisible(LockWindow()); })) return false;
    TestPhoneCtl(*g_phone, {"power", "display", "on"});
    return FillScreenMemory(0);
}

void BM_DisplayOffToFirstFrame(benchmark::State& state) {
    double over = 0;
    for (auto _ : state) {
        if (!Unlock()) {
            state.SkipWithError("the lock screen did not hide");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        TestPhoneCtl(*g_phone, {"power", "display", "off"});
        while (Centre() != kStandInColour) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
                state.SkipWithError("no frame");
                return;
            }
        }
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.SetIterationTime(ms / 1000);
        over += ms - kWakeUpDelayMs;
    }
    state.counters["over_delay_ms"] = over / (double)state.iterations();
}
BENCHMARK(BM_DisplayOffToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void Preset(LPCWSTR name, BYTE value) {
    HKEY key = 0;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegSetValueExW(key, name, 0, REG_BINARY, &value, 1);
    RegCloseKey(key);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TestPhone phone;
    if (!TestPhoneStart(phone, "default", true)) {
        fprintf(stderr, "no phone\n");
        return 1;
    }
    g_phone = &phone;
    std::error_code ec;
    std::filesystem::path target = phone.folder + "/fs/Program Files/Veyra/veyra.exe";
    std::filesystem::remove(target, ec);
    std::filesystem::create_symlink(TestBinDir() + "/../tests/veyra_standin", target, ec);
    Preset(u"BlankStart", 1);
    TestPhoneCtl(phone, {"start", "\\Program Files\\Veyra\\Corvel2.exe"});
    if (!WaitFor([] { return LockWindow() != 0; })) {
        fprintf(stderr, "no lock screen\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TestPhoneStop(phone);
    return 0;
}
