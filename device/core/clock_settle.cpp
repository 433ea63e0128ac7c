// Stepping the clock so that the programs keep up: deadline by deadline, and at each one
// only once every program thread is parked in a call to the phone again. A test that
// steps this way knows each program has acted on what came due before the next step.
#include "core/clock_settle.h"

#include <ctime>

namespace {

// Real time a program may take to act on one step before the settle gives up.
constexpr int64_t SETTLE_LIMIT_MS = 10000;
// How often the loop looks again while it waits for the programs.
constexpr int SETTLE_POLL_MS = 5;

int64_t HostNowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Only the programs the phone runs: a test or tool that links the layer itself waits on
// its own terms, not on the phone's.
bool IsProgramThread(const DevConn& c) {
    if (c.kind != LINK_PROGRAM || c.closing || c.retiring) return false;
    const DevProcess* p = DeviceProcess(c.pid);
    return p && p->launched && !p->ended;
}

// A program's thread is running unless it waits on a request the phone has parked. A
// program the phone has started but that has not connected yet is still starting.
bool AllParked(std::string* running) {
    for (const DevConn* c : g_device.conns) {
        if (c->tid == 0 && !c->closing) {
            *running = "a program that has not said hello";
            return false;
        }
        if (IsProgramThread(*c) && !c->has_pending) {
            const DevProcess* p = DeviceProcess(c->pid);
            *running = "thread " + std::to_string(c->tid) + " of " + (p ? p->module : "?");
            return false;
        }
    }
    for (const auto& [pid, p] : g_device.processes)
        if (p.launched && !p.simulated && !p.ended && p.threads.empty()) {
            *running = p.module + " (starting)";
            return false;
        }
    return true;
}

uint64_t NextDeadline() {
    uint64_t next = DeviceNextScheduledTick();
    for (const DevConn* c : g_device.conns)
        if (IsProgramThread(*c) && c->has_pending) next = std::min(next, c->pending.deadline);
    return next;
}

} // namespace

uint32_t ClockAdvanceSettled(DevConn& conn, uint64_t ms) {
    uint64_t now = DeviceTick();
    uint64_t target = ms >= UINT64_MAX - now ? UINT64_MAX : now + ms;
    int64_t step_started = HostNowMs();
    DevPending p;
    p.ready = [target, step_started](WireWriter& reply) mutable {
        std::string running;
        if (!AllParked(&running)) {
            if (HostNowMs() - step_started > SETTLE_LIMIT_MS) {
                DeviceLog("clock settle gave up at tick %llu: %s is still running",
                          (unsigned long long)DeviceTick(), running.c_str());
                LinkPutText(reply, LinkText{"the programs did not settle within 10 s: " + running +
                                            " is still running"});
                return true;
            }
            DeviceWakeWithinHostMs(SETTLE_POLL_MS);
            return false;
        }
        uint64_t tick = DeviceTick();
        uint64_t next = NextDeadline();
        if (next <= tick) {
            // Due but not yet answered (the loop looks at the requests in turn): the
            // program has still to act on it.
            DeviceKick();
            return false;
        }
        if (tick >= target) {
            LinkPutText(reply, LinkText{""});
            return true;
        }
        DeviceClockAdvance(std::min(next, target) - tick);
        step_started = HostNowMs();
        return false;
    };
    return DeviceDefer(conn, std::move(p));
}
