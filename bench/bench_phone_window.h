// The phone of the benchmarks that present frames: started with the default profile, its
// screen mapped, and a shown window of the class the program draws through.
#pragma once

#include "screen/screen.h"
#include "test_phone.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// The window, or 0 (with a line on stderr naming the benchmark) when the phone did not start.
inline HWND StartBenchPhoneWindow(TestPhone& phone, const char* bench, LPCWSTR window_class,
                                  bool install) {
    if (!TestPhoneStart(phone, "default", install) ||
        !WaitFor([] { return ScreenMap() != nullptr; })) {
        fprintf(stderr, "%s: no phone\n", bench);
        TestPhoneStop(phone);
        return 0;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = window_class;
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(0, window_class, window_class, 0, 0, 0, 480, 800, 0, 0, 0, nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

// The whole run of a benchmark program drawing through one window: the phone and window
// up, the benchmarks, both down. The window is kept in *window for the benchmarks.
inline int RunBenchmarksOnPhoneWindow(int argc, char** argv, const char* bench,
                                      LPCWSTR window_class, bool install, HWND* window) {
    benchmark::Initialize(&argc, argv);
    TestPhone phone;
    *window = StartBenchPhoneWindow(phone, bench, window_class, install);
    if (!*window) return 1;
    benchmark::RunSpecifiedBenchmarks();
    DestroyWindow(*window);
    TestPhoneStop(phone);
    benchmark::Shutdown();
    return 0;
}
