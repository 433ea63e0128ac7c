// The phone's simulated programs: process-table entries whose top-level windows the
// device runs. Every message that reaches a window's own procedure is recorded (see
// WinOwnMessages); closing sends WM_DESTROY through the window's chain, so a program
// that subclassed it sees it first, and the program ends once that was handled.
#pragma once

#include "windows/windows.h"

#include <cstdint>
#include <string>
#include <vector>

// What runs when the phone starts a program of that file name.
struct AppKind {
    const char* exe = nullptr;        // "pavo.exe", matched ignoring case
    const char16_t* cls = nullptr;    // its main window; nullptr: the name without ".exe"
    const char16_t* title = nullptr;  // nullptr: as the class
    SysWndProc proc = nullptr;        // the main window's behaviour; nullptr: the default
    const char* folder = "\\Windows"; // where its file lies on the phone
    // A start of a path whose file is exe (CreateProcessW, ShellExecuteEx) runs it, or
    // brings the running one to the front.
    bool started_by_path = false;
    void (*started)(uint32_t pid, uint32_t hwnd) = nullptr;
    void (*ended)(uint32_t pid) = nullptr; // after its windows are gone
};

void AppRegisterKind(const AppKind& kind);
struct AppKindRegistrar {
    explicit AppKindRegistrar(const AppKind& kind) { AppRegisterKind(kind); }
};
#define DEVICE_APP(kind) static AppKindRegistrar DEVICE_CONCAT(s_app_, __LINE__)(kind)

struct AppStartOptions {
    std::u16string cls, title; // empty: the kind's
    bool background = false;   // started behind the foreground window, not activated
    std::string module;        // its phone path; empty: the kind's folder and exe
    std::string command_line;
};

// Starts a simulated program with one full-screen window. Its pid (0: the name is empty).
uint32_t AppStart(const std::string& exe, const AppStartOptions& options = {});
// Another top-level window of the program, run by the device.
uint32_t AppAddWindow(uint32_t pid, const SysWindowDef& def);
// A child window of one of the program's windows, run by the device.
uint32_t AppAddChild(uint32_t pid, uint32_t parent, const SysWindowDef& def);
// The running program of that file name (ignoring case), or 0.
uint32_t AppFind(const std::string& exe);
bool AppIsSimulated(uint32_t pid);
std::string AppExe(uint32_t pid);
uint32_t AppMainWindow(uint32_t pid);
// The main window of the program's last run, even when it has ended (0: never ran).
uint32_t AppLastMainWindow(const std::string& exe);
// WM_DESTROY through each of its windows' chains; then it ends (exit code 0).
void AppClose(uint32_t pid);
// Closes it and, after_ms later, starts it again as a new process and window.
void AppRestart(uint32_t pid, uint64_t after_ms);
// A user's tap on the window: it comes to the front.
bool AppBringToFront(uint32_t hwnd);
// The launcher's part: a start of file that names a kind started by its path. The pid
// of the program that now runs (started or brought forward), or 0.
uint32_t AppStartedByShell(const std::u16string& file, const std::u16string& parameters);

// ---- The control tool's text commands (devicectl app, pavo, ...). ----
// args leave out the command's name. Returns 0 done, 1 failed (out says why), 2 usage.
typedef int (*AppCommandFn)(const std::vector<std::string>& args, std::string& out);
void AppRegisterCommand(const char* name, AppCommandFn fn);
struct AppCommandRegistrar {
    AppCommandRegistrar(const char* name, AppCommandFn fn) { AppRegisterCommand(name, fn); }
};
#define DEVICE_APP_COMMAND(name, fn)                                                               \
    static AppCommandRegistrar DEVICE_CONCAT(s_appcmd_, __LINE__)(name, fn)

// "TICK MSG WPARAM LPARAM" lines of what reached the window's own procedure.
std::string AppMessagesText(uint32_t hwnd);
