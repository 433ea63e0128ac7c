// A test program for the Display on a phone.
//   display_probe report OUT MODE   opens the Display in MODE (1 raw, 2 DirectDraw, 3 GDI),
//                                   writes what it found to the host file OUT, closes it.
//   display_probe show MODE [SECS]  shows a known picture and keeps it upright through
//                                   every turn of the screen until closed (or SECS pass).
// The picture: red, green and blue corners (top-left, top-right, bottom-left), a white
// block at (10, 20) and a white arrow from the middle pointing up.
#include "common/display.h"
#include "common/draw.h"
#include "common/scale.h"
#include "ipc/link.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "window/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr UINT kWindowPosChanged = 0x0047;
constexpr UINT_PTR kFrameTimer = 1, kEndTimer = 2;

// At file scope because ShowProc has no argument to receive it; Report and Show open the same one.
Display g_display;

void Rect(Display& d, Brush& b, BYTE r, BYTE g, BYTE bl, LONG x1, LONG y1, LONG x2, LONG y2) {
    InitBrush(b, RgbToPixel(d, r, g, bl));
    FillDisplayRect(d, x1, y1, x2, y2, 32);
}

void DrawPicture(Display& d) {
    if (!BeginFrame(d)) return;
    ClearBackBuffer(d, 0);
    Brush b;
    // Selected before it has a colour. Rect then refills the same brush in place, so each call
    // changes the colour without selecting again.
    SelectBrush(d, &b);
    const LONG w = d.logical_width, h = d.logical_height, s = ScaleForDpi(20);
    Rect(d, b, 255, 0, 0, 0, 0, s, s);
    Rect(d, b, 0, 255, 0, w - s, 0, w, s);
    Rect(d, b, 0, 0, 255, 0, h - s, s, h);
    // Unlike the corners, this 3 × 3 block is not scaled, so it marks the same pixels at any dpi.
    Rect(d, b, 255, 255, 255, 10, 20, 13, 23);
    // Row i is one pixel high and 2 * i + 1 wide: a single pixel at the tip and, with s = 20, 79
    // pixels in the last of 40 rows. That row ends at h / 2, where the shaft begins.
    for (LONG i = 0; i < s * 2; i++) // the arrow's head, then its shaft
        Rect(d, b, 255, 255, 255, w / 2 - i, h / 2 - 2 * s + i, w / 2 + i + 1,
             h / 2 - 2 * s + i + 1);
    Rect(d, b, 255, 255, 255, w / 2 - s / 4, h / 2, w / 2 + s / 4, h / 2 + 2 * s);
    // The brush is a local, so the Display must not keep a pointer to it after the return.
    d.brush = nullptr;
    EndFrame(d);
    PresentFrame(d);
}

LRESULT CALLBACK ShowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // Kept between messages so that only a real change of the angle applies a rotation; a plain
    // move or resize just redraws.
    static BYTE orientation = 0;
    switch (msg) {
    case kWindowPosChanged: {
        BYTE angle = GetScreenAngle();
        if (angle != orientation) {
            orientation = angle;
            ApplyDisplayRotation(g_display, angle);
        }
        DrawPicture(g_display);
        return 0;
    }
    case WM_TIMER:
        // Posting WM_CLOSE sends the timed end down the same path as closing by hand.
        if (w == kEndTimer) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        DrawPicture(g_display);
        return 0;
    case WM_CLOSE:
        // The message does not reach DefWindowProcW, so the window outlives it; Show destroys it
        // once the message loop has ended.
        CloseDisplay(g_display);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

HWND MakeWindow(WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = u"DisplayProbe";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, u"DisplayProbe", u"DisplayProbe", 0, CW_USEDEFAULT, 0,
                                CW_USEDEFAULT, 0, 0, 0, 0, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    return hwnd;
}

int Report(const char* out, BYTE mode) {
    FILE* f = fopen(out, "w");
    if (!f) return 1;
    HWND hwnd = MakeWindow(DefWindowProcW);
    fprintf(f, "highdpi %d\nscale48 %d\ndpi %d\n", (int)(BYTE)IsHighDpi, (int)ScaleForDpi(48),
            GetScreenDpi());
    // Goes in as the mode asked for and is read again after the call, so the report can show a
    // different mode from the one requested.
    BYTE used = mode;
    int result = InitDisplay(g_display, hwnd, &used);
    ScreenInputState keys{};
    ScreenGetInputState(&keys);
    fprintf(f, "result %d\nmode %d\npid %u\ncapture %u\n", result, used, LinkProcessId(),
            keys.capture_pid);
    fprintf(f, "gx %d\ngx_open %d\ngx_close %d\n", g_display.gx_module != 0,
            g_display.gx_open_input != nullptr, g_display.gx_close_input != nullptr);
    CloseDisplay(g_display);
    // Read a second time between CloseDisplay and ShutdownDisplay, so capture_after shows what
    // closing alone gave up.
    ScreenGetInputState(&keys);
    fprintf(f, "capture_after %u\ngx_open_calls %u\ngx_close_calls %u\n", keys.capture_pid,
            ScreenCounterValue(CNT_GX_OPEN_CALLS), ScreenCounterValue(CNT_GX_CLOSE_CALLS));
    ShutdownDisplay(g_display);
    DestroyWindow(hwnd);
    // Buffered text may be written only here, so a failed close makes the exit code 1.
    return fclose(f) == 0 ? 0 : 1;
}

int Show(BYTE mode, int seconds) {
    HWND hwnd = MakeWindow(ShowProc);
    BYTE used = mode;
    if (InitDisplay(g_display, hwnd, &used) <= 0) {
        fprintf(stderr, "display_probe: the display does not open in mode %d\n", mode);
        return 1;
    }
    if (used == DisplayModeGdi) SetDisplayRotation(g_display, 0);
    printf("display_probe: mode %d\n", used);
    // Lets a program reading through a pipe see the mode before the message loop starts.
    fflush(stdout);
    // Shows the picture at once; the first timer message comes only after half a second.
    DrawPicture(g_display);
    SetTimer(hwnd, kFrameTimer, 500, nullptr);
    if (seconds > 0) SetTimer(hwnd, kEndTimer, (UINT)seconds * 1000, nullptr);
    MSG m;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, and the test for more than 0 ends the
    // loop on both.
    while (GetMessageW(&m, 0, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    DestroyWindow(hwnd);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "report" && argc == 4) return Report(argv[2], (BYTE)atoi(argv[3]));
    // Without SECS the 0 passed on sets no end timer, so the picture stays until the window is
    // closed.
    if (what == "show" && (argc == 3 || argc == 4))
        return Show((BYTE)atoi(argv[2]), argc == 4 ? atoi(argv[3]) : 0);
    fprintf(stderr, "usage: display_probe report OUT MODE | show MODE [SECONDS]\n");
    return 1;
}
