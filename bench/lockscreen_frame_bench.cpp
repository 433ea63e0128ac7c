// One whole lock-screen frame (DrawFrame(32, 32) on ScreenLock) at 480 × 800 with the
// installed default theme, in each display mode: the still wallpaper, both curtains, the
// track, the knob, the "slide to unlock" label and the SMS and e-mail icons.
//
// With "--instructions MODE FRAMES" it draws FRAMES frames in MODE (1 raw, 2 DirectDraw,
// 3 GDI) and nothing else, for an instruction count under callgrind.
#include "common/display.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"
#include "password_pad.h"
#include "screen/screen.h"
#include "bench_lockscreen.h"
#include "bench_phone_window.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND g_window = 0;

// The lock screen as start-up leaves it, drawing in mode; false when the mode is missing.
bool PrepareLockScreen(LockGlobals& g, BYTE mode) {
    if (!PrepareBenchLockScreen(g, g_window, mode)) return false;
    LockGraphics& x = g.gfx;
    x.EndLabel.SetText(x.texts.UnlockText, g.sizes.LabelFontSize, 500, 0x969696, 0xFFFFFF, TRUE,
                       FALSE);
    x.EndLabel.Place(g.layout.LabelEndX, g.layout.LabelY);
    g.counts[NotifySms] = 3;
    g.counts[NotifyEmail] = 12;
    for (int k : {NotifySms, NotifyEmail}) {
        g.content.IconFade[k] = 24;
        g.content.BadgeAlpha[k] = 32;
    }
    g.content.KnobFade = 32;
    g.content.LabelAlpha = 32;
    g.content.ClockFade = 32;
    // A band across the label, held still so every frame costs the same.
    g.content.ShimmerPhase = 6 * 112;
    g.content.ShimmerSweeps = 6;
    return true;
}

const char* ModeName(BYTE mode) {
    return mode == DisplayModeRawBuffer    ? "raw"
           : mode == DisplayModeDirectDraw ? "DirectDraw"
                                           : "GDI";
}

void BM_LockScreenFrame(benchmark::State& state) {
    LockGlobals& g = g_lock;
    const BYTE mode = (BYTE)state.range(0);
    if (!PrepareLockScreen(g, mode)) {
        state.SkipWithError("the display does not open in this mode");
        return;
    }
    for (auto _ : state)
        if (!DrawFrame(g, AlphaOpaque, AlphaOpaque)) state.SkipWithError("no frame presented");
    state.SetLabel(ModeName(mode));
    ResetLockGlobals(g);
}

BENCHMARK(BM_LockScreenFrame)
    ->Arg(DisplayModeRawBuffer)
    ->Arg(DisplayModeDirectDraw)
    ->Arg(DisplayModeGdi)
    ->Unit(benchmark::kMicrosecond);

// One frame of the password pad over the wallpaper, labels faded in, two digits entered.
void BM_PasswordScreenFrame(benchmark::State& state) {
    LockGlobals& g = g_lock;
    if (!PrepareLockScreen(g, DisplayModeGdi)) {
        state.SkipWithError("the display does not open");
        return;
    }
    g.modes.ScreenState = ScreenPasswordPad;
    BuildPasswordPad(g);
    BuildPadKeyLabels(g);
    g.pad.PadEntry[0] = g.pad.PadEntry[1] = u'*';
    g.pad.PadFade = AlphaOpaque;
    for (auto _ : state)
        if (!DrawFrame(g, AlphaOpaque, AlphaOpaque)) state.SkipWithError("no frame presented");
    UnloadPasswordPad(g);
    ResetLockGlobals(g);
}

BENCHMARK(BM_PasswordScreenFrame)->Unit(benchmark::kMicrosecond);

int CountFrames(BYTE mode, int frames) {
    LockGlobals& g = g_lock;
    if (!PrepareLockScreen(g, mode)) {
        fprintf(stderr, "lockscreen_frame_bench: mode %d does not open\n", mode);
        return 1;
    }
    for (int i = 0; i < frames; i++)
        DrawFrame(g, AlphaOpaque, AlphaOpaque);
    ResetLockGlobals(g);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool count = argc == 4 && strcmp(argv[1], "--instructions") == 0;
    if (!count) benchmark::Initialize(&argc, argv);
    TestPhone phone;
    g_window = StartBenchPhoneWindow(phone, "lockscreen_frame_bench", u"Veyra", true);
    if (!g_window) return 1;
    int rc = 0;
    if (count)
        rc = CountFrames((BYTE)atoi(argv[2]), atoi(argv[3]));
    else
        benchmark::RunSpecifiedBenchmarks();
    DestroyWindow(g_window);
    TestPhoneStop(phone);
    if (!count) benchmark::Shutdown();
    return rc;
}
