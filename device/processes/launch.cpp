// Starting programs on the phone: a phone path that names a program of the suite runs as
// a host process of the device; anything else is recorded and answered as the phone
// would answer it (process/process.h).
#include "apps/apps.h"
#include "core/device.h"
#include "core/handles.h"
#include "file/path_map.h"
#include "process/process.h"
#include "process/process_ops.h"
#include "processes/processes.h"
#include "text/utf.h"
#include "text/wcase.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

enum TargetKind { TARGET_PROGRAM, TARGET_OUTSIDE, TARGET_FAILED };

struct Target {
    TargetKind kind = TARGET_FAILED;
    uint32_t error = ERROR_FILE_NOT_FOUND;
    std::string host;    // TARGET_PROGRAM: the file under fs/
    std::u16string path; // TARGET_PROGRAM: its phone path, in the case it has on the phone
};

std::u16string Trimmed(std::u16string s) {
    size_t a = s.find_first_not_of(u' ');
    if (a == std::u16string::npos) return u"";
    size_t b = s.find_last_not_of(u' ');
    s = s.substr(a, b - a + 1);
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') s = s.substr(1, s.size() - 2);
    return s;
}

bool EndsWithNoCase(const std::u16string& s, std::u16string_view tail) {
    return s.size() >= tail.size() &&
           PhoneNameEquals(std::u16string_view(s).substr(s.size() - tail.size()), tail);
}

// "http://...", "mailto:..." and the like: a scheme before the first separator.
bool IsAddress(const std::u16string& s) {
    size_t colon = s.find(u':');
    return colon != std::u16string::npos && colon >= 2 && s.find_first_of(u"\\/") > colon;
}

// A host executable (ELF or a script), following links: what the suite's programs are.
bool IsHostProgram(const std::string& host) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & 0111)) return false;
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char magic[4] = {};
    ssize_t n = read(fd, magic, sizeof magic);
    close(fd);
    return (n == 4 && memcmp(magic,
                             "\x7f"
                             "ELF",
                             4) == 0) ||
           (n >= 2 && magic[0] == '#' && magic[1] == '!');
}

Target Classify(uint32_t how, const std::u16string& file) {
    Target t;
    if (file.empty()) return t;
    if (IsAddress(file)) {
        if (how == PROC_SHELL_EXECUTE) t.kind = TARGET_OUTSIDE;
        return t;
    }
    // A bare name is looked up where the phone keeps its programs, then in the root.
    std::vector<std::u16string> candidates;
    if (file.find_first_of(u"\\/") == std::u16string::npos)
        candidates = {u"\\Windows\\" + file, u"\\" + file};
    else
        candidates = {file};
    size_t base = file.find_last_of(u"\\/");
    if (file.find(u'.', base == std::u16string::npos ? 0 : base) == std::u16string::npos)
        for (size_t i = 0, n = candidates.size(); i < n; i++)
            candidates.push_back(candidates[i] + u".exe");
    std::string root = g_device.folder + "/fs";
    std::string host;
    bool found = false;
    for (auto& c : candidates) {
        uint32_t error = PathResolveUnder(root, c, false, host);
        if (error == ERROR_SUCCESS) {
            found = true;
            break;
        }
        // Escapes are refused as such; anything else is simply not there.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_NAME) t.error = error;
    }
    if (!found) return t;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return t;
    if (IsHostProgram(host)) {
        t.kind = TARGET_PROGRAM;
        t.host = host;
        HostPathToPhoneUnder(root, host, t.path);
        return t;
    }
    // The shell opens any existing file or folder with what the phone has for it.
    if (how == PROC_SHELL_EXECUTE) {
        t.kind = TARGET_OUTSIDE;
    } else if (S_ISDIR(st.st_mode)) {
        t.error = ERROR_ACCESS_DENIED;
    } else if (EndsWithNoCase(file, u".exe") || !S_ISREG(st.st_mode)) {
        t.kind = TARGET_OUTSIDE; // one of the phone's own programs
    } else {
        t.error = ERROR_BAD_EXE_FORMAT;
    }
    return t;
}

std::string AbsoluteFolder() {
    char buf[PATH_MAX];
    return realpath(g_device.folder.c_str(), buf) ? std::string(buf) : g_device.folder;
}

