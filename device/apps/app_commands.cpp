// The control tool's text commands for the simulated programs: the op that carries them
// and `app`.
#include "apps/apps.h"

#include "core/device.h"
#include "process/app_ops.h"
#include "text/utf.h"
#include "window/message.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// A static inside the function is built on first use. Registrars in other source files run during
// static initialisation, in no fixed order between files, and may come before a plain global here
// was constructed.
std::map<std::string, AppCommandFn>& Commands() {
    static std::map<std::string, AppCommandFn> commands;
    return commands;
}

// Only a malformed or empty request fails the op itself. An unknown command still answers LINK_OK
// and carries its failure in status and text, as does a command that returns 1 or 2.
uint32_t OpCommand(DevConn&, WireReader& in, WireWriter& out) {
    AppCommand c = AppGetCommand(in);
    if (!in.ok || c.words.empty()) return LINK_BAD_REQUEST;
    AppCommandResult result;
    auto it = Commands().find(c.words[0]);
    if (it == Commands().end()) {
        result.status = 1;
        result.text = "no such command on the phone: " + c.words[0];
    } else {
        std::vector<std::string> args(c.words.begin() + 1, c.words.end());
        result.status = (uint32_t)it->second(args, result.text);
    }
    AppPutCommandResult(out, result);
    return LINK_OK;
}

DEVICE_OP(OP_APP_COMMAND, "app.command", OpCommand);

std::string Hex(uint64_t v) {
    char buf[24];
    snprintf(buf, sizeof buf, "0x%llx", (unsigned long long)v);
    return buf;
}

// Base 0 lets the prefix choose: "0x10" is 16, "16" is 16 and "010" is 8. Trailing characters such
// as in "12ab" make it fail, but v has been written by then.
bool ParseNumber(const std::string& s, uint64_t& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = strtoull(s.c_str(), &end, 0);
    return end && *end == 0;
}

// The start menu's worker on 6.5: the window of the start menu's process made after it.
uint32_t StartMenuWorker() {
    return WinFindWindow(u"menu_worker", nullptr);
}

// A window named as the commands name them: a program, desktop, bubble, start-menu or a
// handle. 0 when there is none.
uint32_t NamedWindow(const std::string& name, bool last_run) {
    if (name == "desktop") return WinFindWindow(u"DesktopExplorerWindow", nullptr);
    if (name == "bubble") return WinFindWindow(u"WinCENotify", u"WinCENotify");
    if (name == "start-menu") return StartMenuWorker();
    // A handle is only parsed here; whether such a window exists is left to the caller's next
    // step.
    if (name.rfind("0x", 0) == 0) {
        uint64_t v = 0;
        return ParseNumber(name, v) ? (uint32_t)v : 0;
    }
    if (uint32_t pid = AppFind(name)) return AppMainWindow(pid);
    return last_run ? AppLastMainWindow(name) : 0;
}

int List(std::string& out) {
    out = "PID EXE WINDOWS\n";
    // Keyed by pid, so the list comes out in pid order however the process table is arranged.
    std::map<uint32_t, std::string> lines;
    for (auto& [pid, p] : g_device.processes) {
        if (!p.simulated || p.ended || !AppIsSimulated(pid)) continue;
        std::string windows;
        for (uint32_t h : WinTopLevelWindows())
            if (WinWindowPid(h) == pid) windows += (windows.empty() ? "" : ",") + Hex(h);
        // The dash keeps three columns in a line for a program without top-level windows.
        lines[pid] = Hex(pid) + " " + AppExe(pid) + " " + (windows.empty() ? "-" : windows);
    }
    for (auto& [pid, line] : lines)
        out += line + "\n";
    return 0;
}

