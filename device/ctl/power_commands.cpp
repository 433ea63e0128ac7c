// battery, ac and leds: the power the world supplies and the LED log.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "power/power_ops.h"

namespace {

int CmdBattery(const CtlArgs& args) {
    long long n = 0;
    if (args.size() != 1 || !CtlParseNumber(args[0], n)) return CtlUsage("battery");
    if (n < 0 || n > 100) return CtlFail("the battery percent must be 0 to 100");
    WireWriter w;
    PowerPutValue(w, PowerValue{(uint32_t)n});
    if (!LinkCall(OP_POWER_SET_BATTERY, w)) return CtlFail("the phone refused the battery level");
    return 0;
}

int CmdAc(const CtlArgs& args) {
    if (args.size() != 1) return CtlUsage("ac");
    uint32_t line;
    if (args[0] == "on")
        line = 1;
    else if (args[0] == "off")
        line = 0;
    else if (args[0] == "unknown")
        line = 255;
    else
        return CtlUsage("ac");
    WireWriter w;
    PowerPutValue(w, PowerValue{line});
    if (!LinkCall(OP_POWER_SET_AC, w)) return CtlFail("the phone refused the power change");
    return 0;
}

int CmdLeds(const CtlArgs& args) {
    return CtlPrintReport(args, "leds", OP_LED_LOG);
}

// `power`: the unattended holders by program and the policy history;
// `power fail policy on|off`: PowerPolicyNotify refuses or accepts.
int CmdPower(const CtlArgs& args) {
    if (args.empty()) return CtlPrintReport(args, "power", OP_POWER_REPORT);
    if (args.size() == 3 && args[0] == "fail" && args[1] == "policy" &&
        (args[2] == "on" || args[2] == "off")) {
        WireWriter w;
        PowerPutValue(w, PowerValue{args[2] == "on" ? 1u : 0u});
        if (!LinkCall(OP_POWER_FAIL_POLICY, w)) return CtlFail("the phone refused the switch");
        return 0;
    }
    return CtlUsage("power");
}

CTL_COMMAND("power", "power [fail policy on|off]",
            "unattended holders and policy history; make PowerPolicyNotify refuse", CmdPower);
CTL_COMMAND("battery", "battery PERCENT", "set the battery level (0 to 100)", CmdBattery);
CTL_COMMAND("ac", "ac on|off|unknown", "plug in or pull external power, or make it unknown", CmdAc);
CTL_COMMAND("leds", "leds", "every switch of a notification LED: TICK LED on|off|blink", CmdLeds);

} // namespace
