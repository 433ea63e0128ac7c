// A real phone for tests: a temporary device folder with the `device` daemon running
// on it, stopped (with every program it started) when the object goes away.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Stopped when it goes away, so that a test ending early leaves nothing running and
// nothing in the temporary folder.
struct TestPhone {
    std::string folder;
    int device_pid = -1;
    std::vector<int> children; // programs the test started itself
    TestPhone() = default;
    TestPhone(const TestPhone&) = delete;
    TestPhone& operator=(const TestPhone&) = delete;
    ~TestPhone();
};

// Starts a phone on a new temporary folder (profile: default, wm65, qvga). With
// install, the built suite is installed first. Points this process's layer at it.
bool TestPhoneStart(TestPhone& phone, const std::string& profile = "default", bool install = false,
                    const std::vector<std::string>& device_args = {});
// Stops the device, kills what the test started and removes the folder.
void TestPhoneStop(TestPhone& phone);
// Kills the device at once (SIGKILL), as a crash would, and waits for it.
void TestPhoneKill(TestPhone& phone);
// Starts the device again on the same folder (stopping it first if it still runs) and
// points this process's layer at it anew.
bool TestPhoneRestart(TestPhone& phone, const std::vector<std::string>& device_args = {});

// Runs a host program with VEYRA_DEVICE set to the phone; returns its host pid.
int TestPhoneSpawn(TestPhone& phone, const std::string& program,
                   const std::vector<std::string>& args = {});
// Waits for a spawned program to end; its exit status, or -1 on timeout.
int TestPhoneWaitExit(int pid, int timeout_ms = 10000);
// Runs devicectl on the phone and returns its exit status; output gets stdout.
int TestPhoneCtl(TestPhone& phone, const std::vector<std::string>& args,
                 std::string* output = nullptr);

// Waits for a message box whose line of `devicectl msgbox` holds text and answers it OK;
// the listing it stood in, or empty when none came before the deadline.
std::string TestPhoneAnswerBox(TestPhone& phone, const std::string& text);

// The phone's journal, one whole line each (a line still being written is left out).
// Tests read it only through here, so that reading rotated copies is one change.
std::vector<std::string> TestPhoneJournal(const TestPhone& phone);
// The device's own log, the same way.
std::vector<std::string> TestPhoneDeviceLog(const TestPhone& phone);

// A count of the status of the phone this process is pointed at (`devicectl status`'s
// line "NAME N", as "sleeps" or "waits"); -1 when there is no such line.
long TestPhoneStatusCount(const std::string& name);

// Polls cond every few milliseconds until it holds or timeout_ms pass (real time). The
// deadline is long: it costs nothing when the condition comes, and the machine may be
// busy with other work. Tests that expect nothing to happen pass a short one.
bool WaitFor(const std::function<bool()>& cond, int timeout_ms = 20000);

// Where the build puts the programs.
std::string TestBinDir();

// An RAII holder for tests.
struct ScopedTestPhone {
    TestPhone phone;
    bool ok = false;
    explicit ScopedTestPhone(const std::string& profile = "default", bool install = false)
        : ok(TestPhoneStart(phone, profile, install)) {}
    ~ScopedTestPhone() { TestPhoneStop(phone); }
};
