// Calendar and task caches. The application object is shared by the window thread, the
// appointment thread and the phone-line thread; the store's objects are safe for that.
// The flags between the window thread and the rebuild are single bytes read and written
// whole (atomically, without ordering).
#include "pim_caches.h"

#include "service_globals.h"
#include "service_log.h"
#include "com_held.h"
#include "service_platform.h"
#include "service_settings.h"
#include "settings_schema.h"
#include "lock_screen.h"
#include "protocol/protocol.h"

#include <atomic>
#include <cmath>

namespace {

// A rebuild clears this byte when it starts and reads it before each appointment, so a stop
// request acts only on a rebuild that is already running.
std::atomic_ref<BYTE> StopRequest() {
    return std::atomic_ref<BYTE>(g_service.AptStopRequest);
}
std::atomic_ref<BYTE> Rebuilding() {
    return std::atomic_ref<BYTE>(g_service.AptRebuilding);
}
// The pointer is published only after Logon has succeeded, and the acquire loads pair with that
// release, so a thread that sees it non-null also sees a logged-on object.
std::atomic_ref<IPOutlookApp2*> App() {
    return std::atomic_ref<IPOutlookApp2*>(g_service.PoomApp);
}

// A DATE counts days, with the time of day as the fraction: 18:00 is .75. That is why std::floor
// of this value is today's midnight.
DATE LocalNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    DATE now = 0;
    SystemTimeToVariantTime(&st, &now);
    return now;
}

// The store's local date as a FILETIME of the same wall time (no time-zone conversion).
FILETIME LocalFileTime(DATE date) {
    // A date that cannot be converted leaves the FILETIME at zero, and the callers store that zero
    // as it is.
    SYSTEMTIME st{};
    FILETIME ft{};
    if (VariantTimeToSystemTime(date, &st)) SystemTimeToFileTime(&st, &ft);
    return ft;
}

// A restriction's text with an OLE date, as "%g" prints a whole day.
void FormatRestriction(WCHAR* out, size_t size, LPCWSTR format, DATE date) {
    // "%g" keeps six significant digits, so 45000 prints exactly but 45000.75 would become
    // 45000.8. Callers therefore pass whole days only.
    _snwprintf(out, size, format, date);
    // _snwprintf writes no terminator when the text fills the buffer.
    out[size - 1] = 0;
}

// Fails with E_FAIL until PoomLogon has succeeded. On success the caller owns the collection and
// must release it.
HRESULT Items(int folder, IPOutlookItemCollection** items) {
    IPOutlookApp2* app = App().load(std::memory_order_acquire);
    if (!app) return E_FAIL;
    Held<IFolder> f;
    HRESULT hr = app->GetDefaultFolder(folder, &f.p);
    if (FAILED(hr)) return hr;
    return f.p->get_Items(items);
}

// Opens or creates the subkey named by the number n. The caller closes the key; 0 means failure.
HKEY CreateNumbered(LPCWSTR parent, int n) {
    WCHAR path[MAX_PATH];
    _snwprintf(path, MAX_PATH, u"%s\\%d", parent, n);
    path[MAX_PATH - 1] = 0;
    HKEY key = 0;
    // Missing parent keys are created on the way, so the first entry written after the rebuild's
    // RegDeleteKeyW also brings the parent key back.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, (LPWSTR)u"", 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 0;
    return key;
}

