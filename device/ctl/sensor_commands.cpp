// gsensor and wheel: turning the phone for its G-sensor, and turning its navigation wheel.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "ipc/wire.h"
#include "sensors/sensors_ops.h"

#include <cstdio>

namespace {

// Turns the phone for its G-sensor and turns its navigation wheel, each by one request over the
// link. A handler checks its words, packs them in a WireWriter, calls LinkCall and unpacks the
// reply with a WireReader. Failures are told apart in a fixed order: no answer first, then a reply
// that cannot be read, then a refusal by the phone. The word flat and the four angles share one
// number on the wire, which ParsePosition produces and CmdGSensor turns back into text.
bool ParsePosition(const std::string& word, uint32_t& angle) {
    if (word == "flat") {
        angle = GSENSOR_FLAT;
        return true;
    }
    long long degrees = 0;
    if (!CtlParseNumber(word, degrees)) return false;
    // Only exact quarter turns pass, so 45, 360 and -90 are refused and the cast below cannot
    // change the value.
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) return false;
    angle = (uint32_t)degrees;
    return true;
}

int CmdGSensor(const CtlArgs& args) {
    if (args.size() > 1) return CtlUsage("gsensor");
    std::vector<uint8_t> reply;
    if (args.empty()) {
        if (!LinkCall(OP_GSENSOR_STATE, WireWriter{}, reply))
            return CtlFail("the phone did not answer");
        WireReader r = WireReaderOf(reply);
        // Separate declarators are evaluated from left to right, which keeps the reads in wire
        // order. As arguments of one call their order would not be fixed.
        uint32_t present = WireGetU32(r), reporting = WireGetU32(r), angle = WireGetU32(r),
                 value = WireGetU32(r);
        // Tested before present, so a reply that is too short is told as broken and not as a phone
        // without a sensor.
        if (!r.ok) return CtlFail("the phone sent a broken answer");
        if (!present) return CtlFail("this phone has no G-sensor");
        std::string shown = angle == GSENSOR_FLAT ? "flat" : std::to_string(angle);
        printf("present 1 reporting %u angle %s value 0x%X\n", reporting, shown.c_str(), value);
        return 0;
    }
    uint32_t angle = 0;
    if (!ParsePosition(args[0], angle)) return CtlUsage("gsensor");
    WireWriter w;
    WirePutU32(w, angle);
    if (!LinkCall(OP_GSENSOR_TURN, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    uint32_t result = WireGetU32(r);
    if (!r.ok) return CtlFail("the phone sent a broken answer");
    if (result != 0) return CtlFail("this phone has no G-sensor");
    return 0;
}

int CmdWheel(const CtlArgs& args) {
    // The count is tested first, so args[0] is not touched when no word was given.
    if (args.empty() || args.size() > 2 || (args[0] != "cw" && args[0] != "ccw"))
        return CtlUsage("wheel");
    long long steps = 1;
    if (args.size() == 2 && !CtlParseRange(args[1], 1, 1000, steps)) return CtlUsage("wheel");
    WireWriter w;
    // The direction goes first, 1 for clockwise and 0 for the other way, and the number of steps
    // second.
    WirePutU32(w, args[0] == "cw" ? 1 : 0);
    WirePutU32(w, (uint32_t)steps);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_NAV_TURN, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    uint32_t result = WireGetU32(r);
    if (!r.ok) return CtlFail("the phone sent a broken answer");
    if (result != 0) return CtlFail("no program has opened the navigation wheel");
    return 0;
}

} // namespace

CTL_COMMAND("gsensor", "gsensor [0|90|180|270|flat]",
            "the G-sensor: its state (present, reporting, angle, value), or turn the phone "
            "clockwise from upright",
            CmdGSensor);
CTL_COMMAND("wheel", "wheel cw|ccw [STEPS]",
            "turn the navigation wheel clockwise or anticlockwise (STEPS, default 1)", CmdWheel);
