// The phone's calendar and tasks in pim.db: what programs read, what devicectl adds and
// removes, the reports to subscribed logon windows, and the state values the system keeps
// from them (appointments in progress, the next one today, open tasks).
#include "core/device.h"
#include "pim/calendar_rules.h"
#include "pim/calendar_store.h"
#include "pim/pim.h"
#include "pim/pim_ops.h"
#include "pim/pim_store.h"
#include "registry/registry_store.h"
#include "windows/windows.h"
#include "text/utf.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Ids of appointments and tasks come from one sequence, above those of contacts.
const char* kSchema = R"(
CREATE TABLE pim_item_ids(id INTEGER PRIMARY KEY AUTOINCREMENT);
INSERT INTO sqlite_sequence(name, seq) VALUES('pim_item_ids', 16777216);
CREATE TABLE appointments(oid INTEGER PRIMARY KEY, subject TEXT NOT NULL,
                          location TEXT NOT NULL, start REAL NOT NULL, end REAL NOT NULL,
                          all_day INTEGER NOT NULL, recur INTEGER NOT NULL,
                          pattern_start REAL NOT NULL, until REAL NOT NULL);
CREATE TABLE tasks(oid INTEGER PRIMARY KEY, subject TEXT NOT NULL, due REAL NOT NULL,
                   importance INTEGER NOT NULL, complete INTEGER NOT NULL);
)";

// One window's wish to hear of changes in one folder. OpSubscribe keeps at most one for the same
// process, window and folder; DropProcess removes those of a process that ends.
struct Subscription {
    uint32_t pid, hwnd;
    int folder;
};
std::vector<Subscription> g_subscriptions;
// OpFailAfter sets these, and the list replies carry them as their first number; the lists
// themselves are still sent in full.
uint32_t g_fail_after[2] = {0, 0}; // calendar, tasks
bool g_fail_logon = false;
uint64_t g_state_generation = 0; // the newest scheduled state refresh

std::u16string Cut(const std::u16string& s) {
    // Counts UTF-16 units, before the conversion to UTF-8, so the stored text can take more bytes
    // than PIM_MAX_TEXT.
    return s.size() > PIM_MAX_TEXT ? s.substr(0, PIM_MAX_TEXT) : s;
}

// Declared early because Prepare calls it and its definition further down uses the readers in
// between.
void RefreshState();

void Prepare(uint32_t) {
    if (!PimStoreEnsure("calendar", 1, kSchema)) {
        DeviceLog("pim: the calendar and tasks are not available");
        // Without the tables no refresh is run or scheduled from here, so the state values stay as
        // they were.
        return;
    }
    RefreshState();
}
DEVICE_HOOK(HOOK_START, 47, Prepare);

void DropProcess(uint32_t pid) {
    std::erase_if(g_subscriptions, [&](const Subscription& s) { return s.pid == pid; });
}
DEVICE_HOOK(HOOK_PROCESS_END, 50, DropProcess);

// Reports a change to every window subscribed to the folder, but not to the program that
// made it (the store tells others what they did not do themselves).
void Report(uint32_t by_pid, uint32_t msg, uint32_t oid, int folder) {
    // DevicePostMessage may be unset, and then no window is told. The message carries the item's
    // id and its folder.
    for (const Subscription& s : g_subscriptions)
        if (s.folder == folder && s.pid != by_pid && DevicePostMessage)
            DevicePostMessage(s.hwnd, msg, oid, folder);
}

} // namespace

// Local time as an OLE date: days since 30 December 1899, with the time of day as the fraction.
// 25569 is 1 January 1970, so noon on 2 January 1970 is 129600000 ms, or 1.5 days, and gives
// 25570.5.
double PimLocalNow() {
    int64_t local_ms = DeviceUtcMs() + DeviceLocalOffsetMs();
    return (double)local_ms / 86400000.0 + 25569.0;
}

