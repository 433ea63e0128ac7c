// Starting programs on a real phone: the suite's programs run, everything else is recorded.
#include "kernel/handle.h"
#include "kernel/sync.h"
#include "probe_support.h"
#include "process/process.h"

#include <gtest/gtest.h>

namespace {

// Checks program starts from the calling program's side and from the control tool's side against a
// test phone. Each test sets up its own phone, so its records and processes hold nothing from the
// others. Outside targets are checked through the return values and then the phone's record; real
// runs use a probe program that writes a named report of what it was given, which the test
// compares with what it asked for. Shell fills in a fresh SHELLEXECUTEINFO and always requests a
// process handle.
BOOL Shell(LPCWSTR file, LPCWSTR parameters, SHELLEXECUTEINFO& sei, LPCWSTR verb = nullptr) {
    sei = SHELLEXECUTEINFO{};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_NOCLOSEPROCESS;
    sei.lpVerb = verb;
    sei.lpFile = file;
    sei.lpParameters = parameters;
    sei.nShow = 1;
    return ShellExecuteEx(&sei);
}

// The order of the calls matters: the record is compared as a whole at the end, so each start
// added here needs its row in the same place, failed ones included.
TEST(Launch, OutsideProgramsAreRecordedAndAnsweredAsThePhoneWould) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    SHELLEXECUTEINFO sei;
    ASSERT_TRUE(Shell(u"tmail.exe", u"-service \"SMS\" -open \"inbox\"", sei));
    EXPECT_GT(sei.hInstApp, 32u);
    EXPECT_EQ(sei.hProcess, 0u); // nothing runs here
    ASSERT_TRUE(Shell(u"http://www.example.com/donate", nullptr, sei, u"open"));
    EXPECT_FALSE(Shell(u"\\Program Files\\Pavo\\pavo.exe", nullptr, sei));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sei.hInstApp, (HINSTANCE)SE_ERR_FNF);
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessW(u"\\Windows\\TASKS.EXE", nullptr, nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(pi.hProcess, 0u);
    EXPECT_EQ(pi.dwProcessId, 0u);
    // A writable array, since the parameter is not const. With no image name the quoted word has
    // to be split off as the program, which the last expected row confirms by listing -now
    // separately.
    WCHAR line[] = u"\"\\Windows\\shutdown.exe\" -now";
    EXPECT_FALSE(
        CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"started"}, &out), 0);
    std::istringstream lines(out);
    std::vector<std::string> rows;
    // Cuts each line after its first tab. What remains is file, parameters, verb and result; the
    // verb is empty for CreateProcessW and for a null lpVerb.
    for (std::string l; std::getline(lines, l);)
        rows.push_back(l.substr(l.find('\t') + 1)); // the tick varies
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "tmail.exe\t-service \"SMS\" -open \"inbox\"\t\tok",
                        "http://www.example.com/donate\t\topen\tok",
                        "\\Program Files\\Pavo\\pavo.exe\t\t\terror 2",
                        "\\Windows\\TASKS.EXE\t\t\tok",
                        "\\Windows\\shutdown.exe\t-now\t\terror 2",
                    }));
}

