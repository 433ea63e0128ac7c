// The system's own windows: a table of definitions that areas add to, created when
// the phone starts, each with a behaviour function that runs on the device.
#include "windows/win_state.h"

#include "window/message.h"
#include "window/window.h"

namespace {

std::vector<SysWindowDef>& Defs() {
    static std::vector<SysWindowDef> defs;
    return defs;
}

// The task bar is the strip above the work area: 26 points high.
void PlaceTaskBar(int32_t& x, int32_t& y, int32_t& cx, int32_t& cy) {
    x = 0;
    y = 0;
    cx = g_device.profile.screen_width;
    cy = 26 * g_device.profile.dpi / 96;
}

const SysWindowDef kTaskBar = [] {
    SysWindowDef d;
    d.cls = u"HHTaskBar";
    d.title = u"";
    d.place = PlaceTaskBar;
    d.topmost = true;
    return d;
}();
DEVICE_SYSTEM_WINDOW(kTaskBar);

const SysWindowDef kDesktop = [] {
    SysWindowDef d;
    d.cls = u"DesktopExplorerWindow";
    d.title = u"Desktop";
    d.bottom = true;
    return d;
}();
DEVICE_SYSTEM_WINDOW(kDesktop);

// The input panel's button: a small topmost strip at the bottom centre of the screen.
void PlaceSipButton(int32_t& x, int32_t& y, int32_t& cx, int32_t& cy) {
    cx = 48 * g_device.profile.dpi / 96;
    cy = 26 * g_device.profile.dpi / 96;
    x = (g_device.profile.screen_width - cx) / 2;
    y = g_device.profile.screen_height - cy;
}

const SysWindowDef kSipButton = [] {
    SysWindowDef d;
    d.cls = u"MS_SIPBUTTON";
    d.title = u"MS_SIPBUTTON";
    d.place = PlaceSipButton;
    d.topmost = true;
    return d;
}();
DEVICE_SYSTEM_WINDOW(kSipButton);

// Windows Mobile 6.5 is told apart by its full-screen start menu, hidden until asked for.
bool IsWm65() {
    return g_device.profile.wm65;
}
const SysWindowDef kStartMenu = [] {
    SysWindowDef d;
    d.cls = u"MSSTARTMENU";
    d.title = u"Start";
    d.visible = false;
    d.present = IsWm65;
    return d;
}();
DEVICE_SYSTEM_WINDOW(kStartMenu);

// The start menu's worker takes the menu's commands; Lock (22561) is the system's lock.
constexpr uint64_t kStartMenuLock = 22561;
int64_t MenuWorkerProc(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg == WM_COMMAND && (wparam & 0xFFFF) == kStartMenuLock) JournalWrite("start-menu lock");
    return SysWindowDefProc(hwnd, msg, wparam, lparam);
}
const SysWindowDef kMenuWorker = [] {
    SysWindowDef d;
    d.cls = u"menu_worker";
    d.title = u"";
    d.proc = MenuWorkerProc;
    d.visible = false;
    d.present = IsWm65;
    return d;
}();
DEVICE_SYSTEM_WINDOW(kMenuWorker);

} // namespace

int64_t SysWindowDefProc(uint32_t, uint32_t, uint64_t, int64_t) {
    return 0;
}

void SysWindowRegister(const SysWindowDef& def) {
    Defs().push_back(def);
}

namespace {

uint32_t CreateDeviceRun(const SysWindowDef& def, uint32_t pid, uint32_t tid, uint32_t parent) {
    if (parent && !WinWindow(parent)) return 0;
    DevWindow w;
    w.hwnd = DeviceNewHandleValue();
    w.pid = pid;
    w.tid = tid;
    w.cls = def.cls ? def.cls : u"";
    w.title = def.title ? def.title : u"";
    w.style = (def.visible ? WS_VISIBLE : 0) | (parent ? WS_CHILD : WS_POPUP);
    w.exstyle = (def.topmost && !parent ? WS_EX_TOPMOST : 0) | (def.exstyle & ~WS_EX_TOPMOST);
    w.parent = parent;
    w.bottom = def.bottom && !parent;
    w.device_run = true;
    if (def.place) {
        def.place(w.x, w.y, w.cx, w.cy);
    } else {
        w.cx = g_device.profile.screen_width;
        w.cy = g_device.profile.screen_height;
    }
    SysWndProc proc = def.proc ? def.proc : SysWindowDefProc;
    w.procs.push_back(WinProcEntry{WIN_SYSTEM_PID, 0, (uint64_t)proc});
    uint32_t hwnd = w.hwnd;
    WinAddWindow(std::move(w));
    return hwnd;
}

} // namespace

uint32_t SysWindowCreate(const SysWindowDef& def, uint32_t parent) {
    return CreateDeviceRun(def, WIN_SYSTEM_PID, WIN_SYSTEM_TID, parent);
}

uint32_t SysWindowCreateFor(const SysWindowDef& def, uint32_t pid, uint32_t tid, uint32_t parent) {
    return CreateDeviceRun(def, pid, tid, parent);
}

bool SysWindowDestroy(uint32_t hwnd) {
    DevWindow* w = WinWindow(hwnd);
    if (!w || !w->device_run) return false;
    WinLoseForeground(hwnd, 0, 0, nullptr);
    WinRemoveWindow(hwnd);
    return true;
}

// Called at start: the phone's own windows, the desktop in front as after a boot.
void WinCreateSystemWindows() {
    for (const SysWindowDef& def : Defs())
        if (!def.present || def.present()) SysWindowCreate(def);
    Win().foreground = Win().focus = WinFindWindow(kDesktop.cls, nullptr);
}
