// sounds: what the phone's programs played.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "sound/sound_ops.h"

#include <cstdio>

namespace {

int CmdSounds(const CtlArgs& args) {
    if (args.size() > 1 || (args.size() == 1 && args[0] != "clear")) return CtlUsage("sounds");
    std::vector<uint8_t> reply;
    bool clear = args.size() == 1;
    if (!LinkCall(clear ? OP_SOUND_CLEAR : OP_SOUND_LIST, WireWriter{}, reply))
        return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    if (WireGetU32(r) != 0 || !r.ok) return CtlFail("the phone refused");
    if (clear) return 0;
    uint32_t count = WireGetU32(r);
    for (uint32_t i = 0; i < count && r.ok; i++)
        printf("%s\n", WireGetStr8(r).c_str());
    return r.ok ? 0 : CtlFail("the phone sent a broken list");
}

} // namespace

CTL_COMMAND("sounds", "sounds [clear]",
            "every sound since the phone started: TICK play|refused|cut|stop|beep ...", CmdSounds);