// Gives the rows as stored: a recurring appointment appears once, and RefreshState expands it. A
// query that cannot be prepared gives an empty list, which looks the same as an empty calendar.
std::vector<PimWireAppointment> PimAppointments() {
    std::vector<PimWireAppointment> out;
    PimQuery q("SELECT oid, subject, location, start, end, all_day, recur, pattern_start, until "
               "FROM appointments ORDER BY oid");
    while (q.s && sqlite3_step(q.s) == SQLITE_ROW) {
        PimWireAppointment a;
        a.oid = (uint32_t)sqlite3_column_int64(q.s, 0);
        a.subject = Utf8ToUtf16(PimColumnText(q.s, 1));
        a.location = Utf8ToUtf16(PimColumnText(q.s, 2));
        a.start = sqlite3_column_double(q.s, 3);
        a.end = sqlite3_column_double(q.s, 4);
        a.all_day = (uint32_t)sqlite3_column_int(q.s, 5);
        a.recur = sqlite3_column_int(q.s, 6);
        a.pattern_start = sqlite3_column_double(q.s, 7);
        a.until = sqlite3_column_double(q.s, 8);
        out.push_back(a);
    }
    return out;
}

std::vector<PimWireTask> PimTasks() {
    std::vector<PimWireTask> out;
    PimQuery q("SELECT oid, subject, due, importance, complete FROM tasks ORDER BY oid");
    while (q.s && sqlite3_step(q.s) == SQLITE_ROW) {
        PimWireTask t;
        t.oid = (uint32_t)sqlite3_column_int64(q.s, 0);
        t.subject = Utf8ToUtf16(PimColumnText(q.s, 1));
        t.due = sqlite3_column_double(q.s, 2);
        t.importance = (uint32_t)sqlite3_column_int(q.s, 3);
        t.complete = (uint32_t)sqlite3_column_int(q.s, 4);
        out.push_back(t);
    }
    return out;
}

// Reads the whole table and searches it. out is written only when the id is found, so a caller
// must check the result first.
bool PimFindAppointment(uint32_t oid, PimWireAppointment* out) {
    for (const PimWireAppointment& a : PimAppointments())
        if (a.oid == oid) {
            *out = a;
            return true;
        }
    return false;
}

bool PimFindTask(uint32_t oid, PimWireTask* out) {
    for (const PimWireTask& t : PimTasks())
        if (t.oid == oid) {
            *out = t;
            return true;
        }
    return false;
}

