// radio: the phone's wireless devices and their changes; the user switching one.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "radio/radio_ops.h"

#include <cstdio>

namespace {

int CmdRadio(const CtlArgs& args) {
    WireWriter w;
    // The words go to the phone uninterpreted, the count first so that it knows how many strings
    // follow; plain radio sends 0.
    WirePutU32(w, (uint32_t)args.size());
    for (const std::string& a : args)
        WirePutStr8(w, a);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_RADIO_CTL, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    uint32_t status = WireGetU32(r);
    std::string text = WireGetStr8(r);
    if (!r.ok) return CtlFail("the phone sent a broken answer");
    // The phone's text is printed before the status is judged, so it appears even when the command
    // then fails. A status other than 1 or 2 counts as success.
    fputs(text.c_str(), stdout);
    if (status == 2) return CtlUsage("radio");
    if (status == 1) return CtlFail("no such radio");
    return 0;
}

} // namespace

CTL_COMMAND("radio", "radio | radio set NAME on|off | radio fail on|off",
            "the wireless devices and their changes (TICK MODULE NAME on|off); switch one; make "
            "programs' switching fail",
            CmdRadio);
