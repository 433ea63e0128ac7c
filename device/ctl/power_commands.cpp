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

CTL_COMMAND("battery", "battery PERCENT", "set the battery level (0 to 100)", CmdBattery);
CTL_COMMAND("ac", "ac on|off|unknown", "plug in or pull external power, or make it unknown", CmdAc);
CTL_COMMAND("leds", "leds", "every switch of a notification LED: TICK LED on|off|blink", CmdLeds);

} // namespace