namespace {

// The state values, and a refresh at the next moment one of them changes by itself: an
// appointment's start or end, or midnight.
void RefreshState() {
    // now is read once, so the counts and the next moment agree with each other. At 45000.5, noon,
    // midnight is 45000 and tomorrow 45001, which is the latest the next refresh can be due.
    const double now = PimLocalNow();
    const double midnight = std::floor(now), tomorrow = midnight + 1;
    double next = tomorrow;
    uint32_t current = 0;
    std::u16string subject;
    double subject_start = 0;
    for (const PimWireAppointment& a : ExpandOccurrences(PimAppointments(), midnight)) {
        // The start belongs to the appointment and the end does not: one ending at 10:00 and one
        // starting at 10:00 count as one in progress at 10:00, not two.
        if (a.start <= now && now < a.end) current++;
        // Just starts later than now and before midnight qualify, so an appointment in progress
        // does not supply the subject. With none left today the subject is written as an empty
        // text.
        if (a.start > now && a.start < tomorrow && (subject.empty() || a.start < subject_start)) {
            subject = a.subject;
            subject_start = a.start;
        }
        // Takes the nearest start or end still ahead. At 45000.5 an appointment from 45000.25 to
        // 45000.75 is in progress, and its end becomes the next refresh.
        if (a.start > now && a.start < next) next = a.start;
        if (a.end > now && a.end < next) next = a.end;
    }
    uint32_t active = 0, today = 0;
    for (const PimWireTask& t : PimTasks()) {
        if (t.complete) continue;
        active++;
        // Matches a due value that is exactly today's day number, without a time of day. Completed
        // tasks were skipped above and count in neither total.
        if (t.due == midnight) today++;
    }
    // Reads the value first and writes just a missing or different one, so a refresh that changes
    // nothing leaves the registry untouched.
    auto set = [](std::u16string_view key, std::u16string_view name, uint32_t value) {
        uint32_t old = 0;
        if (!RegStoreGetDword(key, name, &old) || old != value) RegStoreSetDword(key, name, value);
    };
    set(u"HKCU\\System\\State\\Appointments", u"Current", current);
    std::u16string old_subject;
    if (!RegStoreGetString(u"HKCU\\System\\State\\Appointments\\HomeScreen", u"Subject",
                           &old_subject) ||
        old_subject != subject)
        RegStoreSetString(u"HKCU\\System\\State\\Appointments\\HomeScreen", u"Subject", subject);
    set(u"HKCU\\System\\State\\Tasks", u"Active", active);
    set(u"HKCU\\System\\State\\Tasks", u"Due Today", today);

    // One refresh pending at a time: a later one supersedes it.
    uint64_t generation = ++g_state_generation;
    double wait_days = next - now;
    // Rounded up so that the refresh does not run before the moment it waits for, and at least 1
    // ms. A quarter of a day is 21600000 ms; 1.5 ms becomes 2.
    uint64_t wait_ms = wait_days <= 0 ? 1 : (uint64_t)std::ceil(wait_days * 86400000.0);
    DeviceSchedule(DeviceTick() + wait_ms, [generation] {
        // An older refresh still fires but finds a newer generation and does nothing, so adding
        // several items does not multiply the refreshes.
        if (generation == g_state_generation) RefreshState();
    });
}

// Takes the next number from the shared sequence. The schema seeds it with 16777216, so the first
// id is 16777217. AUTOINCREMENT does not give a number out twice, so the id of a deleted item does
// not come back; 0 means failure.
uint32_t NewItemId() {
    PimQuery q("INSERT INTO pim_item_ids DEFAULT VALUES");
    if (!q.s || sqlite3_step(q.s) != SQLITE_DONE) return 0;
    return (uint32_t)sqlite3_last_insert_rowid(PimDb());
}

uint32_t OpLogon(DevConn&, WireReader&, WireWriter& out) {
    return PimLogonAnswer(g_fail_logon, out);
}

uint32_t OpFailLogon(DevConn&, WireReader& in, WireWriter&) {
    return PimSetSwitch(&g_fail_logon, in);
}

// The reply is the failure count, the number of appointments, then the appointments; the reader
// needs the number before the items. OpTaskList follows the same layout.
uint32_t OpCalList(DevConn&, WireReader&, WireWriter& out) {
    std::vector<PimWireAppointment> all = PimAppointments();
    WirePutU32(out, g_fail_after[0]);
    WirePutU32(out, (uint32_t)all.size());
    for (const PimWireAppointment& a : all)
        PimPutAppointment(out, a);
    return LINK_OK;
}

uint32_t OpTaskList(DevConn&, WireReader&, WireWriter& out) {
    std::vector<PimWireTask> all = PimTasks();
    WirePutU32(out, g_fail_after[1]);
    WirePutU32(out, (uint32_t)all.size());
    for (const PimWireTask& t : all)
        PimPutTask(out, t);
    return LINK_OK;
}

bool Sane(double d) {
    // isfinite turns away NaN and infinities. The upper bound is the day after 31 December 9999,
    // left out itself, so a time during that last day still passes.
    return std::isfinite(d) && d > -657434 && d < 2958466; // the years 100 to 9999
}

uint32_t OpCalAdd(DevConn& c, WireReader& in, WireWriter& out) {
    PimWireAppointment a = PimGetAppointment(in);
    bool recur_ok = a.recur == PIM_RECUR_NONE || a.recur == PIM_RECUR_DAILY ||
                    a.recur == PIM_RECUR_WEEKLY || a.recur == PIM_RECUR_MONTHLY ||
                    a.recur == PIM_RECUR_YEARLY;
    // Everything is checked before an id is taken, so a bad request uses up no number. An end
    // equal to the start is accepted, an earlier one is not.
    if (!in.ok || !recur_ok || !Sane(a.start) || !Sane(a.end) || a.end < a.start ||
        !Sane(a.until) || a.subject.size() > PIM_MAX_TEXT || a.location.size() > PIM_MAX_TEXT)
        return LINK_BAD_REQUEST;
    uint32_t oid = NewItemId();
    PimQuery q("INSERT INTO appointments(oid, subject, location, start, end, all_day, recur, "
               "pattern_start, until) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    // The chain stops at the first bind that fails, so the row is inserted only with its values
    // bound. pattern_start (?8) takes the appointment's start, whatever the request holds in that
    // field. SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the converted
    // strings are temporaries.
    bool ok = oid && q.s && sqlite3_bind_int64(q.s, 1, oid) == SQLITE_OK &&
              sqlite3_bind_text(q.s, 2, Utf16ToUtf8(Cut(a.subject)).c_str(), -1,
                                SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_bind_text(q.s, 3, Utf16ToUtf8(Cut(a.location)).c_str(), -1,
                                SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_bind_double(q.s, 4, a.start) == SQLITE_OK &&
              sqlite3_bind_double(q.s, 5, a.end) == SQLITE_OK &&
              sqlite3_bind_int(q.s, 6, a.all_day ? 1 : 0) == SQLITE_OK &&
              sqlite3_bind_int(q.s, 7, a.recur) == SQLITE_OK &&
              sqlite3_bind_double(q.s, 8, a.start) == SQLITE_OK &&
              sqlite3_bind_double(q.s, 9, a.until) == SQLITE_OK && sqlite3_step(q.s) == SQLITE_DONE;
    // Windows are told and the state is refreshed only after the row is in the table, so whoever
    // reads it on the message finds it.
    if (ok) {
        Report(c.pid, PIM_ITEM_CREATED_REMOTE_MSG, oid, PIM_DEFAULT_CALENDAR);
        RefreshState();
    }
    WirePutU32(out, ok ? oid : 0);
    return LINK_OK;
}

uint32_t OpTaskAdd(DevConn& c, WireReader& in, WireWriter& out) {
    PimWireTask t = PimGetTask(in);
    // importance must be 0, 1 or 2, the places of "low", "normal" and "high" in OpReport.
    if (!in.ok || !Sane(t.due) || t.importance > 2 || t.subject.size() > PIM_MAX_TEXT)
        return LINK_BAD_REQUEST;
    uint32_t oid = NewItemId();
    PimQuery q("INSERT INTO tasks(oid, subject, due, importance, complete) "
               "VALUES(?1, ?2, ?3, ?4, ?5)");
    bool ok = oid && q.s && sqlite3_bind_int64(q.s, 1, oid) == SQLITE_OK &&
              sqlite3_bind_text(q.s, 2, Utf16ToUtf8(Cut(t.subject)).c_str(), -1,
                                SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_bind_double(q.s, 3, t.due) == SQLITE_OK &&
              sqlite3_bind_int(q.s, 4, (int)t.importance) == SQLITE_OK &&
              sqlite3_bind_int(q.s, 5, t.complete ? 1 : 0) == SQLITE_OK &&
              sqlite3_step(q.s) == SQLITE_DONE;
    if (ok) {
        Report(c.pid, PIM_ITEM_CREATED_REMOTE_MSG, oid, PIM_DEFAULT_TASKS);
        RefreshState();
    }
    // The reply is the new id, or 0 when the task could not be stored; the request itself still
    // counts as answered.
    WirePutU32(out, ok ? oid : 0);
    return LINK_OK;
}

// The statement must take the id as ?1. A DELETE that matches no row also ends with SQLITE_DONE,
// so the changed-row count decides.
bool DeleteFrom(const char* sql, uint32_t oid) {
    PimQuery q(sql);
    return q.s && sqlite3_bind_int64(q.s, 1, oid) == SQLITE_OK &&
           sqlite3_step(q.s) == SQLITE_DONE && sqlite3_changes(PimDb()) == 1;
}

uint32_t OpDelete(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t oid = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    int folder = 0;
    // Appointments and tasks draw their ids from one sequence, so an id is in one table at most
    // and trying them in turn is enough. The reply is the folder it was in, or 0 when neither had
    // it.
    if (DeleteFrom("DELETE FROM appointments WHERE oid = ?1", oid))
        folder = PIM_DEFAULT_CALENDAR;
    else if (DeleteFrom("DELETE FROM tasks WHERE oid = ?1", oid))
        folder = PIM_DEFAULT_TASKS;
    if (folder) {
        Report(c.pid, PIM_ITEM_DELETED_REMOTE_MSG, oid, folder);
        RefreshState();
    }
    WirePutU32(out, (uint32_t)folder);
    return LINK_OK;
}

uint32_t OpComplete(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t oid = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    PimQuery q("UPDATE tasks SET complete = 1 WHERE oid = ?1");
    // SQLite counts the rows matched, not those whose value differs, so completing a task that is
    // already complete also succeeds and is reported again. An unknown id gives 0.
    bool ok = q.s && sqlite3_bind_int64(q.s, 1, oid) == SQLITE_OK &&
              sqlite3_step(q.s) == SQLITE_DONE && sqlite3_changes(PimDb()) == 1;
    if (ok) {
        Report(c.pid, PIM_ITEM_CHANGED_REMOTE_MSG, oid, PIM_DEFAULT_TASKS);
        RefreshState();
    }
    WirePutU32(out, ok ? 1 : 0);
    return LINK_OK;
}

uint32_t OpSubscribe(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WireGetU32(in);
    uint32_t folder = WireGetU32(in);
    uint32_t on = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    if (folder != 0 && folder != PIM_DEFAULT_CALENDAR && folder != PIM_DEFAULT_TASKS) {
        WirePutU32(out, 87); // ERROR_INVALID_PARAMETER
        return LINK_OK;
    }
    // The old subscription goes first and is then added again if wanted, so subscribing twice does
    // not bring two messages for one change. Folder 0 removes the window's subscriptions to both
    // folders and, whatever on says, adds none.
    std::erase_if(g_subscriptions, [&](const Subscription& s) {
        return s.pid == c.pid && s.hwnd == hwnd && (folder == 0 || s.folder == (int)folder);
    });
    if (on && folder) g_subscriptions.push_back(Subscription{c.pid, hwnd, (int)folder});
    WirePutU32(out, 0);
    return LINK_OK;
}

uint32_t OpFailAfter(DevConn&, WireReader& in, WireWriter&) {
    uint32_t folder = WireGetU32(in);
    uint32_t n = WireGetU32(in);
    if (!in.ok || (folder != PIM_DEFAULT_CALENDAR && folder != PIM_DEFAULT_TASKS))
        return LINK_BAD_REQUEST;
    // Slot 0 is the calendar and slot 1 the tasks, the order in which the two list replies read
    // them.
    g_fail_after[folder == PIM_DEFAULT_TASKS ? 1 : 0] = n;
    return LINK_OK;
}

// Cuts to the minute, as in "2024-05-06T09:30". A date that cannot be converted gives "?".
std::string DateText(double d) {
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(d, &st)) return "?";
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute);
    return text;
}

uint32_t OpReport(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t which = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    // Indexed by the stored recur value; the two empty places keep "yearly" at 5. A value outside
    // 0 to 5 adds nothing to the line.
    static const char* kRecur[] = {"daily", "weekly", "monthly", "", "", "yearly"};
    std::string text;
    if (which == PIM_REPORT_APPOINTMENTS) {
        for (const PimWireAppointment& a : PimAppointments()) {
            text += std::to_string(a.oid) + " " + DateText(a.start) + " " + DateText(a.end) +
                    (a.all_day ? " allday" : "") +
                    (a.recur >= 0 && a.recur <= 5 ? std::string(" ") + kRecur[a.recur] : "") + " " +
                    JournalQuote(a.subject) + " " + JournalQuote(a.location) + "\n";
        }
    } else if (which == PIM_REPORT_TASKS) {
        // Here the first 10 characters of DateText are enough, as a task has a day and no time. An
        // importance above 2 is printed as "normal", which keeps the index inside the table.
        static const char* kImportance[] = {"low", "normal", "high"};
        for (const PimWireTask& t : PimTasks())
            text +=
                std::to_string(t.oid) + " " +
                (t.due == PIM_NO_DATE ? std::string("no-date") : DateText(t.due).substr(0, 10)) +
                " " + kImportance[t.importance > 2 ? 1 : t.importance] +
                (t.complete ? " complete " : " open ") + JournalQuote(t.subject) + "\n";
    } else {
        // A value of which that names neither of the two lists gives the reminder report instead
        // of an error.
        text = PimReminderReport();
    }
    WirePutStr8(out, text);
    return LINK_OK;
}

DEVICE_OP(OP_PIM_LOGON, "pim.logon", OpLogon);
DEVICE_OP(OP_PIM_FAIL_LOGON, "pim.fail_logon", OpFailLogon);
DEVICE_OP(OP_PIM_CAL_LIST, "pim.cal_list", OpCalList);
DEVICE_OP(OP_PIM_TASK_LIST, "pim.task_list", OpTaskList);
DEVICE_OP(OP_PIM_CAL_ADD, "pim.cal_add", OpCalAdd);
DEVICE_OP(OP_PIM_TASK_ADD, "pim.task_add", OpTaskAdd);
DEVICE_OP(OP_PIM_ITEM_DELETE, "pim.item_delete", OpDelete);
DEVICE_OP(OP_PIM_TASK_COMPLETE, "pim.task_complete", OpComplete);
DEVICE_OP(OP_PIM_SUBSCRIBE, "pim.subscribe", OpSubscribe);
DEVICE_OP(OP_PIM_FAIL_AFTER, "pim.fail_after", OpFailAfter);
DEVICE_OP(OP_PIM_REPORT, "pim.report", OpReport);

} // namespace
