// appointment, task and reminder: the owner's calendar and tasks as another program (a
// desktop sync, the calendar itself) would change them, and reminders coming due.
#include "ctl/ctl.h"

#include "ipc/link.h"
#include "oleaut/variant_time.h"
#include "pim/pim.h"
#include "pim/pim_ops.h"
#include "text/utf.h"

#include <cstdio>
#include <cstring>

namespace {

// "YYYY-MM-DD" or, with with_time, "YYYY-MM-DDTHH:MM" as an OLE date of local time.
bool ParseDate(const std::string& s, bool with_time, double* out) {
    // Just one form is accepted per call: a bare date fails with with_time, and a time of day
    // fails without it. CtlParseTime does not bound the year, so the lower limit is set here.
    CtlTime t;
    if (!CtlParseTime(s, with_time ? CTL_MINUTES : CTL_DATE, &t) || t.year < 1900) return false;
    SYSTEMTIME st{};
    st.wYear = (WORD)t.year;
    st.wMonth = (WORD)t.month;
    st.wDay = (WORD)t.day;
    st.wHour = (WORD)t.hour;
    st.wMinute = (WORD)t.minute;
    DATE date = 0;
    // On failure out keeps what the caller had in it.
    if (!SystemTimeToVariantTime(&st, &date)) return false;
    *out = date;
    return true;
}

// Ids run from 1 to 4294967295. Zero is refused because PrintId reads it as "nothing stored", and
// the upper bound is tested before the cast, which would otherwise turn 4294967296 into 0.
bool ParseId(const std::string& s, uint32_t* id) {
    long long n = 0;
    if (!CtlParseNumber(s, n) || n <= 0 || n > 0xFFFFFFFFll) return false;
    *id = (uint32_t)n;
    return true;
}

// Shared by the add commands. The reply holds the new item's id, which is printed alone on its
// line so that a script can hand it to delete, complete or reminder. An id of 0 means the item was
// not stored.
int PrintId(uint32_t op, const WireWriter& w, const char* what) {
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) return CtlFail(std::string("the phone refused the ") + what);
    WireReader r = WireReaderOf(reply);
    uint32_t id = WireGetU32(r);
    if (!r.ok || !id) return CtlFail(std::string("the phone could not store the ") + what);
    printf("%u\n", id);
    return 0;
}

// Shared by the commands that act on an existing item. The reply is one number, and 0 means the
// phone did not do it; missing is the message for that case, and also for a reply too short to
// hold the number.
int Done(uint32_t op, const WireWriter& w, const std::string& missing) {
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    if (!WireGetU32(r) || !r.ok) return CtlFail(missing);
    return 0;
}

// The phone composes the whole text; the lists of appointments, tasks and reminders differ only in
// which.
int Report(uint32_t which) {
    WireWriter w;
    WirePutU32(w, which);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PIM_REPORT, w, reply)) return CtlFail("the phone did not answer");
    WireReader r = WireReaderOf(reply);
    fputs(WireGetStr8(r).c_str(), stdout);
    return 0;
}

// "fail after N|none" for a folder.
int FailAfter(const CtlArgs& args, int folder, const char* command) {
    long long n = 0;
    if (args.size() != 3 || args[1] != "after") return CtlUsage(command);
    // On the wire 0 stands for "none". N therefore starts at 1, and "fail after 0" gets the usage
    // instead of quietly switching the failure off.
    if (args[2] == "none")
        n = 0;
    else if (!CtlParseNumber(args[2], n) || n < 1 || n > 0xFFFFFFFFll)
        return CtlUsage(command);
    WireWriter w;
    WirePutU32(w, (uint32_t)folder);
    WirePutU32(w, (uint32_t)n);
    if (!LinkCall(OP_PIM_FAIL_AFTER, w)) return CtlFail("the phone did not answer");
    return 0;
}

// Serves appointments and tasks alike: only the id is sent, and command is used just for the usage
// text.
int Delete(const CtlArgs& args, const char* command) {
    uint32_t id = 0;
    if (args.size() != 2 || !ParseId(args[1], &id)) return CtlUsage(command);
    WireWriter w;
    WirePutU32(w, id);
    return Done(OP_PIM_ITEM_DELETE, w, "no item " + args[1]);
}

// Options may stand anywhere among the words. What is left over must be exactly START, END and
// SUBJECT in that order, so a subject with spaces has to arrive as one quoted word.
int AddAppointment(const CtlArgs& args) {
    std::vector<std::string> words;
    PimWireAppointment a;
    bool all_day = false;
    std::string until;
    for (size_t i = 1; i < args.size(); i++) {
        const std::string& o = args[i];
        if (o == "--allday") {
            all_day = true;
        } else if (o == "--location" || o == "--recur" || o == "--until") {
            // Steps on to the option's value, so that the loop does not take it for one of the
            // plain words. An option at the very end has no value and gets the usage.
            if (++i == args.size()) return CtlUsage("appointment");
            if (o == "--location") {
                a.location = Utf8ToUtf16(args[i]);
            } else if (o == "--until") {
                until = args[i];
            } else {
                static const struct {
                    const char* name;
                    int32_t type;
                } kinds[] = {{"daily", PIM_RECUR_DAILY},
                             {"weekly", PIM_RECUR_WEEKLY},
                             {"monthly", PIM_RECUR_MONTHLY},
                             {"yearly", PIM_RECUR_YEARLY}};
                // -2 marks a word that is not in the table, so no PIM_RECUR value may ever be -2.
                a.recur = -2;
                for (const auto& k : kinds)
                    if (args[i] == k.name) a.recur = k.type;
                if (a.recur == -2) return CtlUsage("appointment");
            }
        } else {
            words.push_back(o);
        }
    }
    if (words.size() != 3) return CtlUsage("appointment");
    // Dates are parsed only after the loop because --allday decides their form and may come after
    // them: in "add 2024-05-01 2024-05-02 Fair --allday" both dates are read before the option is
    // seen.
    if (!ParseDate(words[0], !all_day, &a.start) || !ParseDate(words[1], !all_day, &a.end))
        return CtlFail("dates are YYYY-MM-DDTHH:MM, or YYYY-MM-DD with --allday");
    // An end equal to the start passes. With --allday END is the day after the last, so an
    // appointment for the first of May alone runs from 2024-05-01 to 2024-05-02.
    if (a.end < a.start) return CtlFail("the end lies before the start");
    // Without --until the field keeps the default of PimWireAppointment. The value is a bare date
    // even when START and END carry times.
    if (!until.empty() && !ParseDate(until, false, &a.until))
        return CtlFail("--until takes a date YYYY-MM-DD");
    a.all_day = all_day ? 1 : 0;
    // A repeating appointment's pattern begins with its first occurrence. The field is filled in
    // for one that does not repeat as well.
    a.pattern_start = a.start;
    a.subject = Utf8ToUtf16(words[2]);
    WireWriter w;
    PimPutAppointment(w, a);
    return PrintId(OP_PIM_CAL_ADD, w, "appointment");
}

