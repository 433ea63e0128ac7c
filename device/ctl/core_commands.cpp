// status, clock and shutdown.
#include "ctl/ctl.h"

#include "ipc/link.h"

#include <cstdio>
#include <ctime>

namespace {

// Reports the phone's state, works its clock and stops it. CmdClock without words prints the same
// report as "status"; its other forms each become one LinkClockSet, a mode with a number: a step
// in milliseconds, a local time in milliseconds, or 0 where the mode needs none. Plain changes are
// sent at the end of CmdClock, which looks only at whether the call succeeded. "advance --settle"
// goes through AdvanceSettled instead, because its reply carries a text that must be read.
int CmdStatus(const CtlArgs& args) {
    return CtlPrintReport(args, "status", OP_STATUS);
}

// The longest single step of the clock: a hundred years.
constexpr long long kMaxAdvanceMs = 100ll * 366 * 24 * 3600 * 1000;

// YYYY-MM-DDTHH:MM:SS, of the years a phone's clock can show.
bool ParseLocal(const std::string& s, int64_t& ms) {
    CtlTime t;
    if (!CtlParseTime(s, CTL_SECONDS, &t) || t.year < 1980 || t.year > 2099) return false;
    tm parts{};
    // tm counts years from 1900 and months from 0, so May 2024 becomes 124 and 4.
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    // timegm takes the parts as UTC, so the time zone and summer time of the computer running the
    // command cannot shift the phone's local time. 1980-01-01T00:00:00 gives 315532800000.
    ms = (int64_t)timegm(&parts) * 1000;
    return true;
}

// Steps deadline by deadline; at each the phone waits until every program is parked.
int AdvanceSettled(long long ms) {
    WireWriter w;
    LinkPutClockSet(w, LinkClockSet{CLOCK_ADVANCE_SETTLED, ms});
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_CLOCK_SET, w, reply)) return CtlFail("the phone refused the clock change");
    WireReader r = WireReaderOf(reply);
    std::string why = LinkGetText(r).text;
    // An empty text means success, so a reply that was cut short has to be ruled out before the
    // text is judged.
    if (!r.ok) return CtlFail("the phone's answer was cut short");
    if (!why.empty()) return CtlFail(why);
    return 0;
}

int CmdClock(const CtlArgs& args) {
    WireWriter w;
    if (args.empty()) return CmdStatus(args);
    long long n = 0;
    int64_t local = 0;
    if (args[0] == "freeze" && args.size() == 1) {
        LinkPutClockSet(w, LinkClockSet{CLOCK_FREEZE, 0});
    } else if (args[0] == "run" && args.size() == 1) {
        LinkPutClockSet(w, LinkClockSet{CLOCK_RUN, 0});
    } else if (args[0] == "advance" && args.size() == 3 && args[2] == "--settle" &&
               CtlParseRange(args[1], 0, kMaxAdvanceMs, n)) {
        return AdvanceSettled(n);
    } else if (args[0] == "advance" && args.size() == 2 &&
               CtlParseRange(args[1], 0, kMaxAdvanceMs, n)) {
        // n was filled in by CtlParseRange in the condition. Its range starts at 0, so "advance"
        // cannot turn the clock back; "set" can.
        LinkPutClockSet(w, LinkClockSet{CLOCK_ADVANCE, n});
    } else if (args[0] == "set" && args.size() == 2 && ParseLocal(args[1], local)) {
        LinkPutClockSet(w, LinkClockSet{CLOCK_SET_LOCAL, local});
    } else {
        return CtlUsage("clock");
    }
    if (!LinkCall(OP_CLOCK_SET, w)) return CtlFail("the phone refused the clock change");
    return 0;
}

int CmdShutdown(const CtlArgs& args) {
    if (!args.empty()) return CtlUsage("shutdown");
    if (!LinkCall(OP_SHUTDOWN, WireWriter{})) return CtlFail("the phone did not answer");
    return 0;
}

CTL_COMMAND("status", "status", "the phone's tick, clock, local time and counts", CmdStatus);
CTL_COMMAND("clock",
            "clock [freeze|run|advance MS [--settle]|set YYYY-MM-DDTHH:MM:SS]\n"
            "  MS: decimal or 0x hex, at most a hundred years; the date: 1980 to 2099\n"
            "  --settle: step deadline by deadline, each once every program thread waits on\n"
            "  the phone again (an error when one runs on for 10 s)",
            "show, freeze, run, step or set the phone's clock", CmdClock);
CTL_COMMAND("shutdown", "shutdown", "end every program and stop the phone", CmdShutdown);

} // namespace
