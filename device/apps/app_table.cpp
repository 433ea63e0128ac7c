// The simulated programs the phone runs: their kinds, their process-table entries and
// windows, and how they start, close and come back.
#include "apps/apps.h"

#include "core/device.h"
#include "text/utf.h"
#include "window/message.h"
#include "window/window.h"

#include <map>
#include <strings.h>

namespace {

// One running program. closing is set once and hides it from AppFind; destroys_waiting counts the
// windows whose WM_DESTROY is still unanswered, and at 0 the process ends.
struct App {
    uint32_t pid = 0, tid = 0;
    std::string exe;
    AppStartOptions options;
    std::vector<uint32_t> windows; // the main window first
    bool closing = false;
    size_t destroys_waiting = 0;
};

// Built on first use, as DEVICE_APP registers kinds from static constructors in other files.
std::vector<AppKind>& Kinds() {
    static std::vector<AppKind> kinds;
    return kinds;
}

// An entry lives from AppStart until ProcessEnded removes it, so a program that is closing is
// still found here by its pid.
std::map<uint32_t, App> g_apps;
// Per file name (lower case): the main window of its last run.
std::map<std::string, uint32_t> g_last_main;

// Changes ASCII letters only, so the bytes of other UTF-8 characters stay whole. It makes the keys
// of g_last_main independent of case.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

// With two kinds of the same name, the one registered first wins.
const AppKind* KindOf(const std::string& exe) {
    for (const AppKind& k : Kinds())
        if (strcasecmp(k.exe, exe.c_str()) == 0) return &k;
    return nullptr;
}

// "pavo.exe" gives "pavo"; a bare ".exe" is kept, so the class name does not become empty.
std::u16string Stem(const std::string& exe) {
    std::string s = exe;
    if (s.size() > 4 && strcasecmp(s.c_str() + s.size() - 4, ".exe") == 0)
        s = s.substr(0, s.size() - 4);
    return Utf8ToUtf16(s);
}

// Leaves the g_apps entry in place: removing it belongs to ProcessEnded, which the process-end
// hook runs.
void EndApp(uint32_t pid) {
    auto it = g_apps.find(pid);
    if (it == g_apps.end()) return;
    for (uint32_t h : it->second.windows)
        SysWindowDestroy(h);
    DeviceEndProcess(pid, 0);
}

void ProcessEnded(uint32_t pid) {
    auto it = g_apps.find(pid);
    if (it == g_apps.end()) return;
    // Copied because the erase below destroys the entry. The kind's ended callback comes last and
    // finds neither the windows nor the entry.
    std::string exe = it->second.exe;
    for (uint32_t h : it->second.windows)
        SysWindowDestroy(h);
    g_apps.erase(it);
    if (const AppKind* k = KindOf(exe); k && k->ended) k->ended(pid);
}

void Reset(uint32_t) {
    g_apps.clear();
    g_last_main.clear();
}

DEVICE_HOOK(HOOK_START, 5, Reset);
DEVICE_HOOK(HOOK_PROCESS_END, 40, ProcessEnded);

} // namespace

void AppRegisterKind(const AppKind& kind) {
    Kinds().push_back(kind);
}

uint32_t AppStart(const std::string& exe, const AppStartOptions& options) {
    if (exe.empty() || exe.find_first_of("\\/") != std::string::npos) return 0;
    const AppKind* kind = KindOf(exe);
    DevProcess p;
    // Pids and thread ids are handed out in steps of 4.
    p.pid = g_device.next_pid;
    g_device.next_pid += 4;
    p.module = !options.module.empty()
                   ? options.module
                   : std::string(kind && kind->folder ? kind->folder : "\\Windows") + "\\" + exe;
    p.command_line = options.command_line;
    p.simulated = true;
    DevThread t;
    t.tid = g_device.next_tid;
    g_device.next_tid += 4;
    t.pid = p.pid;
    t.name = exe;
    p.threads.push_back(t.tid);
    // Thread and process are in the device's tables before the start hook runs, so its handlers
    // can look the pid up.
    g_device.threads[t.tid] = t;
    g_device.processes[p.pid] = p;
    DeviceRunHook(HOOK_PROCESS_START, p.pid);

    App app;
    app.pid = p.pid;
    app.tid = t.tid;
    app.exe = exe;
    app.options = options;
    // An explicit option wins over the kind, and the kind over the file name. A "pavo.exe" with no
    // kind or options gets "pavo" as both class and title.
    std::u16string cls = !options.cls.empty() ? options.cls
                         : kind && kind->cls  ? std::u16string(kind->cls)
                                              : Stem(exe);
    std::u16string title = !options.title.empty() ? options.title
                           : kind && kind->title  ? std::u16string(kind->title)
                                                  : cls;
    SysWindowDef def;
    // def only borrows these pointers, so cls and title must stay alive until the window is
    // created.
    def.cls = cls.c_str();
    def.title = title.c_str();
    def.proc = kind ? kind->proc : nullptr;
    // Read before the new window exists, so it names the one that was in front until now.
    uint32_t before = WinForegroundWindow();
    uint32_t hwnd = SysWindowCreateFor(def, p.pid, t.tid);
    app.windows.push_back(hwnd);
    // The entry must be stored before the started callback below, which could otherwise not use
    // AppAddWindow or AppMainWindow for this pid.
    g_apps[p.pid] = app;
    g_last_main[Lower(exe)] = hwnd;
    if (options.background) {
        if (before) WinDevicePlaceBehind(hwnd, before);
    } else {
        WinDeviceSetForeground(hwnd);
    }
    DeviceLog("simulated program %s started (pid %u, window 0x%x)", exe.c_str(), p.pid, hwnd);
    JournalWrite("app start " + exe + " " + JournalQuote(cls));
    if (kind && kind->started) kind->started(p.pid, hwnd);
    return p.pid;
}