bool WriteAppointment(int n, IAppointment* a, DATE start, DATE end, VARIANT_BOOL all_day,
                      DWORD occurred) {
    // Both texts are read before the key is created, so a failed read leaves no half-filled entry
    // behind.
    HeldText location, subject;
    if (FAILED(a->get_Location(&location.s)) || FAILED(a->get_Subject(&subject.s))) return false;
    HKEY key = CreateNumbered(SETTINGS_APPOINTMENTS_KEY, n);
    if (!key) return false;
    FILETIME s = LocalFileTime(start), e = LocalFileTime(end);
    // VARIANT_TRUE is -1, so an all-day appointment is stored as the byte 0xFF, not 1. A reader
    // has to test for nonzero.
    BYTE flag = (BYTE)(all_day & 0xFF);
    WriteTerminatedText(key, u"Subject", subject.s);
    WriteTerminatedText(key, u"Location", location.s);
    RegSetValueExW(key, u"StartTime", 0, REG_BINARY, (const BYTE*)&s, 8);
    RegSetValueExW(key, u"EndTime", 0, REG_BINARY, (const BYTE*)&e, 8);
    RegSetValueExW(key, u"AllDayEvent", 0, REG_BINARY, &flag, 1);
    // The value is absent when the count is 0, which covers a yearly pattern's first year as well
    // as appointments that are not yearly.
    if (occurred) RegSetValueExW(key, u"OccurredTimes", 0, REG_DWORD, (const BYTE*)&occurred, 4);
    RegCloseKey(key);
    return true;
}

} // namespace

HRESULT PoomLogon(HWND window) {
    if (App().load(std::memory_order_acquire)) return S_OK;
    // Each CoInitializeEx that succeeds, even with S_FALSE, needs its own CoUninitialize. The
    // failure path and the losing thread below make that call at once; the winner's is left to
    // PoomLogoff.
    HRESULT hr = CoInitializeEx(nullptr, 0);
    if (FAILED(hr)) return hr;
    IPOutlookApp2* app = nullptr;
    hr = CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                          (void**)&app);
    if (SUCCEEDED(hr)) hr = app->Logon(window);
    if (FAILED(hr)) {
        if (app) app->Release();
        CoUninitialize();
        return hr;
    }
    // Two threads may log on at once: one object wins, the other is let go.
    IPOutlookApp2* none = nullptr;
    // The loser still returns S_OK, because the winner's logon serves both threads.
    if (!App().compare_exchange_strong(none, app, std::memory_order_acq_rel)) {
        app->Logoff();
        app->Release();
        CoUninitialize();
    }
    return S_OK;
}

void PoomLogoff() {
    // The exchange takes the pointer out in one step, so of two simultaneous calls only one gets
    // it and the object is released once.
    IPOutlookApp2* app = App().exchange(nullptr, std::memory_order_acq_rel);
    if (!app) return; // nothing was initialised for it
    app->Logoff();
    app->Release();
    CoUninitialize();
}

HRESULT SubscribePimFolder(int folder, bool enable) {
    IPOutlookApp2* app = App().load(std::memory_order_acquire);
    if (!app) return E_FAIL;
    if (!enable) return E_INVALIDARG;
    Held<IFolder> f;
    HRESULT hr = app->GetDefaultFolder(folder, &f.p);
    if (FAILED(hr)) return hr;
    Held<IItem> item;
    // The folder is addressed through its own IItem interface, because the notification setting is
    // written as a property of the folder.
    hr = f.p->QueryInterface(IID_IItem, (void**)&item.p);
    if (FAILED(hr)) return hr;
    CEPROPVAL value{};
    value.propid = PIMPR_FOLDERNOTIFICATIONS;
    value.val.ulVal = 1;
    return item.p->SetProps(0, 1, &value);
}

DWORD YearsSinceFirst(IAppointment* appointment, DATE start) {
    Held<IRecurrencePattern> pattern;
    if (FAILED(appointment->GetRecurrencePattern(&pattern.p))) return 0;
    LONG type = -1;
    DATE first = 0;
    // Type 5 is the yearly pattern. A pattern starting in 1980 gives 30 for an occurrence in 2010.
    // A result of 0 can mean the first year, another kind of recurrence or a failed call.
    if (FAILED(pattern.p->get_RecurrenceType(&type)) || type != 5 ||
        FAILED(pattern.p->get_PatternStartDate(&first)))
        return 0;
    SYSTEMTIME now{}, then{};
    if (!VariantTimeToSystemTime(start, &now) || !VariantTimeToSystemTime(first, &then)) return 0;
    return (DWORD)(now.wYear - then.wYear);
}

