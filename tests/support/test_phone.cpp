/*
 * Runs the device daemon on a temporary folder and drives it from a test. Programs are started by
 * one fork and exec helper and collected by polling waitpid up to a deadline. A start or restart
 * waits for the device's socket, points this process's link at the folder and sets the idle times
 * to 0. Control commands run devicectl as a child and read its output through a pipe, while status
 * counts travel over the link and so concern the phone it was last pointed at. A device_pid of -1
 * means there is no device to signal.
 */
#include "test_phone.h"
#include "test_files.h"

#include "ipc/link.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef VEYRA_BIN_DIR
#error "VEYRA_BIN_DIR must name the build bin folder"
#endif

std::string TestBinDir() {
    return VEYRA_BIN_DIR;
}

// The condition is tried once more after the deadline, so a timeout of 0 still checks it once. It
// is not called again after it has held, which matters for conditions that reap a child.
bool WaitFor(const std::function<bool()>& cond, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return cond();
}

extern char** environ;

// Everything the child needs is made before fork: between fork and exec a child of a
// process with threads may only make async-signal-safe calls.
static int Spawn(const std::string& program, const std::vector<std::string>& args,
                 const std::string& device_folder, int out_fd) {
    // A given folder replaces an inherited VEYRA_DEVICE, whose 13-character prefix is matched
    // below. With an empty folder the environment passes through unchanged.
    std::vector<std::string> env_text;
    if (!device_folder.empty()) env_text.push_back("VEYRA_DEVICE=" + device_folder);
    for (char** e = environ; *e; e++)
        if (strncmp(*e, "VEYRA_DEVICE=", 13) != 0 || device_folder.empty()) env_text.push_back(*e);
    // These hold pointers into program, args and env_text, so none of those may change before the
    // exec.
    std::vector<char*> argv, envp;
    argv.push_back((char*)program.c_str());
    for (auto& a : args)
        argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    for (auto& e : env_text)
        envp.push_back((char*)e.c_str());
    envp.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // A test killed at its time limit takes its phone and programs with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended before prctl took effect, the signal would never come; a changed
        // parent pid shows this and the child quits.
        if (getppid() != parent) _exit(127);
        // The copy made by dup2 is not close-on-exec, so standard output stays open in the new
        // program while the pipe's own descriptors close.
        if (out_fd >= 0) dup2(out_fd, 1);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// A timeout gives -1 and leaves the program running. An end by signal gives 128 plus its number,
// so SIGKILL reads as 137.
int TestPhoneWaitExit(int pid, int timeout_ms) {
    int status = 0;
    bool done = WaitFor(
        [&] {
            pid_t r = waitpid(pid, &status, WNOHANG);
            // ECHILD means the child was reaped earlier; it counts as ended, and status keeps its
            // 0.
            return r == pid || (r < 0 && errno == ECHILD);
        },
        timeout_ms);
    if (!done) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Up once its socket is there. A device that ends first (a bad profile) is not waited
// for, and is reaped here so that its pid is never signalled later.
static bool WaitForDevice(TestPhone& phone) {
    std::string sock = phone.folder + "/run/device.sock";
    WaitFor([&] {
        struct stat st;
        if (stat(sock.c_str(), &st) == 0) return true;
        int status;
        if (waitpid(phone.device_pid, &status, WNOHANG) != phone.device_pid) return false;
        phone.device_pid = -1;
        // True only ends the wait here; the pid of -1 makes the final result false.
        return true;
    });
    struct stat st;
    return phone.device_pid > 0 && stat(sock.c_str(), &st) == 0;
}

// A test phone never dims or sleeps by itself: a test that wants idle power sets its
// own times.
static bool StillPower(TestPhone& phone) {
    for (const char* source : {"battery", "ac"})
        if (TestPhoneCtl(phone, {"power", "timeouts", source, "0", "0", "0"}) != 0) return false;
    return true;
}

bool TestPhoneStart(TestPhone& phone, const std::string& profile, bool install,
                    const std::vector<std::string>& device_args) {
    phone.folder = TestMakeTempFolder("phone");
    if (phone.folder.empty()) return false;
    std::string device = TestBinDir() + "/device";
    // The install is a separate run of the device that must end with 0 within 20 seconds before
    // the daemon starts on the same folder.
    if (install) {
        std::vector<std::string> prep = {phone.folder, "--profile", profile, "--install"};
        int pid = Spawn(device, prep, "", -1);
        if (TestPhoneWaitExit(pid, 20000) != 0) return false;
    }
    std::vector<std::string> args = {phone.folder, "--profile", profile};
    args.insert(args.end(), device_args.begin(), device_args.end());
    phone.device_pid = Spawn(device, args, "", -1);
    // On failure the folder and any live pid stay in phone, where TestPhoneStop finds them.
    if (!WaitForDevice(phone)) return false;
    LinkSetDeviceFolder(phone.folder);
    return StillPower(phone);
}

void TestPhoneKill(TestPhone& phone) {
    if (phone.device_pid > 0) {
        kill(phone.device_pid, SIGKILL);
        TestPhoneWaitExit(phone.device_pid, 5000);
        phone.device_pid = -1;
    }
}

bool TestPhoneRestart(TestPhone& phone, const std::vector<std::string>& device_args) {
    if (phone.device_pid > 0) {
        kill(phone.device_pid, SIGTERM);
        // SIGTERM gives the device 5 seconds to end by itself before SIGKILL follows.
        if (TestPhoneWaitExit(phone.device_pid, 5000) < 0) TestPhoneKill(phone);
        phone.device_pid = -1;
    }
    // A killed device leaves its socket behind; wait for the new one.
    std::string sock = phone.folder + "/run/device.sock";
    unlink(sock.c_str());
    std::vector<std::string> args = {phone.folder};
    args.insert(args.end(), device_args.begin(), device_args.end());
    phone.device_pid = Spawn(TestBinDir() + "/device", args, "", -1);
    if (!WaitForDevice(phone)) return false;
    LinkSetDeviceFolder(phone.folder);
    if (!StillPower(phone)) return false;
    return true;
}

TestPhone::~TestPhone() {
    TestPhoneStop(*this);
}

// For a ScopedTestPhone this runs twice, from its own destructor and from that of the TestPhone
// inside. Each part therefore leaves a state that the second run skips: no children, a pid of -1,
// an empty folder.
void TestPhoneStop(TestPhone& phone) {
    for (int pid : phone.children) {
        kill(pid, SIGKILL);
        TestPhoneWaitExit(pid, 2000);
    }
    phone.children.clear();
    if (phone.device_pid > 0) {
        kill(phone.device_pid, SIGTERM);
        if (TestPhoneWaitExit(phone.device_pid, 5000) < 0) TestPhoneKill(phone);
        phone.device_pid = -1;
    }
    if (!phone.folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(phone.folder, ec);
        phone.folder.clear();
    }
}

int TestPhoneSpawn(TestPhone& phone, const std::string& program,
                   const std::vector<std::string>& args) {
    int pid = Spawn(program, args, phone.folder, -1);
    phone.children.push_back(pid);
    return pid;
}

int TestPhoneCtl(TestPhone& phone, const std::vector<std::string>& args, std::string* output) {
    // Close-on-exec, so that programs spawned meanwhile by other threads do not hold the
    // pipe open after devicectl has ended.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::vector<std::string> all = {phone.folder};
    all.insert(all.end(), args.begin(), args.end());
    int pid = Spawn(TestBinDir() + "/devicectl", all, "", fds[1]);
    // While this process kept its write end open, read would never report the end of the output.
    close(fds[1]);
    std::string text;
    char buf[4096];
    // One deadline covers the whole output, not each read, so a program that keeps writing slowly
    // is ended too.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        int ready = left.count() > 0 ? poll(&p, 1, (int)left.count()) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            kill(pid, SIGKILL); // hung: end it rather than the whole test
            break;
        }
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, (size_t)n);
    }
    close(fds[0]);
    // Output that came before a timeout is still handed over; the exit status is then 137 from the
    // SIGKILL.
    if (output) *output = text;
    return TestPhoneWaitExit(pid, 20000);
}

