#include "test_phone.h"

#include "ipc/link.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

bool WaitFor(const std::function<bool()>& cond, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return cond();
}

static int Spawn(const std::string& program, const std::vector<std::string>& args,
                 const std::string& device_folder, int out_fd) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!device_folder.empty()) setenv("VEYRA_DEVICE", device_folder.c_str(), 1);
        if (out_fd >= 0) dup2(out_fd, 1);
        std::vector<char*> argv;
        argv.push_back((char*)program.c_str());
        for (auto& a : args)
            argv.push_back((char*)a.c_str());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

int TestPhoneWaitExit(int pid, int timeout_ms) {
    int status = 0;
    bool done = WaitFor(
        [&] {
            pid_t r = waitpid(pid, &status, WNOHANG);
            return r == pid || (r < 0 && errno == ECHILD);
        },
        timeout_ms);
    if (!done) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool TestPhoneStart(TestPhone& phone, const std::string& profile, bool install,
                    const std::vector<std::string>& device_args) {
    char tmpl[] = "/tmp/veyra-phone-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    phone.folder = tmpl;
    std::string device = TestBinDir() + "/device";
    if (install) {
        std::vector<std::string> prep = {phone.folder, "--profile", profile, "--install"};
        int pid = Spawn(device, prep, "", -1);
        if (TestPhoneWaitExit(pid, 20000) != 0) return false;
    }
    std::vector<std::string> args = {phone.folder, "--profile", profile};
    args.insert(args.end(), device_args.begin(), device_args.end());
    phone.device_pid = Spawn(device, args, "", -1);
    std::string sock = phone.folder + "/run/device.sock";
    struct stat st;
    if (!WaitFor([&] { return stat(sock.c_str(), &st) == 0; }, 10000)) return false;
    LinkSetDeviceFolder(phone.folder);
    return true;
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
        if (TestPhoneWaitExit(phone.device_pid, 5000) < 0) TestPhoneKill(phone);
        phone.device_pid = -1;
    }
    // A killed device leaves its socket behind; wait for the new one.
    std::string sock = phone.folder + "/run/device.sock";
    unlink(sock.c_str());
    std::vector<std::string> args = {phone.folder};
    args.insert(args.end(), device_args.begin(), device_args.end());
    phone.device_pid = Spawn(TestBinDir() + "/device", args, "", -1);
    struct stat st;
    if (!WaitFor([&] { return stat(sock.c_str(), &st) == 0; }, 10000)) return false;
    LinkSetDeviceFolder(phone.folder);
    return true;
}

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
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::vector<std::string> all = {phone.folder};
    all.insert(all.end(), args.begin(), args.end());
    int pid = Spawn(TestBinDir() + "/devicectl", all, "", fds[1]);
    close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, (size_t)n);
    close(fds[0]);
    if (output) *output = text;
    return TestPhoneWaitExit(pid, 20000);
}