int CmdAppointment(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("appointment");
    if (args[0] == "add") return AddAppointment(args);
    if (args[0] == "list" && args.size() == 1) return Report(PIM_REPORT_APPOINTMENTS);
    if (args[0] == "delete") return Delete(args, "appointment");
    if (args[0] == "fail") return FailAfter(args, PIM_DEFAULT_CALENDAR, "appointment");
    return CtlUsage("appointment");
}

int AddTask(const CtlArgs& args) {
    std::vector<std::string> words;
    PimWireTask t;
    // Stays in place when --due is not given, which is how a task without a due date is sent.
    t.due = PIM_NO_DATE;
    for (size_t i = 1; i < args.size(); i++) {
        const std::string& o = args[i];
        if (o == "--due" || o == "--importance") {
            if (++i == args.size()) return CtlUsage("task");
            if (o == "--due") {
                // Unlike an appointment's dates this can be parsed inside the loop, since its form
                // does not depend on another option.
                if (!ParseDate(args[i], false, &t.due)) return CtlFail("--due takes YYYY-MM-DD");
            } else if (args[i] == "low" || args[i] == "normal" || args[i] == "high") {
                t.importance = args[i] == "low" ? 0 : args[i] == "normal" ? 1 : 2;
            } else {
                return CtlUsage("task");
            }
        } else {
            words.push_back(o);
        }
    }
    if (words.size() != 1) return CtlUsage("task");
    t.subject = Utf8ToUtf16(words[0]);
    WireWriter w;
    PimPutTask(w, t);
    return PrintId(OP_PIM_TASK_ADD, w, "task");
}

int CmdTask(const CtlArgs& args) {
    if (args.empty()) return CtlUsage("task");
    if (args[0] == "add") return AddTask(args);
    if (args[0] == "list" && args.size() == 1) return Report(PIM_REPORT_TASKS);
    if (args[0] == "delete") return Delete(args, "task");
    if (args[0] == "fail") return FailAfter(args, PIM_DEFAULT_TASKS, "task");
    uint32_t id = 0;
    // An id that does not parse falls through to the usage below; an id that parses but names no
    // task is reported by Done.
    if (args[0] == "complete" && args.size() == 2 && ParseId(args[1], &id)) {
        WireWriter w;
        WirePutU32(w, id);
        return Done(OP_PIM_TASK_COMPLETE, w, "no task " + args[1]);
    }
    return CtlUsage("task");
}

int CmdReminder(const CtlArgs& args) {
    // Matched first because it is the one form without an id; the test below requires two words.
    if (args.size() == 1 && args[0] == "list") return Report(PIM_REPORT_REMINDERS);
    uint32_t id = 0;
    if (args.size() != 2 || !ParseId(args[1], &id) || (args[0] != "fire" && args[0] != "dismiss"))
        return CtlUsage("reminder");
    WireWriter w;
    WirePutU32(w, args[0] == "fire" ? PIM_REMINDER_FIRE : PIM_REMINDER_DISMISS);
    WirePutU32(w, id);
    return Done(OP_PIM_REMINDER, w,
                args[0] == "fire" ? "no appointment or task " + args[1]
                                  : "no reminder of " + args[1] + " is active");
}

// The macro makes a static object whose constructor registers the command as the program starts,
// so nothing calls it by name. The object is named after its source line, so two commands cannot
// share one line.
CTL_COMMAND("appointment",
            "appointment add START END SUBJECT [--location L] [--allday] "
            "[--recur daily|weekly|monthly|yearly] [--until DATE] | appointment list | "
            "appointment delete ID | appointment fail after N|none",
            "the calendar: add (times YYYY-MM-DDTHH:MM, or dates with --allday, END the day "
            "after the last), list, delete, make reading items past the N-th fail",
            CmdAppointment);
CTL_COMMAND("task",
            "task add SUBJECT [--due DATE] [--importance low|normal|high] | task list | "
            "task complete ID | task delete ID | task fail after N|none",
            "the tasks: add, list, complete, delete, make reading items past the N-th fail",
            CmdTask);
CTL_COMMAND("reminder", "reminder fire ID | reminder dismiss ID | reminder list",
            "an appointment's or task's reminder comes due (the bubble pops) or is dismissed",
            CmdReminder);

} // namespace