void RebuildAppointments(int maximum, int days, bool all_day_wanted, bool today_past_wanted) {
    StopRequest().store(0, std::memory_order_relaxed);
    Rebuilding().store(1, std::memory_order_relaxed);
    Held<IPOutlookItemCollection> all, items;
    int count = 0;
    // With now at 45000.75 and days at 2, midnight is 45000 and range_end 45002, so today and
    // tomorrow are covered. The cutoff is 45000 when today's past appointments are wanted, else
    // 45000.75.
    const DATE now = LocalNow(), midnight = std::floor(now);
    const DATE cutoff = today_past_wanted ? midnight : now, range_end = midnight + days;
    WCHAR restriction[64];
    // The store's filter is deliberately coarse, "[End] > 44999" in that example, because only
    // whole days print exactly. The loop makes the exact test against cutoff.
    FormatRestriction(restriction, 64, u"[End] > %g", midnight - 1);
    HeldText text;
    text.s = SysAllocString(restriction);
    if (SUCCEEDED(Items(PIM_DEFAULT_CALENDAR, &all.p)) && text.s) {
        HeldText field;
        // VARIANT_FALSE sorts ascending. The loop depends on this order: it stops at the first
        // start outside the range.
        field.s = SysAllocString(u"[Start]");
        if (field.s && SUCCEEDED(all.p->Sort(field.s, VARIANT_FALSE)) &&
            SUCCEEDED(all.p->put_IncludeRecurrences(VARIANT_TRUE)) &&
            SUCCEEDED(all.p->Restrict(text.s, &items.p)) && SUCCEEDED(items.p->get_Count(&count))) {
            // The old cache is deleted only once the query has succeeded, so a store that cannot
            // be read leaves the previous entries in place.
            RegDeleteKeyW(HKEY_CURRENT_USER, SETTINGS_APPOINTMENTS_KEY);
            int n = 0;
            // Store collections count from 1 while the keys count from 0. Skipped appointments use
            // up no number, so the keys have no gaps and maximum limits entries written, not items
            // examined.
            for (int i = 1; i <= count && n < maximum; i++) {
                // A stop leaves the entries written so far; the rest are missing until the next
                // rebuild.
                if (StopRequest().load(std::memory_order_relaxed)) break;
                Held<IDispatch> item;
                Held<IAppointment> a;
                if (FAILED(items.p->Item(i, &item.p)) ||
                    FAILED(item.p->QueryInterface(IID_IAppointment, (void**)&a.p)))
                    break;
                DATE start = 0, end = 0;
                VARIANT_BOOL all_day = 0, recurring = 0;
                if (FAILED(a.p->get_Start(&start)) || start >= range_end) break;
                if (FAILED(a.p->get_End(&end))) break;
                // This skips rather than ends the loop, because the order is by start: a short
                // appointment that is over can come before a longer one still running.
                if (end < cutoff) continue;
                if (FAILED(a.p->get_AllDayEvent(&all_day))) break;
                if (all_day && !all_day_wanted) continue;
                if (FAILED(a.p->get_IsRecurring(&recurring))) break;
                DWORD occurred = all_day && recurring ? YearsSinceFirst(a.p, start) : 0;
                if (!WriteAppointment(n, a.p, start, end, all_day, occurred)) break;
                n++;
            }
        }
    }
    // Failures above break or fall through instead of returning, so this line is reached and the
    // flag does not stay set.
    Rebuilding().store(0, std::memory_order_relaxed);
}

