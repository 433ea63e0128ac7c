// The lock window's creation and its one orderly teardown.
#include "common/log.h"
#include "kernel/kernel.h"
#include "lock_globals.h"
#include "lock_operations.h"
#include "lock_timers.h"
#include "lock_wndproc.h"
#include "window/message.h"

namespace {
// The longest the closing window waits for the weather thread to end by itself.
constexpr DWORD WEATHER_STOP_MS = 300;
}

// The window handle is stored first because the timer functions use it. Without the event no
// thread is started, and the window is still created.
LRESULT OnLockCreate(LockGlobals& g, HWND window) {
    g.LockWindow = window;
    g.WeatherQuitEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (g.WeatherQuitEvent)
        g.WeatherThread = CreateThread(nullptr, 0, WeatherThreadProc, nullptr, 0, nullptr);
    return 0;
}

void CloseLockScreen(LockGlobals& g, UINT message, WPARAM wparam) {
    WriteLog(u"WM_CLOSE %d(%d)", message, (int)wparam);
    // WM_CLOSE and WM_DESTROY both lead here, so the flag lets only the first one through.
    if (g.modes.Closed) return;
    g.modes.Closed = 1;
    StopWeather(g); // a reader still running past the wait does nothing more
    if (g.WeatherQuitEvent) SetEvent(g.WeatherQuitEvent);
    if (g.WeatherThread) {
        if (WaitForSingleObject(g.WeatherThread, WEATHER_STOP_MS) != WAIT_OBJECT_0)
            TerminateThread(g.WeatherThread, 0);
        CloseHandle(g.WeatherThread);
        g.WeatherThread = 0;
    }
    // The event is closed only after the wait, since the thread may still be using it.
    if (g.WeatherQuitEvent) {
        CloseHandle(g.WeatherQuitEvent);
        g.WeatherQuitEvent = 0;
    }
    KillAllTimer(g, true);
    PostQuitMessage(0);
    CloseDisplay(g.display);
}
