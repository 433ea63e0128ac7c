// The phone's power: the battery and the external power the world supplies (set by
// devicectl), the notification LEDs with a log of every switch, the count of idle-timer
// resets and the power states programs ask for.
#include "core/device.h"
#include "power/power_device.h"
#include "power/power_ops.h"

#include <algorithm>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One entry per accepted OpLedSet, written even when the LED already had that state.
struct LedChange {
    uint64_t tick;
    uint32_t led;
    uint32_t state;
};

// Start replaces the whole state, so counters, logs and holds begin anew each time the phone
// starts, and a field added here is reset with them.
struct PowerState {
    // 0 is off, 1 is on and 255 is unknown; Start and OpSetAc let no other value in.
    uint32_t ac = 0;
    uint32_t percent = 80;
    // Indexed by LED number, with 0 off, 1 on and 2 blinking. The size is fixed at start and is
    // the count programs are told.
    std::vector<uint32_t> leds;
    std::vector<LedChange> led_log;
    uint64_t idle_resets = 0;
    uint32_t last_request = 0;
    uint64_t requests = 0;
    // Holds only programs with at least one hold, so an empty map means that nobody holds;
    // OpPolicy and ProcessEnded rely on this.
    std::map<uint32_t, uint32_t> unattended_holds; // pid -> holds
    bool refuse_policy = false;
    std::vector<std::string> history;
};

PowerState g_power;

const char* LedStateName(uint32_t s) {
    return s == 0 ? "off" : s == 1 ? "on" : "blink";
}

void Start(uint32_t) {
    g_power = PowerState{};
    const PhoneProfile& p = g_device.profile;
    // A profile value outside the range is clamped: -5 becomes 0 and 150 becomes 100. The clamping
    // comes before the cast, as a negative number would turn into a huge unsigned one.
    g_power.percent = (uint32_t)std::min(std::max(p.battery_percent, 0), 100);
    // Any profile value but 0 and 1 becomes 255, unknown.
    g_power.ac = (p.ac_line == 0 || p.ac_line == 1) ? (uint32_t)p.ac_line : 255u;
    g_power.leds.assign((size_t)std::max(p.led_count, 0), 0u);
}

uint32_t OpStatus(DevConn&, WireReader&, WireWriter& out) {
    PowerPutStatus(out, PowerStatus{g_power.ac, g_power.percent});
    return LINK_OK;
}

// Accepted only over a control connection, so an ordinary program cannot change the battery. A
// value above 100 is refused here, not clamped as in Start.
uint32_t OpSetBattery(DevConn& c, WireReader& in, WireWriter&) {
    uint32_t percent = PowerGetValue(in).value;
    if (!in.ok || c.kind != LINK_CONTROL || percent > 100) return LINK_BAD_REQUEST;
    g_power.percent = percent;
    DeviceLog("battery %u%%", percent);
    // Sent after the new value is stored, so it carries the new percentage along with the
    // unchanged external power.
    PowerBroadcastInfo(g_power.ac, g_power.percent);
    DeviceKick();
    return LINK_OK;
}

uint32_t OpSetAc(DevConn& c, WireReader& in, WireWriter&) {
    uint32_t ac = PowerGetValue(in).value;
    if (!in.ok || c.kind != LINK_CONTROL || (ac != 0 && ac != 1 && ac != 255))
        return LINK_BAD_REQUEST;
    g_power.ac = ac;
    DeviceLog("external power %u", ac);
    PowerBroadcastInfo(g_power.ac, g_power.percent);
    DeviceKick();
    return LINK_OK;
}

uint32_t OpLedCount(DevConn&, WireReader&, WireWriter& out) {
    PowerPutValue(out, PowerValue{(uint32_t)g_power.leds.size()});
    return LINK_OK;
}

