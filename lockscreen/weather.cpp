// The weather refresh. One refresh runs at a time, on the worker (or on the interface
// thread when the worker could not start); its result waits in the pending images until
// the interface thread takes it over, and no new refresh starts over a result not yet
// taken. A window that closes while a reader still runs leaves that refresh inert.
#include "weather.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "font/font.h"
#include "common/log.h"
#include "common/scale.h"
#include "kernel/kernel.h"
#include "lock_wndproc.h"
#include "text/wprintf.h"
#include "window/window.h"

namespace {

// The worker's wait ends on a wake or on the quit event.
constexpr DWORD kWake = WAIT_OBJECT_0, kQuit = WAIT_OBJECT_0 + 1;

void Read(LockGlobals& g, BYTE source) {
    if (g_weather_reader_override) {
        g_weather_reader_override(g);
        return;
    }
    switch (source) {
    case WeatherSourceSpb:
        ReadSpbWeather(g);
        break;
    case WeatherSourceWeatherPanel:
        ReadWeatherPanel(g);
        break;
    case WeatherSourcePocketWeather:
        ReadPocketWeather(g);
        break;
    case WeatherSourceHtcHome:
        ReadHtcHomeWeather(g);
        break;
    case WeatherSourceUser:
        ReadUserWeather(g);
        break;
    case WeatherSourceManila2D:
        ReadManila2DWeather(g);
        break;
    case WeatherSourceManila:
        ReadManilaWeather(g);
        break;
    default: // WeatherSourceEmpty reads nothing
        break;
    }
}

// One refresh and its report, then one more when one was asked for meanwhile; a result
// not yet taken over keeps the request for the hand-over.
void Refresh(LockGlobals& g) {
    WeatherState& w = g.weather;
    while (!w.ResultWaiting && !w.Stop) {
        w.RunAgain = false;
        UpdateWeather(g);
        if (!w.RunAgain) return;
    }
}

} // namespace

void (*g_weather_reader_override)(LockGlobals& g) = nullptr;

bool WeatherStopping(const LockGlobals& g) {
    return g.weather.Stop.load();
}

void SetWeatherCode(LockGlobals& g, int code) {
    g.weather.Code = code;
}

void UpdateWeather(LockGlobals& g) {
    const BYTE source = g.settings.ShowWeather;
    WriteLog(u"Update Weather %d", source);
    if (source < WeatherSourceSpb || source > WeatherSourceEmpty) return;
    WeatherState& w = g.weather;
    const int before = w.Code;
    Read(g, source);
    if (w.Stop) return; // the window is going: nothing more
    const int after = w.Code;
    if (after == 0) {
        g.content.WeatherFade = 0;
        return;
    }
    const WPARAM fade = after != before ? 12 : g.content.WeatherFade.load();
    w.ResultWaiting = true;
    if (!PostMessageW(g.LockWindow, WM_WeatherReady, fade, 0)) w.ResultWaiting = false;
}

DWORD WINAPI WeatherThreadProc(LPVOID) {
    LockGlobals& g = g_lock;
    WeatherState& w = g.weather;
    g.WeatherWakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!g.WeatherWakeEvent) return 0;
    HANDLE events[2] = {g.WeatherWakeEvent, g.WeatherQuitEvent};
    for (;;) {
        DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (which == kQuit || which == WAIT_FAILED || w.Stop) break;
        if (which != kWake) continue;
        w.Running = true;
        Refresh(g);
        w.Running = false;
    }
    HANDLE wake = g.WeatherWakeEvent;
    g.WeatherWakeEvent = 0;
    CloseHandle(wake);
    return 0;
}

void WakeWeatherWorker(LockGlobals& g) {
    if (g.weather.Running) return; // the refresh under way absorbs it
    if (g.WeatherWakeEvent) SetEvent(g.WeatherWakeEvent);
}

void RequestWeatherRefresh(LockGlobals& g) {
    WeatherState& w = g.weather;
    if (g.WeatherThread && g.WeatherWakeEvent) {
        if (w.Running) w.RunAgain = true; // one more, after the one under way
        SetEvent(g.WeatherWakeEvent);
        return;
    }
    w.Running = true;
    Refresh(g);
    w.Running = false;
}

void StopWeather(LockGlobals& g) {
    g.weather.Stop = true;
}

