// battery, ac and leds: the power the world supplies and the LED log.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "power/power_ops.h"

namespace {

int CmdBattery(const CtlArgs& args) {
    long long n = 0;
    // Text that is no number gets the usage, while a number out of range gets its own message
    // below. Hex is accepted too: 0x32 is 50 percent.
    if (args.size() != 1 || !CtlParseNumber(args[0], n)) return CtlUsage("battery");
    if (n < 0 || n > 100) return CtlFail("the battery percent must be 0 to 100");
    WireWriter w;
    PowerPutValue(w, PowerValue{(uint32_t)n});
    if (!LinkCall(OP_POWER_SET_BATTERY, w)) return CtlFail("the phone refused the battery level");
    return 0;
}

int CmdAc(const CtlArgs& args) {
    if (args.size() != 1) return CtlUsage("ac");
    // Has no starting value: each branch below either sets it or returns. The numbers are those of
    // ACLineStatus in the Windows power status.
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
    // The words are passed on unchecked because CtlPrintReport itself refuses any that follow
    // leds.
    return CtlPrintReport(args, "leds", OP_LED_LOG);
}

// `power`: the manager's state, the unattended holders and the history; the rest are
// what the user or the world does to the phone's power.
int PowerSwitch(uint32_t which) {
    // The request reuses the PowerLedSet form: its first field carries the wanted action and the
    // second is sent as 0.
    WireWriter w;
    PowerPutLedSet(w, PowerLedSet{which, 0});
    if (!LinkCall(OP_POWER_SWITCH, w)) return CtlFail("the phone refused the power switch");
    return 0;
}

// `power timeouts`: both sources' idle times; `power timeouts SOURCE B D S` sets one.
int Timeouts(const CtlArgs& args) {
    // args[0] is the word timeouts itself, so one word shows both sources and two words show the
    // source named in args[1].
    if (args.size() == 1 || args.size() == 2) {
        std::vector<uint8_t> reply;
        // The idle times are picked out of the text of the full power report, so this code depends
        // on that report's layout: a line "timeouts", then lines starting with "battery " or "ac
        // ".
        if (!LinkCall(OP_POWER_REPORT, WireWriter{}, reply))
            return CtlFail("the phone did not answer");
        WireReader r = WireReaderOf(reply);
        std::string text = LinkGetText(r).text;
        bool in = false;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            // A last line without a newline still counts; at then becomes size + 1 and the loop
            // ends.
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line == "timeouts") {
                in = true;
                continue;
            }
            if (!in) continue;
            // The first line of another kind closes the section, so a later line that happens to
            // start with "battery " is not taken for an idle time.
            if (line.rfind("battery ", 0) != 0 && line.rfind("ac ", 0) != 0) break;
            // rfind with position 0 tests for a prefix, and the added space makes it match a whole
            // word.
            if (args.size() == 1 || line.rfind(args[1] + " ", 0) == 0) printf("%s\n", line.c_str());
        }
        return 0;
    }
    // Setting needs all three times at once, five words in all; three or four words get the usage.
    if (args.size() != 5 || (args[1] != "battery" && args[1] != "ac")) return CtlUsage("power");
    long long v[3];
    // Each value is compared only after it has parsed. The upper limit, 0x7FFFFFFF, fits the
    // 32-bit fields it is cast to below.
    for (int i = 0; i < 3; i++)
        if (!CtlParseNumber(args[2 + i], v[i]) || v[i] < 0 || v[i] > 0x7FFFFFFF)
            return CtlFail("the idle times are milliseconds, 0 never");
    WireWriter w;
    // Two records go in one request: the switch record that selects the timeouts action, then the
    // times themselves. PowerSwitch sends the first record alone, so it cannot be used here.
    PowerPutLedSet(w, PowerLedSet{POWER_SWITCH_TIMEOUTS, 0});
    PowerPutTimeouts(w, PowerTimeouts{args[1] == "ac" ? 1u : 0u, (uint32_t)v[0], (uint32_t)v[1],
                                      (uint32_t)v[2]});
    if (!LinkCall(OP_POWER_SWITCH, w)) return CtlFail("the phone refused the idle times");
    return 0;
}