uint32_t OpLedSet(DevConn&, WireReader& in, WireWriter&) {
    PowerLedSet request = PowerGetLedSet(in);
    uint32_t led = request.led;
    uint32_t state = request.state;
    // LEDs are numbered from 0, so with two LEDs the numbers 0 and 1 are valid; a phone with none
    // refuses every request.
    if (!in.ok || led >= g_power.leds.size() || state > 2) return LINK_BAD_REQUEST;
    g_power.leds[led] = state;
    g_power.led_log.push_back(LedChange{DeviceTick(), led, state});
    // A vibrating program may never switch off; keep the log bounded.
    if (g_power.led_log.size() > 10000) g_power.led_log.erase(g_power.led_log.begin());
    return LINK_OK;
}

// One line per switch with tick, LED number and state, oldest first, such as "5230 0 blink".
uint32_t OpLedLog(DevConn&, WireReader&, WireWriter& out) {
    std::string s;
    for (const LedChange& c : g_power.led_log)
        s += std::to_string(c.tick) + " " + std::to_string(c.led) + " " + LedStateName(c.state) +
             "\n";
    LinkPutText(out, LinkText{s});
    return LINK_OK;
}

uint32_t OpIdleReset(DevConn&, WireReader&, WireWriter&) {
    g_power.idle_resets++;
    PowerIdleTimerReset();
    return LINK_OK;
}

// Declared ahead because OpPowerRequest uses it before its definition.
std::string ModuleName(uint32_t pid);

// The flags are not checked here: they are counted, remembered for Status and passed on with the
// name of the program that asked.
uint32_t OpPowerRequest(DevConn& c, WireReader& in, WireWriter&) {
    uint32_t flags = PowerGetValue(in).value;
    if (!in.ok) return LINK_BAD_REQUEST;
    g_power.last_request = flags;
    g_power.requests++;
    DeviceLog("power state 0x%08X requested", flags);
    PowerStateRequested(flags, ModuleName(c.pid));
    return LINK_OK;
}

// Cuts the path after its last slash or backslash: "\Windows\app.exe" gives "app.exe". A pid with
// no process gives "?", so callers can put the result into text without a test.
std::string ModuleName(uint32_t pid) {
    DevProcess* p = DeviceProcess(pid);
    if (!p) return "?";
    size_t cut = p->module.find_last_of("\\/");
    return cut == std::string::npos ? p->module : p->module.substr(cut + 1);
}

void Record(const std::string& line) {
    PowerRecord(line);
}

