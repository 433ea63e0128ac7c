// One caller-screen frame at 480 × 800 in each CallerID mode (a known caller with the
// fallback picture, the two-button controls), and one ringer volume overlay frame, with
// the installed default theme in the GDI mode.
#include "call_screens.h"
#include "common/display.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "bench_lockscreen.h"
#include "bench_phone_window.h"
#include "registry/state.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

namespace {

// Times drawing alone: each benchmark puts the shared g_lock into the state of one screen, calls
// DrawFrame in the measured loop and resets g_lock after it. main gives the runner the address of
// g_window and Prepare passes that window on, so the benchmarks have to be started through main. A
// frame that is not presented is reported as an error.
HWND g_window = 0;

bool Prepare(LockGlobals& g) {
    return PrepareBenchLockScreen(g, g_window, DisplayModeGdi);
}

void BM_CallerScreenFrame(benchmark::State& state) {
    LockGlobals& g = g_lock;
    if (!Prepare(g)) {
        state.SkipWithError("the display does not open");
        return;
    }
    // The mode, 1 to 3 from the Arg list, is set before RunIncomingCaller so that the screen is
    // set up under it.
    g.settings.CallerID = (BYTE)state.range(0);
    g.modes.CallType = CallIncomingUnlocked;
    g.modes.ScreenState = ScreenIncomingCall;
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"IncomingName",
                      u"Ann Example");
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"IncomingNumber",
                      u"5551234");
    // Runs before the measured loop, so the set-up and the fold-in stay out of the frame time.
    RunIncomingCaller(g); // with its fold-in
    for (auto _ : state)
        if (!DrawFrame(g, AlphaOpaque, AlphaOpaque)) state.SkipWithError("no frame presented");
    state.SetLabel(state.range(0) == 1   ? "full picture"
                   : state.range(0) == 2 ? "beside"
                                         : "framed");
    ResetLockGlobals(g);
}

BENCHMARK(BM_CallerScreenFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_RingerVolumeFrame(benchmark::State& state) {
    LockGlobals& g = g_lock;
    if (!Prepare(g)) {
        state.SkipWithError("the display does not open");
        return;
    }
    g.PrevFrontWindow = g_window;
    OpenVolumeOverlay(g);
    // The state tells whether the overlay opened; without this check the loop could time another
    // screen under this name.
    if (g.modes.ScreenState != ScreenRingerVolume) {
        state.SkipWithError("the overlay did not open");
        return;
    }
    for (auto _ : state)
        if (!DrawFrame(g, AlphaOpaque, AlphaOpaque)) state.SkipWithError("no frame presented");
    ResetLockGlobals(g);
}

BENCHMARK(BM_RingerVolumeFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOnPhoneWindow(argc, argv, "lockscreen_call_bench", u"Veyra", true,
                                      &g_window);
}
