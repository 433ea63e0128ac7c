// processes, started and start.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "process/process_ops.h"
#include "text/utf.h"

#include <cstdio>

namespace {

bool Call(uint32_t op, const WireWriter& w, WireReader& r, std::vector<uint8_t>& reply) {
    if (!LinkCall(op, w, reply)) return false;
    r = WireReaderOf(reply);
    return WireGetU32(r) == 0 && r.ok;
}

int CmdProcesses(const CtlArgs& args) {
    if (!args.empty()) return CtlUsage("processes");
    std::vector<uint8_t> reply;
    WireReader r;
    if (!Call(OP_PROC_LIST, WireWriter{}, r, reply)) return CtlFail("the phone did not answer");
    uint32_t count = WireGetU32(r);
    for (uint32_t i = 0; i < count && r.ok; i++) {
        uint32_t pid = WireGetU32(r);
        WireGetU32(r); // parent
        WireGetU32(r); // threads
        int host = WireGetI32(r);
        uint32_t ended = WireGetU32(r);
        uint32_t code = WireGetU32(r);
        uint32_t kind = WireGetU32(r);
        WireGetU32(r); // launched
        std::string module = WireGetStr8(r);
        if (kind != LINK_PROGRAM) continue;
        std::string state = ended ? "ended " + std::to_string(code) : "running";
        printf("%u\t%d\t%s\t%s\n", pid, host, state.c_str(), module.c_str());
    }
    return r.ok ? 0 : CtlFail("the phone sent a broken list");
}

int CmdStarted(const CtlArgs& args) {
    if (!args.empty()) return CtlUsage("started");
    std::vector<uint8_t> reply;
    WireReader r;
    if (!Call(OP_PROC_STARTED, WireWriter{}, r, reply)) return CtlFail("the phone did not answer");
    uint32_t count = WireGetU32(r);
    for (uint32_t i = 0; i < count && r.ok; i++) {
        unsigned long long tick = WireGetU64(r);
        std::string file = Utf16ToUtf8(WireGetStr16(r));
        std::string parameters = Utf16ToUtf8(WireGetStr16(r));
        std::string verb = Utf16ToUtf8(WireGetStr16(r));
        WireGetU32(r); // how
        uint32_t result = WireGetU32(r);
        std::string outcome = result ? "error " + std::to_string(result) : "ok";
        printf("%llu\t%s\t%s\t%s\t%s\n", tick, file.c_str(), parameters.c_str(), verb.c_str(),
               outcome.c_str());
    }
    return r.ok ? 0 : CtlFail("the phone sent a broken list");
}

// The words after the path become one command line; a word with a space is quoted.
int CmdStart(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("start");
    std::string line;
    for (size_t i = 1; i < args.size(); i++) {
        if (i > 1) line += ' ';
        bool quote = args[i].empty() || args[i].find(' ') != std::string::npos;
        line += quote ? "\"" + args[i] + "\"" : args[i];
    }
    WireWriter w;
    WirePutU32(w, PROC_CREATE_PROCESS);
    WirePutStr16(w, Utf8ToUtf16(args[0]));
    WirePutStr16(w, Utf8ToUtf16(line));
    WirePutStr16(w, u"");
    WirePutU32(w, 1);
    WirePutU32(w, 0);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PROC_START, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    uint32_t error = WireGetU32(r);
    uint32_t launched = WireGetU32(r);
    uint32_t pid = WireGetU32(r);
    if (!r.ok) return CtlFail("the phone sent a broken answer");
    if (error) return CtlFail("cannot start " + args[0] + ": error " + std::to_string(error));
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
