// The service's share of the phone's key and call paths on a phone: its volume-key hook
// on a key that it passes (every key of the phone pays it), and naming a ringing caller
// from 1000 contacts and a SIM copy of 250 entries (the caller screen waits for it).
#include "caller_names.h"
#include "pim_caches.h"
#include "service_globals.h"
#include "service_platform.h"
#include "test_phone.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM message, LPARAM data);

namespace {

HWND g_window = 0;

void BM_HookPassesAKey(benchmark::State& state) {
    g_service.VolumeControl = 1;
    KBDLLHOOKSTRUCT k{};
    k.vkCode = 0x41;
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyboardHookProc(HC_ACTION, WM_KEYDOWN, (LPARAM)&k));
}
BENCHMARK(BM_HookPassesAKey)->Unit(benchmark::kMicrosecond);

// A number no contact has, found as the SIM's last entry: the whole lookup runs.
void BM_NameACallerFromTheSim(benchmark::State& state) {
    for (auto _ : state)
        LookupCallerName(g_window, u"+15550249");
}
BENCHMARK(BM_NameACallerFromTheSim)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TestPhone phone;
    if (!TestPhoneStart(phone)) {
        fprintf(stderr, "no phone\n");
        return 1;
    }
    for (int i = 0; i < 1000; i++)
        TestPhoneCtl(phone, {"contact", "add", "Contact " + std::to_string(i),
                             "+4930" + std::to_string(1000000 + i)});
    auto copy = std::make_shared<SimCopy>();
    for (DWORD i = 0; i < 250; i++) {
        swprintf(copy->names[i], SIM_TEXT_CHARS, u"SIM %d", (int)i);
        swprintf(copy->numbers[i], SIM_TEXT_CHARS, u"+1555%04d", (int)i);
    }
    copy->count = 250;
    ResetServiceGlobals(g_service);
    PublishSimCopy(copy);
    g_window = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    PoomLogon(g_window);
    benchmark::RunSpecifiedBenchmarks();
    PoomLogoff();
    FreeSimCopies();
    benchmark::Shutdown();
    TestPhoneStop(phone);
    return 0;
}
