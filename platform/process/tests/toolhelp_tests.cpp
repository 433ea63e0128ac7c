// The phone's process table through toolhelp, process handles and termination.
#include "kernel/handle.h"
#include "kernel/sync.h"
#include "probe_support.h"
#include "process/process.h"
#include "process/toolhelp.h"
#include "text/utf.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// pid -> file name of every process in a new snapshot.
std::map<DWORD, std::string> Snapshot() {
    std::map<DWORD, std::string> found;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
    EXPECT_NE(snap, INVALID_HANDLE_VALUE);
    if (snap == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        found[pe.th32ProcessID] = Utf16ToUtf8(pe.szExeFile);
    // The loop ends on any FALSE, so only the last error tells a finished list from a step that
    // failed.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_TRUE(CloseToolhelp32Snapshot(snap));
    return found;
}

TEST(Toolhelp, ListsRunningProgramsAndTerminateEndsThem) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    InstallProbe(p.phone, "Program Files/Veyra/Corvel2.exe");
    SHELLEXECUTEINFO sei{};
    sei.cbSize = sizeof sei;
    // Asks for the process handle in sei.hProcess, which the termination below needs.
    sei.fMask = SEE_MASK_NOCLOSEPROCESS;
    sei.lpFile = u"\\Program Files\\Veyra\\Corvel2.exe";
    // The probe takes its words in order: it writes the report, then stays. Once the report exists
    // the program is known to be running, and it remains for up to 20 s.
    sei.lpParameters = u"report up linger";
    ASSERT_TRUE(ShellExecuteEx(&sei));
    ASSERT_FALSE(ProbeReport(p.phone, "up").empty());
    DWORD pid = std::stoul(ProbeReport(p.phone, "up")["pid"]);

    auto procs = Snapshot();
    EXPECT_EQ(procs[pid], "Corvel2.exe");
    EXPECT_EQ(procs[GetCurrentProcessId()], "platform_process_phone_tests");
    PROCESSENTRY32 small;
    // Four bytes short: the entry is refused before the snapshot is looked up, so the snapshot
    // stays open and can be closed below.
    small.dwSize = sizeof small - 4;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_FALSE(Process32First(snap, &small));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(CloseHandle(snap)); // a snapshot closes with CloseHandle too
    // The first close removed the handle from the table, so a second one finds nothing.
    EXPECT_FALSE(CloseToolhelp32Snapshot(snap));

    HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    ASSERT_NE(opened, 0u);
    // Two separate handles to one process: ending it through one must be visible through the
    // other.
    EXPECT_NE(opened, sei.hProcess);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // A zero timeout only polls; a running process is not signalled.
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(TerminateProcess(sei.hProcess, 3));
    EXPECT_EQ(WaitForSingleObject(opened, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_FALSE(TerminateProcess(opened, 4)); // already over
    EXPECT_EQ(Snapshot().count(pid), 0u);
    // An ended process cannot be opened anew, even while older handles to it are still held.
    EXPECT_EQ(OpenProcess(0, FALSE, pid), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // Once the device has reaped the host process, the code must still be the one given.
    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"processes"}, &out), 0);
    // A row starts with the phone's pid, a tab and the host's pid; stoi stops at the tab that
    // follows.
    size_t row = out.find(std::to_string(pid) + "\t");
    ASSERT_NE(row, std::string::npos) << out;
    int host = std::stoi(out.substr(out.find('\t', row) + 1));
    // Signal 0 delivers nothing and only asks whether the process exists, so this waits until it
    // has been reaped.
    EXPECT_TRUE(WaitFor([&] { return kill(host, 0) != 0; })); // a zombie still answers
    TestPhoneCtl(p.phone, {"processes"}, &out);
    EXPECT_NE(out.find(std::to_string(pid) + "\t" + std::to_string(host) +
                       "\tended 3\t\\Program Files\\Veyra\\Corvel2.exe\n"),
              std::string::npos)
        << out;
    CloseHandle(opened);
    CloseHandle(sei.hProcess);
}

} // namespace