// args[0] is the word "start" and args[1] the program, so options begin at index 2. An unknown
// option, or --class or --title as the last word, returns 2 for usage.
int Start(const std::vector<std::string>& args, std::string& out) {
    if (args.size() < 2) return 2;
    AppStartOptions options;
    for (size_t i = 2; i < args.size(); i++) {
        if (args[i] == "--background") {
            options.background = true;
        } else if ((args[i] == "--class" || args[i] == "--title") && i + 1 < args.size()) {
            (args[i] == "--class" ? options.cls : options.title) = Utf8ToUtf16(args[i + 1]);
            // Steps over the value just taken, which would otherwise be read as an option.
            i++;
        } else {
            return 2;
        }
    }
    const std::string& exe = args[1];
    if (exe.find_first_of("\\/ ") != std::string::npos || exe.size() > 64) {
        out = "a program is named by its file name, such as iexplore.exe";
        return 1;
    }
    // AppStart itself does not look for a running copy, so the check for a second one is made
    // here.
    if (AppFind(exe)) {
        out = exe + " runs already";
        return 1;
    }
    uint32_t pid = AppStart(exe, options);
    if (!pid) {
        out = "could not start " + exe;
        return 1;
    }
    out = Hex(pid) + " " + Hex(AppMainWindow(pid)) + "\n";
    return 0;
}

int Messages(const std::string& name, std::string& out) {
    // The last run counts too, so what a program received while closing can be read after it
    // ended.
    uint32_t hwnd = NamedWindow(name, true);
    if (!hwnd) {
        out = "no window " + name;
        return 1;
    }
    out = AppMessagesText(hwnd);
    return 0;
}

int StartMenu(const std::vector<std::string>& args, std::string& out) {
    uint32_t menu = WinFindWindow(u"MSSTARTMENU", nullptr);
    uint32_t worker = StartMenuWorker();
    if (!menu || !worker) {
        out = "this phone has no 6.5 start menu";
        return 1;
    }
    if (args.size() == 2 && args[1] == "lock") {
        // The user taps Lock in the start menu: its worker gets the command.
        WinDevicePost(worker, WM_COMMAND, 22561, 0);
        return 0;
    }
    if (args.size() == 3 && args[1] == "text") {
        WinDeviceSetText(menu, Utf8ToUtf16(args[2]));
        return 0;
    }
    return 2;
}

int CmdApp(const std::vector<std::string>& args, std::string& out) {
    if (args.empty()) return 2;
    const std::string& a = args[0];
    if (a == "list" && args.size() == 1) return List(out);
    if (a == "start") return Start(args, out);
    if (a == "messages" && args.size() == 2) return Messages(args[1], out);
    if (a == "start-menu") return StartMenu(args, out);
    if (a == "front" && args.size() == 2) {
        // Unlike for messages, an ended program's window is no candidate: there is nothing left to
        // bring forward.
        uint32_t hwnd = NamedWindow(args[1], false);
        if (!hwnd || !AppBringToFront(hwnd)) {
            out = "no window " + args[1];
            return 1;
        }
        return 0;
    }
    // A bare "restart" passes this test and is turned away by the next line. "close" takes exactly
    // one name, "restart" a name and an optional delay.
    if ((a == "close" && args.size() == 2) || (a == "restart" && args.size() <= 3)) {
        if (args.size() < 2) return 2;
        uint32_t pid = AppFind(args[1]);
        if (!pid) {
            out = args[1] + " does not run";
            return 1;
        }
        if (a == "close") {
            AppClose(pid);
            return 0;
        }
        // The delay is in milliseconds: two seconds unless given, at most an hour. A bad number is
        // refused before anything is closed.
        uint64_t ms = 2000;
        if (args.size() == 3 && (!ParseNumber(args[2], ms) || ms > 3600000)) return 2;
        AppRestart(pid, ms);
        return 0;
    }
    return 2;
}

DEVICE_APP_COMMAND("app", CmdApp);

} // namespace

// A second registration under the same name replaces the first.
void AppRegisterCommand(const char* name, AppCommandFn fn) {
    Commands()[name] = fn;
}

std::string AppMessagesText(uint32_t hwnd) {
    std::string out;
    for (const WinReceived& m : WinOwnMessages(hwnd)) {
        // The longest line needs 71 bytes with its terminator: 20 digits of tick, 8 hex digits of
        // message, 16 for each parameter, and the separators.
        char line[96];
        snprintf(line, sizeof line, "%llu 0x%x 0x%llx 0x%llx\n", (unsigned long long)m.tick, m.msg,
                 (unsigned long long)m.wparam, (unsigned long long)m.lparam);
        out += line;
    }
    return out;
}