namespace {

// A log the device rotates, oldest copy first (".2", ".1", then the current one).
std::vector<std::string> RotatedLines(const std::string& path) {
    std::vector<std::string> lines;
    for (const std::string& file : {path + ".2", path + ".1", path}) {
        std::vector<std::string> part = WholeLines(file);
        lines.insert(lines.end(), part.begin(), part.end());
    }
    return lines;
}

} // namespace

std::vector<std::string> TestPhoneJournal(const TestPhone& phone) {
    return RotatedLines(phone.folder + "/run/journal.log");
}

std::vector<std::string> TestPhoneDeviceLog(const TestPhone& phone) {
    return RotatedLines(phone.folder + "/run/device.log");
}

long TestPhoneStatusCount(const std::string& name) {
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_STATUS, WireWriter{}, reply)) return -1;
    WireReader r = WireReaderOf(reply);
    // The newline in front lets the first line match like the others, and together with the space
    // after the name it keeps "sleeps" from matching inside a longer name.
    std::string status = "\n" + WireGetStr8(r);
    size_t at = status.find("\n" + name + " ");
    if (at == std::string::npos) return -1;
    // The 2 skips the newline and the space: in "\nwaits 7" the match is at 0 and the number at 0
    // + 5 + 2 = 7.
    return strtol(status.c_str() + at + name.size() + 2, nullptr, 10);
}

std::string TestPhoneAnswerBox(TestPhone& phone, const std::string& text) {
    std::string boxes;
    // Each poll replaces the listing, so the one returned is the first that held the text.
    if (!WaitFor([&] {
            TestPhoneCtl(phone, {"msgbox"}, &boxes);
            return boxes.find(text) != std::string::npos;
        }))
        return "";
    std::string id = boxes.substr(0, boxes.find_first_of(" \t"));
    TestPhoneCtl(phone, {"msgbox", "answer", id, "ok"});
    return boxes;
}
