// hooks: the low-level keyboard hooks of the phone's programs, and making new ones fail.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "window/window_ops.h"

#include <cstdio>

namespace {

// Without words this prints the phone's report on its keyboard hooks; "hooks fail on" sends 1 and
// "hooks fail off" sends 0, and either succeeds as soon as the call does, without a look at the
// reply's content.
int CmdHooks(const CtlArgs& args) {
    if (args.empty()) return CtlPrintReport(args, "hooks", OP_WIN_HOOK_REPORT);
    if (args.size() != 2 || args[0] != "fail" || (args[1] != "on" && args[1] != "off"))
        return CtlUsage("hooks");
    WireWriter w;
    WirePutU32(w, args[1] == "on" ? 1 : 0);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_WIN_HOOK_FAIL, w, reply)) return CtlFail("the phone did not answer");
    return 0;
}

} // namespace

CTL_COMMAND("hooks", "hooks | hooks fail on|off",
            "the keyboard hooks, newest first (0xHOOK MODULE passed N swallowed N timed-out N); "
            "make SetWindowsHookExW fail",
            CmdHooks);
