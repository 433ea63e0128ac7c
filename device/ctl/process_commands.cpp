// processes, started and start.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "process/process_ops.h"
#include "text/utf.h"

#include <cstdio>

namespace {

// Sends a request with an empty body; false means there is no reply to read.
bool Ask(uint32_t op, std::vector<uint8_t>& reply) {
    return LinkCall(op, WireWriter{}, reply);
}

int CmdProcesses(const CtlArgs& args) {
    if (!args.empty()) return CtlUsage("processes");
    std::vector<uint8_t> reply;
    if (!Ask(OP_PROC_LIST, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    ProcList list = ProcGetList(r);
    // Checked before the loop, so a list that was cut short or carries an error prints no rows at
    // all.
    if (!r.ok || list.error) return CtlFail("the phone sent a broken list");
    for (const ProcEntry& p : list.processes) {
        // The list can hold processes of other kinds, and the command promises programs only.
        if (p.kind != LINK_PROGRAM) continue;
        // The exit code is shown only for an ended process, as in "ended 0"; a running one has
        // none yet.
        std::string state = p.ended ? "ended " + std::to_string(p.exit_code) : "running";
        printf("%u\t%d\t%s\t%s\n", p.pid, p.host_pid, state.c_str(), p.module.c_str());
    }
    return 0;
}

int CmdStarted(const CtlArgs& args) {
    if (!args.empty()) return CtlUsage("started");
    std::vector<uint8_t> reply;
    if (!Ask(OP_PROC_STARTED, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    ProcStartedList list = ProcGetStartedList(r);
    if (!r.ok || list.error) return CtlFail("the phone sent a broken list");
    for (const ProcStartRecord& s : list.records) {
        // A result of 0 is success and prints "ok"; any other number is shown as the error.
        std::string outcome = s.result ? "error " + std::to_string(s.result) : "ok";
        // The cast makes the argument match %llu whatever integer type the tick has. The texts are
        // UTF-16 and are converted for the terminal.
        printf("%llu\t%s\t%s\t%s\t%s\n", (unsigned long long)s.tick, Utf16ToUtf8(s.file).c_str(),
               Utf16ToUtf8(s.parameters).c_str(), Utf16ToUtf8(s.verb).c_str(), outcome.c_str());
    }
    return 0;
}

// The words after the path become one command line; a word with a space is quoted.
int CmdStart(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("start");
    // Starts from the second word because the program's path is sent as a field of its own, not as
    // part of the command line.
    std::string line;
    for (size_t i = 1; i < args.size(); i++) {
        if (i > 1) line += ' ';
        // An empty word must be quoted too, or it would vanish between two spaces. The words a b,
        // an empty one and c, where the first holds a space, become "a b" "" c.
        bool quote = args[i].empty() || args[i].find(' ') != std::string::npos;
        line += quote ? "\"" + args[i] + "\"" : args[i];
    }
    WireWriter w;
    ProcPutStart(
        w, ProcStart{PROC_CREATE_PROCESS, Utf8ToUtf16(args[0]), Utf8ToUtf16(line), u"", 1, 0});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PROC_START, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    ProcStartResult result = ProcGetStartResult(r);
    // These are copied before r.ok is tested but used only after it, so a broken answer is
    // reported as such and not as a start error.
    uint32_t error = result.error, launched = result.launched, pid = result.pid;
    if (!r.ok) return CtlFail("the phone sent a broken answer");
    if (error) return CtlFail("cannot start " + args[0] + ": error " + std::to_string(error));
    // No error and not launched means that the phone only noted the request; there is no pid to
    // print, and the command still succeeds.
    if (launched)
        printf("%u\n", pid);
    else
        printf("recorded as started (not a program of the suite)\n");
    return 0;
}

CTL_COMMAND("processes", "processes",
            "programs of the phone: pid, host pid, running|ended CODE, module (tab-separated)",
            CmdProcesses);
CTL_COMMAND("started", "started",
            "outside programs asked to start: tick, file, parameters, verb, ok|error N",
            CmdStarted);
CTL_COMMAND("start", "start PHONE-PATH [ARGS...]",
            "start a program on the phone as CreateProcessW would; prints its pid", CmdStart);

} // namespace