// Forks and execs the program; its output goes to run/<name>.out. The host pid, or -1
// with errno-based error.
int Spawn(const Target& t, const std::u16string& parameters, int show, uint32_t& error) {
    std::string folder = AbsoluteFolder();
    std::string name = t.host.substr(t.host.rfind('/') + 1);
    size_t dot = name.rfind('.');
    std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    std::string out_path = folder + "/run/" + stem + ".out";

    std::vector<std::string> env_text;
    for (char** e = environ; *e; e++)
        if (strncmp(*e, "VEYRA_", 6) != 0) env_text.push_back(*e);
    env_text.push_back("VEYRA_DEVICE=" + folder);
    env_text.push_back("VEYRA_MODULE=" + Utf16ToUtf8(t.path));
    env_text.push_back("VEYRA_CMDLINE=" + Utf16ToUtf8(parameters));
    env_text.push_back("VEYRA_SHOWCMD=" + std::to_string(show));
    std::vector<char*> envp;
    for (auto& s : env_text)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = t.host;
    char* argv[] = {name.data(), nullptr};

    // Each start appends; a file grown past the size starts anew, one old copy kept.
    ProcBoundOutput(out_path);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int report[2];
    if (out < 0 || null_in < 0 || pipe2(report, O_CLOEXEC) != 0) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        if (out >= 0) close(out);
        if (null_in >= 0) close(null_in);
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // The device blocks these for its signalfd; a program starts with defaults.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        dup2(null_in, 0);
        dup2(out, 1);
        dup2(out, 2);
        close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
        execve(exe.c_str(), argv, envp.data());
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    close(out);
    close(null_in);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        error = ERROR_NOT_ENOUGH_MEMORY;
        return -1;
    }
    // The pipe closes at the exec; a failed exec writes its errno first.
    int e = 0;
    ssize_t n;
    do
        n = read(report[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == (ssize_t)sizeof e) {
        waitpid(pid, nullptr, 0);
        error = e == ENOENT    ? ERROR_FILE_NOT_FOUND
                : e == ENOEXEC ? ERROR_BAD_EXE_FORMAT
                               : ERROR_ACCESS_DENIED;
        return -1;
    }
    return pid;
}

// A start on behalf of caller (0: the phone itself); the result as the op answers it.
ProcStartResult StartFor(uint32_t caller, const ProcStart& request) {
    uint32_t how = request.how;
    std::u16string file = Trimmed(request.file);
    const std::u16string& parameters = request.parameters;
    const std::u16string& verb = request.verb;
    uint32_t show = request.show;
    bool want_handles = request.want_handles != 0;
    Target t = Classify(how, file);
    uint32_t error = ERROR_SUCCESS, pid = 0, process = 0, thread = 0;
    if (t.kind == TARGET_PROGRAM) {
        int host_pid = Spawn(t, parameters, (int)show, error);
        if (host_pid > 0) {
            pid = DeviceAddLaunchedProcess(host_pid, Utf16ToUtf8(t.path), Utf16ToUtf8(parameters));
            ProcSetParent(pid, caller);
            if (want_handles) {
                process = HandleCreate(caller, HK_PROCESS, pid);
                if (how == PROC_CREATE_PROCESS) thread = HandleCreate(caller, HK_PROCESS, pid);
            }
            DeviceLog("started %s (pid %u, host %d) with \"%s\"", Utf16ToUtf8(t.path).c_str(), pid,
                      host_pid, Utf16ToUtf8(parameters).c_str());
        }
    } else {
        error = t.kind == TARGET_OUTSIDE ? (uint32_t)ERROR_SUCCESS : t.error;
        ProcRecordStarted(how, file, parameters, verb, error);
        // Some of the phone's own programs are simulated: the start runs one.
        if (t.kind == TARGET_OUTSIDE) pid = AppStartedByShell(file, parameters);
        if (pid && want_handles) {
            process = HandleCreate(caller, HK_PROCESS, pid);
            if (how == PROC_CREATE_PROCESS) thread = HandleCreate(caller, HK_PROCESS, pid);
        }
        DeviceLog("recorded start of %s with \"%s\": %u", Utf16ToUtf8(file).c_str(),
                  Utf16ToUtf8(parameters).c_str(), error);
    }
    return ProcStartResult{error, pid != 0, pid, process, thread};
}

uint32_t OpStart(DevConn& c, WireReader& in, WireWriter& out) {
    ProcStart request = ProcGetStart(in);
    if (!in.ok || request.how > PROC_SHELL_EXECUTE) return LINK_BAD_REQUEST;
    ProcPutStartResult(out, StartFor(c.pid, request));
    return LINK_OK;
}

DEVICE_OP(OP_PROC_START, "proc.start", OpStart);

// The program part of a command line: a quoted path, else up to the first ".exe" that
// ends a word (a phone path may hold blanks), else the first word.
void SplitLine(const std::u16string& line, std::u16string& program, std::u16string& parameters) {
    size_t i = line.find_first_not_of(u' ');
    if (i == std::u16string::npos) return;
    size_t end = std::u16string::npos;
    if (line[i] == u'"') {
        size_t close = line.find(u'"', i + 1);
        program = line.substr(i + 1, close == std::u16string::npos ? close : close - i - 1);
        end = close == std::u16string::npos ? line.size() : close + 1;
    } else {
        for (size_t k = i; k + 4 <= line.size(); k++) {
            std::u16string ext = line.substr(k, 4);
            for (char16_t& ch : ext)
                if (ch >= u'A' && ch <= u'Z') ch = (char16_t)(ch - u'A' + u'a');
            if (ext == u".exe" && (k + 4 == line.size() || line[k + 4] == u' ')) {
                end = k + 4;
                break;
            }
        }
        if (end == std::u16string::npos) {
            end = line.find(u' ', i);
            if (end == std::u16string::npos) end = line.size();
        }
        program = line.substr(i, end - i);
    }
    size_t rest = line.find_first_not_of(u' ', end);
    if (rest != std::u16string::npos) parameters = line.substr(rest);
}

} // namespace

bool ProcStartCommandLine(const std::u16string& line) {
    std::u16string program, parameters;
    SplitLine(line, program, parameters);
    if (program.empty()) return false;
    ProcStart request{PROC_CREATE_PROCESS, program, parameters, u"", 1, 0};
    return StartFor(0, request).error == ERROR_SUCCESS;
}