// `power history`: only the report's history, the lines that begin with their tick.
int History() {
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_POWER_REPORT, WireWriter{}, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    std::string text = LinkGetText(r).text;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // The test end > at skips empty lines, where text[at] would be the newline or past the
        // last character. A line "5210 on" would be printed and "battery 80" passed over.
        if (end > at && text[at] >= '0' && text[at] <= '9')
            printf("%s\n", text.substr(at, end - at).c_str());
        at = end + 1;
    }
    return 0;
}

int CmdPower(const CtlArgs& args) {
    // args is empty here, so it passes the check for leftover words in CtlPrintReport.
    if (args.empty()) return CtlPrintReport(args, "power", OP_POWER_REPORT);
    if (args.size() == 1 && args[0] == "history") return History();
    const std::string& a = args[0];
    if (args.size() == 1 && a == "button") return PowerSwitch(POWER_SWITCH_BUTTON);
    if (args.size() == 1 && a == "activity") return PowerSwitch(POWER_SWITCH_ACTIVITY);
    if (args.size() == 1 && a == "suspend") return PowerSwitch(POWER_SWITCH_SUSPEND);
    if (args.size() == 2 && a == "display" && (args[1] == "on" || args[1] == "off"))
        return PowerSwitch(args[1] == "on" ? POWER_SWITCH_DISPLAY_ON : POWER_SWITCH_DISPLAY_OFF);
    if (a == "idle" && args.size() <= 2) {
        // With no stage named, the phone is asked for the next idle step; a named stage asks for
        // that one.
        if (args.size() == 1) return PowerSwitch(POWER_SWITCH_IDLE_NEXT);
        if (args[1] == "backlight") return PowerSwitch(POWER_SWITCH_IDLE_BACKLIGHT);
        if (args[1] == "display") return PowerSwitch(POWER_SWITCH_IDLE_DISPLAY);
        if (args[1] == "suspend") return PowerSwitch(POWER_SWITCH_IDLE_SUSPEND);
        return CtlUsage("power");
    }
    if (a == "timeouts") return Timeouts(args);
    if (args.size() == 3 && a == "fail" && (args[2] == "on" || args[2] == "off")) {
        bool on = args[2] == "on";
        // The two failures travel differently: the queue one is a pair of power switch actions,
        // the policy one has an operation of its own with 1 or 0 as its value.
        if (args[1] == "queue")
            return PowerSwitch(on ? POWER_SWITCH_FAIL_QUEUE_ON : POWER_SWITCH_FAIL_QUEUE_OFF);
        if (args[1] == "policy") {
            WireWriter w;
            PowerPutValue(w, PowerValue{on ? 1u : 0u});
            if (!LinkCall(OP_POWER_FAIL_POLICY, w)) return CtlFail("the phone refused the switch");
            return 0;
        }
    }
    // Reached too by fail on|off with a second word that is neither queue nor policy, since
    // neither inner test returns.
    return CtlUsage("power");
}

CTL_COMMAND(
    "power",
    "power [history|button|activity|suspend|display on|off|idle [backlight|display|suspend]|"
    "timeouts [battery|ac] [BACKLIGHT_MS DISPLAY_MS SUSPEND_MS]|fail policy|queue on|off]",
    "the power state, unattended holders and history; press the power button, "
    "switch the display, suspend, or make PowerPolicyNotify / CreateMsgQueue fail",
    CmdPower);
CTL_COMMAND("battery", "battery PERCENT", "set the battery level (0 to 100)", CmdBattery);
CTL_COMMAND("ac", "ac on|off|unknown", "plug in or pull external power, or make it unknown", CmdAc);
CTL_COMMAND("leds", "leds", "every switch of a notification LED: TICK LED on|off|blink", CmdLeds);

} // namespace