uint32_t AppAddWindow(uint32_t pid, const SysWindowDef& def) {
    auto it = g_apps.find(pid);
    if (it == g_apps.end()) return 0;
    uint32_t hwnd = SysWindowCreateFor(def, pid, it->second.tid);
    // Listed windows get their own WM_DESTROY from AppClose and are destroyed with the program.
    if (hwnd) it->second.windows.push_back(hwnd);
    return hwnd;
}

// The parent must belong to the same process. The child is not added to the windows list, so
// AppClose neither sends to it nor waits for it.
uint32_t AppAddChild(uint32_t pid, uint32_t parent, const SysWindowDef& def) {
    auto it = g_apps.find(pid);
    if (it == g_apps.end() || WinWindowPid(parent) != pid) return 0;
    return SysWindowCreateFor(def, pid, it->second.tid, parent);
}

uint32_t AppFind(const std::string& exe) {
    // A closing program does not count, so the same file name can be started again while the old
    // process is still going away.
    for (auto& [pid, app] : g_apps)
        if (strcasecmp(app.exe.c_str(), exe.c_str()) == 0 && !app.closing) return pid;
    return 0;
}

bool AppIsSimulated(uint32_t pid) {
    return g_apps.count(pid) != 0;
}

std::string AppExe(uint32_t pid) {
    auto it = g_apps.find(pid);
    return it == g_apps.end() ? "" : it->second.exe;
}

uint32_t AppMainWindow(uint32_t pid) {
    auto it = g_apps.find(pid);
    return it == g_apps.end() || it->second.windows.empty() ? 0 : it->second.windows.front();
}

uint32_t AppLastMainWindow(const std::string& exe) {
    auto it = g_last_main.find(Lower(exe));
    return it == g_last_main.end() ? 0 : it->second;
}

void AppClose(uint32_t pid) {
    auto it = g_apps.find(pid);
    if (it == g_apps.end() || it->second.closing) return;
    App& app = it->second;
    app.closing = true;
    // The loop below runs over this copy: the last answer may end the program and erase the entry
    // with its own list.
    std::vector<uint32_t> windows = app.windows;
    // The full count is set before the first send, so an early answer cannot end the program while
    // other windows wait. Two windows go 2, 1, 0, and only the second answer calls EndApp.
    app.destroys_waiting = windows.size();
    JournalWrite("app close " + app.exe);
    // Without windows no answer would ever come, so the program ends here.
    if (windows.empty()) {
        EndApp(pid);
        return;
    }
    // Each window's chain handles WM_DESTROY before it goes; a subclasser that is gone or
    // never answers does not keep the program alive (the send ends with its thread).
    for (uint32_t h : windows)
        WinDeviceSend(h, WM_DESTROY, 0, 0, 0, [pid](bool, int64_t) {
            // Looked up anew by pid, because the process may have ended some other way before the
            // answer arrives.
            auto at = g_apps.find(pid);
            if (at == g_apps.end()) return;
            if (at->second.destroys_waiting > 0) at->second.destroys_waiting--;
            if (at->second.destroys_waiting == 0) EndApp(pid);
        });
}

void AppRestart(uint32_t pid, uint64_t after_ms) {
    auto it = g_apps.find(pid);
    if (it == g_apps.end()) return;
    // Name and options are copied before AppClose, which can erase the entry. The new run keeps
    // its class, title, module and command line but starts in front.
    std::string exe = it->second.exe;
    AppStartOptions options = it->second.options;
    options.background = false;
    AppClose(pid);
    DeviceSchedule(DeviceTick() + after_ms, [exe, options] {
        // Something else may have started the program during the delay; then no second copy is
        // made.
        if (!AppFind(exe)) AppStart(exe, options);
    });
}

bool AppBringToFront(uint32_t hwnd) {
    // SW_SHOWNA shows a hidden window without activating it; the next call does that.
    if (!WinWindowVisible(hwnd)) WinDeviceShowWindow(hwnd, SW_SHOWNA);
    return WinDeviceSetForeground(hwnd);
}

// Only the part after the last slash picks the kind, so "\Windows\pavo.exe" looks for "pavo.exe"
// and the folder is not compared. A running program is just brought forward; the path and
// parameters matter for a new start alone.
uint32_t AppStartedByShell(const std::u16string& file, const std::u16string& parameters) {
    size_t cut = file.find_last_of(u"\\/");
    std::string name = Utf16ToUtf8(cut == std::u16string::npos ? file : file.substr(cut + 1));
    const AppKind* kind = KindOf(name);
    if (!kind || !kind->started_by_path) return 0;
    if (uint32_t pid = AppFind(name)) {
        AppBringToFront(AppMainWindow(pid));
        return pid;
    }
    AppStartOptions options;
    options.module = Utf16ToUtf8(file);
    options.command_line = Utf16ToUtf8(parameters);
    return AppStart(kind->exe, options);
}
