// From the display going off to the lock screen's first frame in the screen memory, on a
// phone with the real clock: with the lock screen's stand-in (it fills its window with one
// colour) and with the real veyra. The service waits WakeUpDelayMS by design; the counter
// "over_delay_ms" is the time beyond it, whose goal is at most 50 ms.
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
#include <memory>

namespace {

constexpr UINT STANDIN_USER_UNLOCK = PROTOCOL_BASE + 0x200;
// What the screen holds before: neither the stand-in's colour nor veyra's centre.
constexpr uint16_t kFill = 0x0821;
constexpr double kWakeUpDelayMs = 500; // the setting's default

enum LockProgram { STAND_IN, VEYRA };

// One phone at a time, for the lock program the running benchmark measures.
std::unique_ptr<TestPhone> g_phone;
int g_phone_program = -1;

uint16_t Centre() {
    ScreenPicture p;
    if (!ScreenUserSnapshot(&p) || p.pixels.empty()) return kFill;
    return p.pixels[(p.height / 2) * p.width + p.width / 2];
}

HWND LockWindow() {
    return FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
}

void Preset(LPCWSTR name, BYTE value) {
    HKEY key = 0;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegSetValueExW(key, name, 0, REG_BINARY, &value, 1);
    RegCloseKey(key);
}

// A phone with the suite, the stand-in in veyra's place unless the real one is measured,
// and the service running with the lock screen started hidden.
bool PhoneFor(int program) {
    if (g_phone && g_phone_program == program) return true;
    if (g_phone) TestPhoneStop(*g_phone);
    g_phone = std::make_unique<TestPhone>();
    g_phone_program = program;
    if (!TestPhoneStart(*g_phone, "default", true)) return false;
    if (program == STAND_IN) {
        std::error_code ec;
        std::filesystem::path target = g_phone->folder + "/fs/Program Files/Veyra/veyra.exe";
        std::filesystem::remove(target, ec);
        std::filesystem::create_symlink(TestBinDir() + "/../tests/veyra_standin", target, ec);
        if (ec) return false;
    }
    Preset(u"BlankStart", 1);
    TestPhoneCtl(*g_phone, {"start", "\\Program Files\\Veyra\\Corvel2.exe"});
    return WaitFor([] { return LockWindow() != 0; });
}

// Unlocked, the display on, the lock screen hidden and its frame wiped off the screen.
bool Unlock(int program) {
    HWND lock = LockWindow();
    if (lock && IsWindowVisible(lock)) {
        if (program == STAND_IN)
            PostMessageW(lock, STANDIN_USER_UNLOCK, 0, 0);
        else
            TestPhoneCtl(*g_phone, {"start", "\\Program Files\\Veyra\\Corvel2.exe", "-unlock"});
    }
    if (!WaitFor([&] { return !IsWindowVisible(LockWindow()); })) return false;
    TestPhoneCtl(*g_phone, {"power", "display", "on"});
    return FillScreenMemory(kFill);
}

void BM_DisplayOffToFirstFrame(benchmark::State& state) {
    const int program = (int)state.range(0);
    if (!PhoneFor(program)) {
        state.SkipWithError("no phone with its lock screen");
        return;
    }
    double over = 0;
    for (auto _ : state) {
        if (!Unlock(program)) {
            state.SkipWithError("the lock screen did not hide");
            return;
        }
        auto start = std::chrono::steady_clock::now();
        TestPhoneCtl(*g_phone, {"power", "display", "off"});
        while (Centre() == kFill) {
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
BENCHMARK(BM_DisplayOffToFirstFrame)
    ->ArgName("veyra")
    ->Arg(STAND_IN)
    ->Arg(VEYRA)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_phone) TestPhoneStop(*g_phone);
    return 0;
}
