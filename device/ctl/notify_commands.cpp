// notify: the system's notification queue as the world sees it.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "shell/shell_ops.h"
#include "time/time.h"

namespace {

std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

int CmdNotify(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("notify");
    const std::string& a = args[0];
    if (a == "list" && args.size() == 1)
        return CtlPrintReport({}, "notify", OP_SHELL_NOTIFICATION_REPORT);
    if (a == "add" && (args.size() == 3 || args.size() == 4)) {
        // A date alone is refused, as its form is not among the two allowed. The year test runs
        // only after a successful parse, when t has been filled.
        CtlTime t;
        if (!CtlParseTime(args[1], CTL_MINUTES | CTL_SECONDS, &t) || t.year < 1900)
            return CtlFail("the time must be YYYY-MM-DDTHH:MM[:SS]");
        // Zeroed so that the milliseconds, which the command line cannot give, are 0. The day of
        // the week may stay 0 because SystemTimeToFileTime ignores it.
        SYSTEMTIME st{};
        st.wYear = (WORD)t.year;
        st.wMonth = (WORD)t.month;
        st.wDay = (WORD)t.day;
        st.wHour = (WORD)t.hour;
        st.wMinute = (WORD)t.minute;
        st.wSecond = (WORD)t.second;
        FILETIME ft{};
        if (!SystemTimeToFileTime(&st, &ft)) return CtlFail("not a time");
        // A FILETIME counts 100-nanosecond steps since 1601 in two 32-bit halves; the high half is
        // widened before the shift so its bits are not lost.
        int64_t v = (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
        ShellWireNotification n;
        // The constant is the number of those steps from 1601 to 1970, and 10000 of them make a
        // millisecond. 1970-01-01T00:01 leaves 600000000 steps, so 60000 ms. No time zone is
        // applied: local time stays local.
        n.start_local_ms = (v - 116444736000000000LL) / 10000;
        n.application = Wide(args[2]);
        if (args.size() == 4) n.arguments = Wide(args[3]);
        WireWriter w;
        ShellPutNotification(w, n);
        std::vector<uint8_t> reply;
        if (!LinkCall(OP_SHELL_NOTIFICATION_SET, w, reply)) return CtlFail("the phone refused");
        WireReader r = WireReaderOf(reply);
        // The reply holds the error first and the handle second, so both must be read in this
        // order even though the handle matters only when the error is 0.
        uint32_t error = WireGetU32(r);
        uint32_t handle = WireGetU32(r);
        if (!r.ok || error) return CtlFail("the phone refused the notification");
        // Printed with 0x so that the text can be given back to notify clear, whose number parser
        // reads that prefix as hex.
        printf("0x%X\n", handle);
        return 0;
    }
    if (a == "clear" && args.size() == 2) {
        long long h = 0;
        if (!CtlParseNumber(args[1], h)) return CtlUsage("notify");
        WireWriter w;
        WirePutU32(w, (uint32_t)h);
        std::vector<uint8_t> reply;
        if (!LinkCall(OP_SHELL_NOTIFICATION_CLEAR, w, reply)) return CtlFail("the phone refused");
        WireReader r = WireReaderOf(reply);
        // Zero is success here, the reverse of the message commands, where a zero answer means
        // failure.
        if (WireGetU32(r) != 0 || !r.ok) return CtlFail("no such notification");
        return 0;
    }
    if (a == "fail" && args.size() == 3 && (args[1] == "set" || args[1] == "clear") &&
        (args[2] == "on" || args[2] == "off")) {
        WireWriter w;
        WirePutU32(w, args[1] == "set" ? 1u : 2u);
        WirePutU32(w, args[2] == "on" ? 1u : 0u);
        if (!LinkCall(OP_SHELL_NOTIFICATION_FAIL, w)) return CtlFail("the phone refused");
        return 0;
    }
    // The bubble's side: the phone's shell answers these.
    if (a == "popup" || a == "tap" || a == "dismiss" || a == "popups")
        return CtlAppCommand("notify", args);
    // A wrong word count for list, add, clear or fail ends here as well; the bubble verbs are
    // handed on with any count.
    return CtlUsage("notify");
}

CTL_COMMAND(
    "notify",
    "notify list | add LOCAL-TIME APPLICATION [ARGS] | clear HANDLE | fail set|clear on|off | "
    "popup reminder|sms|mms|email|missed-call | tap | dismiss | popups",
    "the notification queue; another program's notification; make the next set or "
    "clear fail; a system notification's bubble, tapped or dismissed; the pop-ups",
    CmdNotify);

} // namespace