void RebuildTasks(int maximum, int mode) {
    Held<IPOutlookItemCollection> all, items;
    if (FAILED(Items(PIM_DEFAULT_TASKS, &all.p)) ||
        FAILED(all.p->put_IncludeRecurrences(VARIANT_TRUE)))
        return;
    WCHAR restriction[96];
    // Due dates are compared for equality, so the time of day has to go: 45000.75 becomes
    // "[DueDate] = 45000".
    if (mode == 2)
        FormatRestriction(restriction, 96, u"[Complete] = FALSE AND [DueDate] = %g",
                          std::floor(LocalNow()));
    else
        wcscpy(restriction, u"[Complete] = FALSE");
    HeldText text, field;
    text.s = SysAllocString(restriction);
    field.s = SysAllocString(u"[DueDate]");
    int count = 0;
    // Sorting by due date makes the limit keep the earliest tasks. A failure up to here returns
    // before the delete, so the old cache survives.
    if (!text.s || !field.s || FAILED(all.p->Restrict(text.s, &items.p)) ||
        FAILED(items.p->get_Count(&count)) || FAILED(items.p->Sort(field.s, VARIANT_FALSE)))
        return;
    RegDeleteKeyW(HKEY_CURRENT_USER, SETTINGS_TASKS_KEY);
    int n = 0;
    for (int i = 1; i <= count && n < maximum; i++) {
        Held<IDispatch> item;
        Held<ITask> t;
        DATE due = 0;
        HeldText subject;
        LONG importance = 0;
        if (FAILED(items.p->Item(i, &item.p)) ||
            FAILED(item.p->QueryInterface(IID_ITask, (void**)&t.p)) ||
            FAILED(t.p->get_DueDate(&due)) || FAILED(t.p->get_Subject(&subject.s)) ||
            FAILED(t.p->get_Importance(&importance)))
            return; // no TaskCount: the reader shows no tasks
        // Counted before the key is made, so task keys run from 1 to TaskCount, unlike the
        // appointment keys, which start at 0.
        n++;
        HKEY key = CreateNumbered(SETTINGS_TASKS_KEY, n);
        if (!key) return;
        FILETIME ft = LocalFileTime(due);
        DWORD value = (DWORD)importance;
        WriteTerminatedText(key, u"Subject", subject.s);
        RegSetValueExW(key, u"DueDate", 0, REG_BINARY, (const BYTE*)&ft, 8);
        RegSetValueExW(key, u"Importance", 0, REG_DWORD, (const BYTE*)&value, 4);
        RegCloseKey(key);
    }
    // Written last, so its presence tells the reader that all the entries before it are complete.
    RegistrySetDWORD(HKEY_CURRENT_USER, SETTINGS_TASKS_KEY, u"TaskCount", (DWORD)n);
}

DWORD WINAPI AppointmentThread(LPVOID) {
    ServiceGlobals& g = g_service;
    HANDLE events[2] = {g.AptPulseEvent, g.AptQuitEvent};
    if (!events[0] || !events[1]) return 0;
    for (;;) {
        // When both events are set, the wait reports the lower index, so a pending refresh runs
        // before the quit is seen. Quitting during a rebuild waits for it to end, which
        // RequestAptStop can hasten.
        DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (which != WAIT_OBJECT_0) break;
        DebugLog(u"Start Get Apt");
        // The settings are read anew for each request, so a change applies from the next rebuild
        // without restarting the thread.
        RebuildAppointments(g.ShowAppointment, g.AppointmentDays, g.ShowAllDay == 1,
                            g.ShowTodayPast == 1);
        DebugLog(u"End Get Apt");
        // Posted after a stopped or failed rebuild too; the message does not promise a full cache.
        PostToLockScreen(WM_UPDATEAPPOINTMENT, 0);
    }
    return 0;
}

void RequestAptStop() {
    StopRequest().store(1, std::memory_order_relaxed);
}

bool IsAptRebuilding() {
    return Rebuilding().load(std::memory_order_relaxed) != 0;
}

void PulseAppointmentRefresh() {
    // Auto-reset and set, not pulsed: a request while the thread is busy is kept for it.
    if (g_service.AptPulseEvent) SetEvent(g_service.AptPulseEvent);
}
