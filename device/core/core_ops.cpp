// The link's own requests: sleeping on the phone's clock, setting the clock,
// status and shutdown.
#include "core/clock_settle.h"
#include "core/device.h"

#include <cstdio>
#include <ctime>
#include <set>
#include <string>

namespace {

// Handles link requests that concern the phone as a whole, registered by the DEVICE_OP lines at
// the end. Most answer at once; a sleep and a settled clock advance are parked and return what the
// deferral gives them. Handlers that take arguments check in.ok after decoding and before acting,
// so a malformed request changes nothing. g_sleeping ties the sleep handler to the status text and
// must lose a thread however its sleep ends.
uint32_t OpPing(DevConn&, WireReader&, WireWriter&) {
    return LINK_OK;
}

// Threads asleep right now, for the status: tests wait for a Sleep to have reached the
// phone before they step a frozen clock.
std::set<uint32_t> g_sleeping;

uint32_t OpSleep(DevConn& c, WireReader& in, WireWriter&) {
    uint64_t ms = LinkGetSleep(in).ms;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevPending p;
    uint64_t now = DeviceTick();
    p.deadline = ms >= UINT64_MAX - now ? UINT64_MAX : now + ms; // INFINITE never wraps
    g_sleeping.insert(c.tid);
    // No ready function is set, so the sleep has only its deadline to end it. The tid is captured
    // by value because the callback runs long after this handler has returned.
    p.expired = [tid = c.tid](WireWriter&) { g_sleeping.erase(tid); };
    return DeviceDefer(c, std::move(p));
}

// Covers a thread that ends in mid-sleep, which would otherwise stay in the count. Erasing a tid
// that is not asleep does nothing.
void SleeperEnded(uint32_t tid) {
    g_sleeping.erase(tid);
}

std::string SleepsStatus() {
    return "sleeps " + std::to_string(g_sleeping.size()) + "\n";
}

uint32_t OpClockSet(DevConn& c, WireReader& in, WireWriter&) {
    LinkClockSet set = LinkGetClockSet(in);
    uint32_t action = set.action;
    int64_t value = set.value;
    if (!in.ok) return LINK_BAD_REQUEST;
    switch (action) {
    case CLOCK_FREEZE:
        DeviceClockFreeze(true);
        break;
    case CLOCK_RUN:
        DeviceClockFreeze(false);
        break;
    case CLOCK_ADVANCE:
        if (value < 0) return LINK_BAD_REQUEST;
        DeviceClockAdvance((uint64_t)value);
        break;
    case CLOCK_SET_LOCAL:
        DeviceClockSetLocal(value);
        break;
    case CLOCK_ADVANCE_SETTLED:
        // Checked before the cast, which would turn -1 into the largest uint64_t.
        if (value < 0) return LINK_BAD_REQUEST;
        // Logged here because the return below skips the common log line after the switch.
        DeviceLog("clock action %u %lld", action, (long long)value);
        return ClockAdvanceSettled(c, (uint64_t)value);
    default:
        return LINK_BAD_REQUEST;
    }
    DeviceLog("clock action %u %lld", action, (long long)value);
    return LINK_OK;
}

uint32_t OpShutdown(DevConn&, WireReader&, WireWriter&) {
    DeviceRequestStop();
    return LINK_OK;
}

uint32_t OpThreadName(DevConn& c, WireReader& in, WireWriter&) {
    std::string name = LinkGetText(in).text;
    if (!in.ok) return LINK_BAD_REQUEST;
    if (DevThread* t = DeviceThread(c.tid)) t->name = name;
    return LINK_OK;
}

uint32_t OpStatus(DevConn&, WireReader&, WireWriter& out) {
    int programs = 0;
    // Connections of other kinds, and programs that have ended but are still in the table, are not
    // counted.
    for (auto& [pid, p] : g_device.processes)
        if (!p.ended && p.kind == LINK_PROGRAM) programs++;
    // The offset is already added, so gmtime_r is used: localtime_r would apply the host's time
    // zone on top.
    int64_t local = DeviceUtcMs() + DeviceLocalOffsetMs();
    time_t secs = (time_t)(local / 1000);
    tm t;
    gmtime_r(&secs, &t);
    char when[64];
    strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &t);
    std::string s = "tick " + std::to_string(DeviceTick()) + "\n";
    s += std::string("clock ") + (DeviceClockFrozen() ? "frozen" : "running") + "\n";
    s += std::string("local ") + when + "\n";
    s += "programs " + std::to_string(programs) + "\n";
    s += "screen " + std::to_string(g_device.profile.screen_width) + "x" +
         std::to_string(g_device.profile.screen_height) + " " +
         std::to_string(g_device.profile.dpi) + " dpi\n";
    // Brings in the lines registered with DEVICE_STATUS, among them SleepsStatus.
    s += DeviceStatusExtra();
    LinkPutText(out, LinkText{s});
    return LINK_OK;
}

DEVICE_OP(OP_PING, "ping", OpPing);
DEVICE_OP(OP_SLEEP, "sleep", OpSleep);
DEVICE_OP(OP_CLOCK_SET, "clock", OpClockSet);
DEVICE_OP(OP_SHUTDOWN, "shutdown", OpShutdown);
DEVICE_OP(OP_STATUS, "status", OpStatus);
DEVICE_OP(OP_THREAD_NAME, "thread.name", OpThreadName);
DEVICE_HOOK(HOOK_THREAD_END, 20, SleeperEnded);
DEVICE_STATUS(SleepsStatus);

} // namespace