void WeatherHandOver(LockGlobals& g, WPARAM fade) {
    WeatherState& w = g.weather;
    g.content.WeatherFade = (BYTE)(fade > AlphaOpaque ? AlphaOpaque : fade);
    // An image the refresh did not render leaves the shown one as it is.
    if (w.PendingIcon.pixels && w.PendingIcon.width > 0) {
        CropImage(g.gfx.WeatherIconImage, w.PendingIcon, 0, 0, 0, 0, 0);
        g.layout.WeatherIconX = w.PendingIconX;
    }
    if (w.PendingText.pixels && w.PendingText.width > 0) {
        CropImage(g.gfx.WeatherTextImage, w.PendingText, 0, 0, 0, 0, 0);
        g.layout.WeatherTextX = w.PendingTextX;
    }
    const LONG h = g.gfx.WeatherIconImage.height;
    const BYTE source = g.settings.ShowWeather;
    g.layout.WeatherIconY = source == WeatherSourceSpb ? g.layout.BottomBarY - h - 1
                            : source == WeatherSourceManila
                                ? g.layout.BottomBarY - h - 2 * g.layout.WeatherIconX
                                : g.layout.BottomBarY - h;
    ResetImage(w.PendingIcon, TRUE);
    ResetImage(w.PendingText, TRUE);
    w.ResultWaiting = false;
    // A refresh asked for while this result waited runs now.
    if (w.RunAgain && g.WeatherWakeEvent) SetEvent(g.WeatherWakeEvent);
}

void RenderWeatherText(LockGlobals& g, LPCWSTR text) {
    Image& out = g.weather.PendingText;
    ResetImage(out, FALSE);
    g.gfx.RenderLabelText(out, g.sizes.SmallTextSize, 600, g.settings.TextColour, text,
                          DT_SINGLELINE, 0, 0, 0, g.settings.TextBackground);
}

void RenderWeatherText2(LockGlobals& g, LPCWSTR current, LPCWSTR forecast) {
    Image a, b;
    Image& out = g.weather.PendingText;
    ResetImage(out, FALSE);
    if (!g.gfx.RenderLabelText(a, g.settings.TextFontSize, 400, g.settings.TextColour, current,
                               DT_SINGLELINE, 0, 0, 0, g.settings.TextBackground) ||
        !g.gfx.RenderLabelText(b, g.sizes.SmallTextSize, 400, g.settings.TextColour, forecast,
                               DT_SINGLELINE, 0, 0, 0, g.settings.TextBackground))
        return;
    const BYTE background = 0; // the text background is black: every byte 0
    if (!CreateBlankImage(out, g.display, a.width + b.width, a.height, background, TRUE, 0)) return;
    DrawImageOnImage(out, g.display, a, 0, 0, 0, 0, 0, 0, BlitSrcCopy, AlphaOpaque);
    DrawImageOnImage(out, g.display, b, a.width, a.height - b.height, 0, 0, 0, 0, BlitSrcCopy,
                     AlphaOpaque);
}

bool LoadWeatherIcon(LockGlobals& g, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    int n = _snwprintf(path, MAX_PATH, u"%s\\gfx\\weather\\%s", g.InstallDir, name);
    Image& icon = g.weather.PendingIcon;
    ResetImage(icon, FALSE);
    if (n < 0 || n >= MAX_PATH) return false; // a path that does not fit is no file
    return LoadImageFile(icon, g.display, path, FitNone, 0, 0, FALSE) != 0;
}

bool CutWeatherStripCell(LockGlobals& g, int n) {
    WeatherState& w = g.weather;
    ResetImage(w.PendingIcon, FALSE);
    if (n < 0 || n > 30) return false; // no cell outside the strip
    WCHAR path[MAX_PATH];
    int len = _snwprintf(path, MAX_PATH, u"%s\\gfx\\weather\\weather.png", g.InstallDir);
    if (len < 0 || len >= MAX_PATH) return false;
    if (!LoadImageFile(w.Scratch, g.display, path, FitNone, 0, 0, FALSE)) return false;
    const LONG cell = w.Scratch.width / 31;
    bool ok =
        cell > 0 && CropImage(w.PendingIcon, w.Scratch, cell, w.Scratch.height, n * cell, 0, 0);
    ResetImage(w.Scratch, TRUE);
    return ok;
}
