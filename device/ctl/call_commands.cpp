// call, calllog: calls on the phone's line as the world and the user make them, and the
// phone's call log.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "telephony/line_ops.h"

#include <cstdio>

namespace {

// Sends the words to the phone: "call" goes without its own name (its first word is the
// action), the others with it.
int Forward(const char* name, const CtlArgs& args) {
    bool named = std::string(name) != "call";
    WireWriter w;
    WirePutU32(w, (uint32_t)args.size() + (named ? 1 : 0));
    if (named) WirePutStr8(w, name);
    for (const std::string& a : args)
        WirePutStr8(w, a);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_LINE_CTL, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    uint32_t status = WireGetU32(r);
    std::string text = WireGetStr8(r);
    if (!r.ok) return CtlFail("the phone sent a broken answer");
    fputs(text.c_str(), stdout);
    if (status == 2) return CtlUsage(name);
    if (status == 1) return CtlFail(std::string(name) == "sim" ? "no such entry" : "no such call");
    return 0;
}

// The words go as they are; the phone knows its own commands.
int CmdCall(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("call");
    return Forward("call", args);
}

int CmdCallLog(const CtlArgs& args) {
    if (args.size() != 1 || (args[0] != "list" && args[0] != "clear")) return CtlUsage("calllog");
    return Forward("calllog", args);
}

int CmdSim(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("sim");
    return Forward("sim", args);
}

} // namespace

CTL_COMMAND("sim",
            "sim add [--at POSITION] NAME NUMBER | sim list | sim delete POSITION | "
            "sim fail init|status|none",
            "the SIM card's phone book (list: used N total M, then POSITION NAME NUMBER)", CmdSim);
CTL_COMMAND(
    "call",
    "call incoming NUMBER [--name NAME] [--withheld|--outofarea|--unknown] [--late MS] | "
    "call answer|ignore|hangup|hold|resume [ID] | "
    "call dial NUMBER [--outcome connect|busy|noanswer] [--after MS] | "
    "call outcome connect|busy|noanswer|refuse [--after MS] | call data incoming|outgoing | "
    "call list | call fail reinit N|nodevices|privilege|none",
    "calls on the phone's line: ring, answer, hang up, dial, list", CmdCall);
CTL_COMMAND("calllog", "calllog list|clear",
            "the call log, newest first: START END FLAGS NUMBER \"NAME\" LABEL", CmdCallLog);
