// The device's cost per request while threads wait in GetMessage (2 and 30 threads over
// 300 windows, and after 60,000 resets of one timer), measured as the device's own CPU
// time and, where the machine lets a process count another's, the instructions it runs
// outside the kernel (a figure that a busy machine does not disturb); and the round trip
// of SendMessageW to another program, plain and through a third program's subclass.
#include "ipc/link.h"
#include "kernel/thread.h"
#include "test_phone.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr UINT WM_STOP = WM_APP + 99;
constexpr UINT PEER_DOUBLE = WM_APP + 3; // window_peer's echo doubles lParam

TestPhone g_phone;

// Nanoseconds the device has run on a CPU.
uint64_t DeviceCpuNs() {
    std::ifstream f("/proc/" + std::to_string(g_phone.device_pid) + "/schedstat");
    uint64_t ns = 0;
    f >> ns;
    return ns;
}

// A counter of the device's user-space instructions; -1 when the machine does not allow it.
int g_instructions = -1;

void OpenInstructions() {
    perf_event_attr a{};
    a.type = PERF_TYPE_HARDWARE;
    a.size = sizeof a;
    a.config = PERF_COUNT_HW_INSTRUCTIONS;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    g_instructions = (int)syscall(SYS_perf_event_open, &a, g_phone.device_pid, -1, -1, 0);
}

uint64_t DeviceInstructions() {
    uint64_t n = 0;
    if (g_instructions < 0 || read(g_instructions, &n, sizeof n) != (ssize_t)sizeof n) return 0;
    return n;
}

// Adds the device's cost per iteration since the marks to the state's counters.
struct DeviceCost {
    uint64_t ns = DeviceCpuNs(), instructions = DeviceInstructions();
    void Report(benchmark::State& state) const {
        double n = (double)state.iterations();
        state.counters["device_us"] = benchmark::Counter((double)(DeviceCpuNs() - ns) / 1000.0 / n);
        if (g_instructions >= 0)
            state.counters["device_instr"] =
                benchmark::Counter((double)(DeviceInstructions() - instructions) / n);
    }
};

struct Parked {
    std::vector<std::thread> threads;
    std::vector<DWORD> tids;
    std::vector<HWND> first_windows;
};

// threads threads, windows windows in all, each thread then waiting in GetMessageW.
bool Park(Parked& p, int threads, int windows) {
    std::atomic<int> ready{0};
    p.tids.assign(threads, 0);
    p.first_windows.assign(threads, 0);
    for (int t = 0; t < threads; t++) {
        int mine = windows / threads + (t < windows % threads ? 1 : 0);
        p.threads.emplace_back([&p, &ready, t, mine] {
            std::vector<HWND> made;
            for (int i = 0; i < mine; i++)
                made.push_back(CreateWindowExW(0, u"BenchWindow", u"", WS_POPUP, 0, 0, 1, 1, 0, 0,
                                               0, nullptr));
            p.tids[t] = GetCurrentThreadId();
            p.first_windows[t] = made.empty() ? 0 : made[0];
            ready++;
            MSG m;
            while (GetMessageW(&m, 0, 0, 0) > 0 && m.message != WM_STOP)
                DispatchMessageW(&m);
            for (HWND h : made)
                DestroyWindow(h);
        });
    }
    return WaitFor([&] { return ready == threads; }, 60000);
}

void Unpark(Parked& p) {
    for (DWORD tid : p.tids)
        PostThreadMessageW(tid, WM_STOP, 0, 0);
    for (auto& t : p.threads)
        t.join();
}

// range(0): threads waiting; range(1): timer resets made before measuring.
void BM_DeviceCpuPerRequest(benchmark::State& state) {
    Parked p;
    if (!Park(p, (int)state.range(0), 300)) {
        state.SkipWithError("the threads did not start");
        return;
    }
    for (int64_t i = 0; i < state.range(1); i++)
        SetTimer(p.first_windows[0], 1, 600000, nullptr);
    WireWriter ping;
    DeviceCost cost;
    for (auto _ : state)
        if (!LinkCall(OP_PING, ping)) state.SkipWithError("no phone");
    cost.Report(state);
    KillTimer(p.first_windows[0], 1);
    Unpark(p);
}

BENCHMARK(BM_DeviceCpuPerRequest)
    ->Args({2, 0})
    ->Args({30, 0})
    ->Args({30, 60000})
    ->ArgNames({"threads", "timer_resets"})
    ->Unit(benchmark::kMicrosecond);

HWND g_echo = 0;
LONG_PTR g_echo_own = 0;
int g_subclasser = -1;

// range(0): 1 to send through a subclass that a third program puts on the window.
void BM_SendRoundTrip(benchmark::State& state) {
    bool through = state.range(0) != 0;
    if (through && g_subclasser < 0) {
        g_subclasser = TestPhoneSpawn(g_phone, WINDOW_PEER, {"subclass", "BenchEcho", "pump"});
        WaitFor([] { return GetWindowLongW(g_echo, GWL_WNDPROC) != g_echo_own; });
    }
    if (through != (GetWindowLongW(g_echo, GWL_WNDPROC) != g_echo_own)) {
        state.SkipWithError("the subclass is not as asked");
        return;
    }
    LRESULT sum = 0;
    DeviceCost cost;
    for (auto _ : state)
        sum += SendMessageW(g_echo, PEER_DOUBLE, 0, 21);
    cost.Report(state);
    if (sum != 42 * (LRESULT)state.iterations()) state.SkipWithError("a wrong answer");
    state.SetLabel(through ? "through a subclass" : "plain");
}

BENCHMARK(BM_SendRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!TestPhoneStart(g_phone) || !WaitFor([] { return LinkAvailable(); })) {
        fprintf(stderr, "window_device_bench: no phone\n");
        TestPhoneStop(g_phone);
        return 1;
    }
    OpenInstructions();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchWindow";
    RegisterClassW(&wc);
    TestPhoneSpawn(g_phone, WINDOW_PEER, {"echo", "BenchEcho", "Echo"});
    WaitFor([] { return (g_echo = FindWindowW(u"BenchEcho", nullptr)) != 0; });
    g_echo_own = GetWindowLongW(g_echo, GWL_WNDPROC);
    benchmark::RunSpecifiedBenchmarks();
    TestPhoneStop(g_phone);
    benchmark::Shutdown();
    return 0;
}