TEST(Launch, AnInstalledProgramRunsWithItsCommandLineAndEnds) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    InstallProbe(p.phone, "Program Files/Veyra/Probe.exe");
    PROCESS_INFORMATION pi;
    WCHAR args[] = u"report r1 exit 7";
    // The path is spelled in other case than the installed file, and the report below must still
    // show the installed spelling.
    ASSERT_TRUE(CreateProcessW(u"\\program files\\VEYRA\\probe.exe", args, nullptr, nullptr, FALSE,
                               0, nullptr, nullptr, nullptr, &pi));
    EXPECT_NE(pi.hProcess, 0u);
    EXPECT_NE(pi.dwProcessId, 0u);
    auto report = ProbeReport(p.phone, "r1");
    EXPECT_EQ(report["cmdline"], "report r1 exit 7");
    EXPECT_EQ(report["module"], "\\Program Files\\Veyra\\Probe.exe");
    EXPECT_EQ(report["show"], "1");
    EXPECT_EQ(report["pid"], std::to_string(pi.dwProcessId));
    // The wait has to come before the exit code is read, which would be STILL_ACTIVE while the
    // probe still runs.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    // A zero timeout does not wait, so the second handle must already be signalled once the
    // process handle is.
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    // A closed handle must be refused, even though the exit code was available through it a moment
    // ago.
    EXPECT_FALSE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_NE(ReadHostFile(p.phone.folder + "/run/Probe.out").find("probe running"),
              std::string::npos);

    // The shell starts it the same way, with its show command.
    SHELLEXECUTEINFO sei{};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_NOCLOSEPROCESS;
    sei.lpFile = u"\\Program Files\\Veyra\\PROBE.EXE";
    sei.lpParameters = u"report r2";
    // Differs from the 1 that CreateProcessW sends, so the report shows that nShow really reaches
    // the program.
    sei.nShow = 5;
    ASSERT_TRUE(ShellExecuteEx(&sei));
    ASSERT_NE(sei.hProcess, 0u);
    report = ProbeReport(p.phone, "r2");
    EXPECT_EQ(report["cmdline"], "report r2");
    EXPECT_EQ(report["show"], "5");
    EXPECT_EQ(WaitForSingleObject(sei.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(sei.hProcess);
}

TEST(Launch, ControlToolStartsPrograms) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    InstallProbe(p.phone, "Program Files/Veyra/probe.exe");
    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone,
                           {"start", "\\Program Files\\Veyra\\probe.exe", "report", "r3", "linger",
                            "two words"},
                           &out),
              0);
    // stoul reads the digits at the start of the output, where the tool prints the new pid.
    unsigned long pid = std::stoul(out);
    auto report = ProbeReport(p.phone, "r3");
    // The tool joins its separate words into one command line and quotes the one that contains a
    // space, so it stays a single argument.
    EXPECT_EQ(report["cmdline"], "report r3 linger \"two words\"");
    EXPECT_EQ(report["pid"], std::to_string(pid));
    // Must be asked before the stop file is made below, while the lingering probe still counts as
    // running.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"processes"}, &out), 0);
    EXPECT_NE(out.find(std::to_string(pid) + "\t"), std::string::npos) << out;
    EXPECT_NE(out.find("\trunning\t\\Program Files\\Veyra\\probe.exe\n"), std::string::npos) << out;
    EXPECT_EQ(TestPhoneCtl(p.phone, {"start", "\\nothing.exe"}), 1);
    EXPECT_EQ(TestPhoneCtl(p.phone, {"start"}), 1);
    std::ofstream(p.phone.folder + "/fs/Temp/stop") << "";
    // The end shows up in the table only after a while, so the list is fetched again until it
    // does. out is captured by reference, so a timeout prints the last list seen.
    EXPECT_TRUE(WaitFor(
        [&] {
            TestPhoneCtl(p.phone, {"processes"}, &out);
            return out.find(std::to_string(pid) + "\t") != std::string::npos &&
                   out.find("ended 0") != std::string::npos;
        },
        10000))
        << out;
}

TEST(Launch, ProgramsSeeTheirPhonesProfile) {
    // The second and third cases each differ from the default in one value, the screen or the
    // build, so a mismatch points at the setting that was not passed on.
    struct Case {
        std::string profile, screen, build;
    } cases[] = {
        {"default", "480x800", "21234"},
        {"qvga", "240x320", "21234"},
        {"wm65", "480x800", "23090"},
    };
    for (auto& c : cases) {
        // Built inside the loop because the profile is chosen when the phone is created; each
        // phone is gone before the next case starts.
        ScopedTestPhone p(c.profile);
        ASSERT_TRUE(p.ok);
        InstallProbe(p.phone, "Program Files/Veyra/probe.exe");
        ASSERT_EQ(
            TestPhoneCtl(p.phone, {"start", "\\Program Files\\Veyra\\probe.exe", "report", "sys"}),
            0);
        auto report = ProbeReport(p.phone, "sys");
        EXPECT_EQ(report["screen"], c.screen) << c.profile;
        EXPECT_EQ(report["build"], c.build) << c.profile;
    }
}

} // namespace
