// sounds: what the phone's programs played.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "sound/sound_ops.h"
#include "telephony/phone.h"
#include "telephony/phone_ops.h"

#include <cstdio>

namespace {

// Lists or clears the sounds that the phone recorded, and through a first word of fail, volume or
// hook changes how its sound and phone devices behave. CmdSounds picks the helper and hands on the
// whole argument list, so in the helpers args[0] is that first word and the counts include it.
// Each path that accepts its words makes one link call. The lists and reports arrive as finished
// text and are printed unchanged.
int CmdSoundsFail(const CtlArgs& args) {
    if (args.size() != 2) return CtlUsage("sounds");
    // Each known word gives one failure value. The word none leaves 0, which is sent like the
    // others.
    uint32_t bits = 0;
    if (args[1] == "wave-open")
        bits = SOUND_FAIL_WAVE_OPEN;
    else if (args[1] == "wave-done")
        bits = SOUND_FAIL_WAVE_DONE;
    else if (args[1] == "phone-open")
        bits = SOUND_FAIL_PHONE_OPEN;
    else if (args[1] != "none")
        return CtlUsage("sounds");
    WireWriter w;
    WirePutU32(w, bits);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_SOUND_FAIL, w, reply)) return CtlFail("the phone did not answer");
    return 0;
}

// The volumes, the profile, the carrier and the open phone devices; or the wave volume
// set as another program would.
int CmdSoundsVolume(const CtlArgs& args) {
    // Setting needs exactly three words with wave in the middle. Other forms drop to the count
    // check below, so only "sounds volume" alone gets the report.
    if (args.size() == 3 && args[1] == "wave") {
        long long v;
        if (!CtlParseRange(args[2], 0, 0xFFFFFFFFll, v)) return CtlUsage("sounds");
        WireWriter w;
        WirePutU32(w, (uint32_t)v);
        std::vector<uint8_t> reply;
        if (!LinkCall(OP_SOUND_WAVE_VOLUME, w, reply)) return CtlFail("the phone did not answer");
        return 0;
    }
    if (args.size() != 1) return CtlUsage("sounds");
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PHONE_REPORT, WireWriter{}, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    // Read only to step over it: the report text comes after this number in the reply.
    WireGetU32(r);
    std::string text = WireGetStr8(r);
    if (!r.ok) return CtlFail("the phone sent a broken report");
    printf("%s", text.c_str());
    return 0;
}

int CmdSoundsHook(const CtlArgs& args) {
    if (args.size() != 2) return CtlUsage("sounds");
    // The TAPI hook switch devices are nonzero bits, which leaves 0 free to mean an unknown word.
    uint32_t dev = args[1] == "handset"   ? PHONEHOOKSWITCHDEV_HANDSET
                   : args[1] == "speaker" ? PHONEHOOKSWITCHDEV_SPEAKER
                   : args[1] == "headset" ? PHONEHOOKSWITCHDEV_HEADSET
                                          : 0;
    if (!dev) return CtlUsage("sounds");
    WireWriter w;
    // The device travels in the middle field of the request, and the other two are sent as 0.
    PhonePutRequest(w, PhoneRequest{0, dev, 0});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PHONE_HOOK, w, reply)) return CtlFail("the phone did not answer");
    return 0;
}

int CmdSounds(const CtlArgs& args) {
    if (!args.empty() && args[0] == "fail") return CmdSoundsFail(args);
    if (!args.empty() && args[0] == "volume") return CmdSoundsVolume(args);
    if (!args.empty() && args[0] == "hook") return CmdSoundsHook(args);
    // Checked after the three first words above, since those take more words than a list or a
    // clear does.
    if (args.size() > 1 || (args.size() == 1 && args[0] != "clear")) return CtlUsage("sounds");
    std::vector<uint8_t> reply;
    bool clear = args.size() == 1;
    if (!LinkCall(clear ? OP_SOUND_CLEAR : OP_SOUND_LIST, WireWriter{}, reply))
        return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    // The status is read before ok is looked at, so a reply too short to hold a status is told as
    // refused as well. Clearing and listing share this step.
    if (WireGetU32(r) != 0 || !r.ok) return CtlFail("the phone refused");
    if (clear) return 0;
    uint32_t count = WireGetU32(r);
    // Testing ok on each round ends the loop early when the count promises more entries than the
    // reply holds. Lines already printed stay, and the return value tells of the break.
    for (uint32_t i = 0; i < count && r.ok; i++)
        printf("%s\n", WireGetStr8(r).c_str());
    return r.ok ? 0 : CtlFail("the phone sent a broken list");
}

} // namespace

CTL_COMMAND("sounds",
            "sounds [clear] | sounds fail wave-open|wave-done|phone-open|none | "
            "sounds volume [wave 0xDWORD] | sounds hook handset|speaker|headset",
            "every sound since the phone started: TICK play|refused|cut|stop|beep|tone ...; "
            "make the wave output or the phone device fail; the volumes; the device that "
            "carries the call",
            CmdSounds);
