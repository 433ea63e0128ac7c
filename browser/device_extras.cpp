// The vendor's two extras, each used only when the phone has it: the G-sensor, whose
// reports turn the viewed picture, and the navigation wheel, whose steps zoom it.
#include "browser/browser_globals.h"
#include "browser/browser_steps.h"

#include "base/errors.h"
#include "kernel/handle.h"
#include "kernel/sync.h"
#include "process/modules.h"
#include "protocol/protocol.h"
#include "registry/state.h"

namespace {

// Drives two optional devices and keeps their handles in g_browser.viewer. The sensor is reached
// through named events that start or stop its service and a registry value whose changes are
// posted to a window. The wheel is reached through functions bound from a DLL at run time, and its
// messages become zoom keys. Each start has a matching stop that clears what the start stored.
constexpr LPCWSTR GSENSOR_KEY = u"Software\\HTC\\HTCSensor\\GSensor";
constexpr LPCWSTR GSENSOR_VALUE = u"EventChanged";
constexpr LPCWSTR GSENSOR_START = u"HTC_GSENSOR_SERVICESTART";
constexpr LPCWSTR GSENSOR_STOP = u"HTC_GSENSOR_SERVICESTOP";
constexpr LPCWSTR NAV_MODULE = u"HTCAPI.dll";
constexpr DWORD NAV_OPEN_MODE = 1, NAV_WHEEL_MODE = 4;

// Sets the service's event when the service holds it; the handle is closed either way, so
// the browser never keeps the name alive itself.
bool SignalServiceEvent(LPCWSTR name) {
    // CreateEventW opens the event if the name exists and makes a new one otherwise; only the last
    // error tells the two apart, so it is read before another call can change it.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name);
    if (!event) return false;
    bool running = GetLastError() == ERROR_ALREADY_EXISTS;
    if (running) SetEvent(event);
    CloseHandle(event);
    return running;
}

template <typename F> F Bind(HMODULE module, LPCWSTR name) {
    // Null when the module has no such export, which OpenNavWheel tests. The cast checks nothing,
    // so F must match the export's real signature.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddressW(module, name)));
}

} // namespace

BYTE HasGSensor() {
    DWORD value = 0;
    // The phone counts as having the sensor when the value can be read; the number itself is
    // ignored.
    return SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, GSENSOR_KEY, GSENSOR_VALUE, &value)) ? 1
                                                                                               : 0;
}

int StartGSensor(HWND window, DWORD* value) {
    BrowserGlobals& g = g_browser;
    if (!window) window = g.BrowserWindow;
    if (!SignalServiceEvent(GSENSOR_START)) return 0;
    g.viewer.GSensorNotify = 0;
    // The watch is made before the current value is read, so a change between the two steps is
    // still posted.
    RegistryNotifyWindow(HKEY_LOCAL_MACHINE, GSENSOR_KEY, GSENSOR_VALUE, window, WM_GSensorChanged,
                         0, nullptr, &g.viewer.GSensorNotify);
    DWORD current = 0;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, GSENSOR_KEY, GSENSOR_VALUE, &current);
    if (value) *value = current;
    return 1;
}

int StopGSensor() {
    BrowserGlobals& g = g_browser;
    // The watch goes first, so nothing the service writes while stopping is posted to the window.
    if (g.viewer.GSensorNotify) RegistryCloseNotification(g.viewer.GSensorNotify);
    g.viewer.GSensorNotify = 0;
    return SignalServiceEvent(GSENSOR_STOP) ? 1 : 0;
}

BYTE HasNavWheel() {
    BrowserGlobals& g = g_browser;
    // The module stays loaded in the viewer's state, and OpenNavWheel uses the same handle instead
    // of loading it again.
    if (!g.viewer.NavModule) g.viewer.NavModule = LoadLibraryW(NAV_MODULE);
    return g.viewer.NavModule ? 1 : 0;
}

int OpenNavWheel(HWND window) {
    BrowserGlobals& g = g_browser;
    BrowserViewer& v = g.viewer;
    if (!window) window = g.BrowserWindow;
    if (!v.NavModule) v.NavModule = LoadLibraryW(NAV_MODULE);
    if (!v.NavModule) return 0;
    v.NavOpen = Bind<NavOpenFunction>(v.NavModule, u"HTCNavOpen");
    v.NavSetMode = Bind<NavSetModeFunction>(v.NavModule, u"HTCNavSetMode");
    v.NavClose = Bind<NavCloseFunction>(v.NavModule, u"HTCNavClose");
    // All three functions or none: a partly bound set is cleared, so a non-null NavClose means the
    // wheel was opened.
    if (!v.NavOpen || !v.NavSetMode || !v.NavClose) {
        v.NavOpen = nullptr;
        v.NavSetMode = nullptr;
        v.NavClose = nullptr;
        return 0;
    }
    v.NavOpen(window, NAV_OPEN_MODE);
    v.NavSetMode(window, NAV_WHEEL_MODE);
    return 1;
}

int CloseNavWheel() {
    BrowserViewer& v = g_browser.viewer;
    if (v.NavClose) v.NavClose(NAV_WHEEL_MODE);
    v.NavOpen = nullptr;
    v.NavSetMode = nullptr;
    v.NavClose = nullptr;
    return 1;
}

void OnNavWheel(WPARAM wparam, LPARAM) {
    BrowserGlobals& g = g_browser;
    // Only bits 8 to 11 carry the step: 0x0812 gives 0x800, which becomes the up key 0x26, and
    // 0x900 becomes the down key 0x28.
    DWORD step = (DWORD)wparam & 0xF00;
    UINT key = 0;
    if (step == 0x800) {
        DebugLog(u"Rotate Clockwise");
        key = 0x26;
    } else if (step == 0x900) {
        DebugLog(u"Rotate AntiClockwise");
        key = 0x28;
    } else {
        return;
    }
    // The first step from a still picture enters the zoom and later ones change it; in the lists
    // and the grid the wheel does nothing.
    if (g.ViewMode == ViewPicture)
        StartZoom(key);
    else if (g.ViewMode == ViewZoom)
        StepZoom(key);
}