// The request travels in the layout of an LED request: led carries the policy number and state
// says on or off. Only policy 3 is accepted, and none while refuse_policy is set. A refusal is
// answered with 0 and LINK_OK, and is recorded in the history too.
uint32_t OpPolicy(DevConn& c, WireReader& in, WireWriter& out) {
    PowerLedSet request = PowerGetLedSet(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    bool on = request.state != 0;
    bool ok = request.led == 3 && !g_power.refuse_policy;
    if (ok) {
        // Holds are counted per program: on, on, off leaves 1, and one more off brings it to 0. An
        // off without a hold stays at 0 and does not wrap around. The lookup creates a missing
        // entry, which the erase below removes again if it is still 0.
        uint32_t& holds = g_power.unattended_holds[c.pid];
        if (on)
            holds++;
        else if (holds > 0)
            holds--;
        if (holds == 0) g_power.unattended_holds.erase(c.pid);
        // Tested after the erase; before it, the program's own entry would keep the map from being
        // empty.
        if (!on && g_power.unattended_holds.empty()) PowerHoldsReleased();
    }
    Record("policy " + ModuleName(c.pid) + (on ? " on " : " off ") + (ok ? "ok" : "refused"));
    PowerPutValue(out, PowerValue{ok ? 1u : 0u});
    return LINK_OK;
}

uint32_t OpPanel(DevConn& c, WireReader& in, WireWriter&) {
    uint32_t on = PowerGetValue(in).value;
    if (!in.ok) return LINK_BAD_REQUEST;
    Record(std::string("panel ") + (on ? "on " : "off ") + ModuleName(c.pid));
    PowerPanelSwitched(on != 0);
    return LINK_OK;
}

uint32_t OpFailPolicy(DevConn& c, WireReader& in, WireWriter&) {
    uint32_t v = PowerGetValue(in).value;
    if (!in.ok || c.kind != LINK_CONTROL) return LINK_BAD_REQUEST;
    // Holds already taken stay in place. While the switch is on, requests to release them are
    // refused as well, though a program's end still clears its own.
    g_power.refuse_policy = v != 0;
    return LINK_OK;
}

// Puts together the power manager's report, the holders, the timeouts and then the recorded
// history. The holders' line reads "unattended holders app.exe:2", or ends in "-" when there are
// none.
uint32_t OpReport(DevConn&, WireReader&, WireWriter& out) {
    std::string s = "unattended holders";
    if (g_power.unattended_holds.empty()) s += " -";
    for (const auto& [pid, holds] : g_power.unattended_holds)
        s += " " + ModuleName(pid) + ":" + std::to_string(holds);
    s += "\n";
    s = PowerManagerReport() + s;
    s = s + "timeouts\n" + PowerTimeoutsReport();
    for (const std::string& line : g_power.history)
        s += line + "\n";
    LinkPutText(out, LinkText{s});
    return LINK_OK;
}

// A program's holds end with it.
void ProcessEnded(uint32_t pid) {
    // The erase gives 0 for a program without holds, so its end does not announce a release. For a
    // holder, the release is announced only when it was the last one.
    if (g_power.unattended_holds.erase(pid) && g_power.unattended_holds.empty())
        PowerHoldsReleased();
}

std::string Status() {
    std::string s = "battery " + std::to_string(g_power.percent) + "% ac " +
                    (g_power.ac == 0   ? "off"
                     : g_power.ac == 1 ? "on"
                                       : "unknown") +
                    "\n";
    s += "leds";
    for (uint32_t state : g_power.leds)
        s += std::string(" ") + LedStateName(state);
    s += "\nidle resets " + std::to_string(g_power.idle_resets) + "\n";
    char req[32];
    // Eight hex digits, padded with zeros: 4096 is shown as 0x00001000.
    snprintf(req, sizeof req, "0x%08X", g_power.last_request);
    s += "power requests " + std::to_string(g_power.requests) + " last " + req + "\n";
    return s;
}

DEVICE_HOOK(HOOK_START, 50, Start);
DEVICE_OP(OP_POWER_STATUS, "power.status", OpStatus);
DEVICE_OP(OP_POWER_SET_BATTERY, "power.battery", OpSetBattery);
DEVICE_OP(OP_POWER_SET_AC, "power.ac", OpSetAc);
DEVICE_OP(OP_LED_COUNT, "led.count", OpLedCount);
DEVICE_OP(OP_LED_SET, "led.set", OpLedSet);
DEVICE_OP(OP_LED_LOG, "led.log", OpLedLog);
DEVICE_OP(OP_IDLE_RESET, "idle.reset", OpIdleReset);
DEVICE_OP(OP_POWER_REQUEST, "power.request", OpPowerRequest);
DEVICE_OP(OP_POWER_POLICY, "power.policy", OpPolicy);
DEVICE_OP(OP_POWER_PANEL, "power.panel", OpPanel);
DEVICE_OP(OP_POWER_REPORT, "power.report", OpReport);
DEVICE_OP(OP_POWER_FAIL_POLICY, "power.fail.policy", OpFailPolicy);
DEVICE_HOOK(HOOK_PROCESS_END, 50, ProcessEnded);
DEVICE_STATUS(Status);

} // namespace

// Puts the device tick before the text, as in "5230 panel on app.exe", and keeps the latest 10000
// lines by dropping the oldest.
void PowerRecord(const std::string& text) {
    g_power.history.push_back(std::to_string(DeviceTick()) + " " + text);
    if (g_power.history.size() > 10000) g_power.history.erase(g_power.history.begin());
}

// May be 255 for unknown, so a caller must compare with 1 and not just test for nonzero.
uint32_t PowerAcLine() {
    return g_power.ac;
}

// Counts holds, not programs: one program with 2 and another with 1 give 3. It is 0 exactly when
// the map is empty.
uint32_t PowerUnattendedHolds() {
    uint32_t n = 0;
    for (const auto& [pid, holds] : g_power.unattended_holds)
        n += holds;
    return n;
}
