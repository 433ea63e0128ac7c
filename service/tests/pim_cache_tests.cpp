// The calendar and task caches in-process on a phone whose store the test fills, with
// the phone's clock frozen at 2026-03-13 08:00 local: which items a rebuild writes, in
// which order and with which values, and the store's logon and reports.
#include "pim_caches.h"

#include "com/com.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "service_globals.h"
#include "settings_schema.h"
#include "test_messages.h"
#include "test_phone.h"
#include "time/time.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A window procedure gets no fixture pointer, so what it records goes into this global. SetUp
// empties it, which keeps one test's messages out of the next test's counts.
std::vector<WindowMessageSeen> g_seen;

// Only messages from 0x8000 up, the range for application messages, are kept, so window creation
// and other system traffic can't disturb the exact counts below. Everything still goes on to
// DefWindowProcW, without which the window could not be created.
LRESULT CALLBACK Recorder(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= 0x8000) g_seen.push_back(WindowMessageSeen{h, m, w, l});
    return DefWindowProcW(h, m, w, l);
}

// Each test gets its own phone, a frozen clock, fresh service globals and a window for the store's
// reports. The helpers read back what a rebuild left in the registry, so the tests judge the
// stored bytes.
struct PimCaches : ::testing::Test {
    ScopedTestPhone phone;
    HWND window = 0;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        // All expected lists hang on this moment: it is a Friday, and 08:00 lies between the item
        // that ended at 07:00 and the meeting at 09:00.
        ASSERT_EQ(Ctl({"clock", "set", "2026-03-13T08:00:00"}), "");
        ASSERT_EQ(Ctl({"clock", "freeze"}), "");
        ResetServiceGlobals(g_service);
        g_seen.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = u"Logon";
        // The result is not checked. If the class is still registered from an earlier test the
        // call fails, but the window can be created all the same, and that is asserted.
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"Logon", u"Logon", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
        ASSERT_NE(window, 0u);
    }
    // The logoff must come before the two counts, since a live logon holds both a COM
    // initialization and store objects. A reference that a test forgets to release shows up here.
    void TearDown() override {
        PoomLogoff();
        DestroyWindow(window);
        EXPECT_EQ(ComThreadInitCount(), 0);
        EXPECT_EQ(PimLiveObjects(), 0);
    }
    // Runs one control command and returns its output without the trailing newlines, so a printed
    // id can be passed straight back as an argument. The list must not be empty, because the
    // failure message reads args[0].
    std::string Ctl(const std::vector<std::string>& args) {
        std::string out;
        EXPECT_EQ(TestPhoneCtl(phone.phone, args, &out), 0) << args[0];
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    std::u16string Text(const std::u16string& key, LPCWSTR name) {
        WCHAR text[300] = {};
        if (FAILED(RegistryGetString(HKEY_CURRENT_USER, key.c_str(), name, text, 300)))
            return u"<none>";
        return text;
    }
    // Returns the value's bytes whatever its type. A missing key, a missing value and one over 600
    // bytes all come back empty, so an empty result serves as the check for a value that was not
    // written.
    std::vector<uint8_t> Bytes(const std::u16string& key, LPCWSTR name) {
        HKEY h = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, 0, &h) != ERROR_SUCCESS) return {};
        BYTE data[600];
        DWORD size = sizeof data, type = 0;
        LONG e = RegQueryValueExW(h, name, nullptr, &type, data, &size);
        RegCloseKey(h);
        if (e != ERROR_SUCCESS) return {};
        return std::vector<uint8_t>(data, data + size);
    }
    // The subjects of the numbered subkeys from first on, until one is missing.
    std::vector<std::u16string> Subjects(LPCWSTR key, int first) {
        std::vector<std::u16string> out;
        for (int n = first;; n++) {
            std::u16string sub =
                std::u16string(key) + u"\\" + std::u16string(u"0123456789").substr((size_t)n, 1);
            std::u16string s = Text(sub, u"Subject");
            if (s == u"<none>") return out;
            out.push_back(s);
        }
    }
    uint64_t FileTimeOf(int y, int m, int d, int h, int mi) {
        SYSTEMTIME st{};
        st.wYear = (WORD)y;
        st.wMonth = (WORD)m;
        st.wDay = (WORD)d;
        st.wHour = (WORD)h;
        st.wMinute = (WORD)mi;
        FILETIME ft{};
        // The conversion applies no time zone, so the expected values are the wall-clock times
        // given.
        SystemTimeToFileTime(&st, &ft);
        return (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
    }
    // Puts the bytes together lowest first, as a FILETIME lies in memory: {1, 2} gives 0x0201. A
    // missing value gives 0.
    static uint64_t AsFileTime(const std::vector<uint8_t>& b) {
        uint64_t v = 0;
        for (size_t i = 0; i < b.size() && i < 8; i++)
            v |= (uint64_t)b[i] << (8 * i);
        return v;
    }
};

TEST_F(PimCaches, AppointmentsByTheSettings) {
    // Began yesterday and runs until 10:00, so it is still under way at 08:00 and leads every
    // expected list.
    Ctl({"appointment", "add", "2026-03-12T22:00", "2026-03-13T10:00", "Overnight"});
    // Over by 08:00, so it appears only in rows where today_past is true.
    Ctl({"appointment", "add", "2026-03-13T06:00", "2026-03-13T07:00", "Ended"});
    Ctl({"appointment", "add", "2026-03-13T09:00", "2026-03-13T10:30", "Team meeting", "--location",
         "Room 1"});
    // Tomorrow's item is the seventh by start time: a maximum of 6 cuts it off in the first row,
    // while 9 lets it in.
    Ctl({"appointment", "add", "2026-03-14", "2026-03-15", "Holiday", "--allday"});
    Ctl({"appointment", "add", "2015-03-13", "2015-03-14", "Ann's birthday", "--allday", "--recur",
         "yearly"});
    Ctl({"appointment", "add", "2026-01-13", "2026-01-14", "Monthly", "--allday", "--recur",
         "monthly"});
    // A Friday series: it falls on 13 March and again on 20 March at noon, so 8 days show it twice
    // and 2 days once.
    Ctl({"appointment", "add", "2026-03-06T12:00", "2026-03-06T13:00", "Weekly", "--recur",
         "weekly"});
    ASSERT_EQ(PoomLogon(window), S_OK);
    // The wanted lists run by start time, not by order of adding; all-day items start at midnight
    // and so come before the 06:00 one.
    struct Case {
        int maximum, days;
        bool all_day, today_past;
        std::vector<std::u16string> want;
    } cases[] = {
        {6,
         2,
         true,
         true,
         {u"Overnight", u"Ann's birthday", u"Monthly", u"Ended", u"Team meeting", u"Weekly"}},
        {9,
         2,
         true,
         false,
         {u"Overnight", u"Ann's birthday", u"Monthly", u"Team meeting", u"Weekly", u"Holiday"}},
        {3, 2, false, true, {u"Overnight", u"Ended", u"Team meeting"}}, // all-day ones do not count
        {6, 0, true, true, {u"Overnight"}}, // only what began before today
        {6, 8, false, false, {u"Overnight", u"Team meeting", u"Weekly", u"Weekly"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maximum " << c.maximum << " days " << c.days);
        // Each rebuild writes over the previous row's result. Going from six items to three also
        // shows that surplus subkeys are removed, since Subjects would otherwise read on into
        // them.
        RebuildAppointments(c.maximum, c.days, c.all_day, c.today_past);
        EXPECT_EQ(Subjects(SETTINGS_APPOINTMENTS_KEY, 0), c.want);
        EXPECT_FALSE(IsAptRebuilding());
    }

    // The values of the first row's meeting and birthday.
    RebuildAppointments(6, 2, true, true);
    // Subkeys count from 0 here, so the fifth item of the first row is \4 and the birthday,
    // second, is \1. The rebuild above is needed because the last row wrote only four items.
    const std::u16string meeting = std::u16string(SETTINGS_APPOINTMENTS_KEY) + u"\\4";
    const std::u16string birthday = std::u16string(SETTINGS_APPOINTMENTS_KEY) + u"\\1";
    EXPECT_EQ(Text(meeting, u"Location"), u"Room 1");
    EXPECT_EQ(AsFileTime(Bytes(meeting, u"StartTime")), FileTimeOf(2026, 3, 13, 9, 0));
    EXPECT_EQ(AsFileTime(Bytes(meeting, u"EndTime")), FileTimeOf(2026, 3, 13, 10, 30));
    EXPECT_EQ(Bytes(meeting, u"AllDayEvent"), std::vector<uint8_t>{0x00});
    EXPECT_TRUE(Bytes(meeting, u"OccurredTimes").empty());
    // True is stored as the single byte 0xFF, not as 1.
    EXPECT_EQ(Bytes(birthday, u"AllDayEvent"), std::vector<uint8_t>{0xFF});
    // 2026 less 2015 is 11, stored as a four-byte number with the lowest byte first.
    EXPECT_EQ(Bytes(birthday, u"OccurredTimes"), (std::vector<uint8_t>{11, 0, 0, 0}));
    // A recurring item is stored with the time of this occurrence, not with the start of its
    // series in 2015.
    EXPECT_EQ(AsFileTime(Bytes(birthday, u"StartTime")), FileTimeOf(2026, 3, 13, 0, 0));
    const std::u16string monthly = std::u16string(SETTINGS_APPOINTMENTS_KEY) + u"\\2";
    EXPECT_TRUE(Bytes(monthly, u"OccurredTimes").empty()) << "only yearly ones count years";
    // "Team meeting" has 12 characters; with the terminator that is 13, at two bytes each.
    EXPECT_EQ(Bytes(meeting, u"Subject").size(), 2u * 13u) << "with its terminator";

    // A store that fails past the second item: what was written stays.
    Ctl({"appointment", "fail", "after", "2"});
    RebuildAppointments(6, 2, true, true);
    // The same settings gave six items before. Only two now means the old list was cleared and not
    // merely overwritten from the front.
    EXPECT_EQ(Subjects(SETTINGS_APPOINTMENTS_KEY, 0).size(), 2u);
}

TEST_F(PimCaches, TasksOpenAndDue) {
    Ctl({"task", "add", "Later", "--due", "2026-03-20"});
    Ctl({"task", "add", "File taxes"});
    Ctl({"task", "add", "Buy milk", "--due", "2026-03-13", "--importance", "high"});
    std::string done = Ctl({"task", "add", "Done", "--due", "2026-03-13"});
    Ctl({"task", "complete", done});
    // Four tasks with the same date keep their order of adding. With them seven tasks are open, so
    // a maximum of 5 cuts off D and the undated one.
    for (const char* t : {"A", "B", "C", "D"})
        Ctl({"task", "add", t, "--due", "2026-04-01"});
    ASSERT_EQ(PoomLogon(window), S_OK);

    RebuildTasks(5, 1);
    EXPECT_EQ(Subjects(SETTINGS_TASKS_KEY, 1),
              (std::vector<std::u16string>{u"Buy milk", u"Later", u"A", u"B", u"C"}));
    DWORD count = 0;
    ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, SETTINGS_TASKS_KEY, u"TaskCount", &count), S_OK);
    // The count is of the tasks written, not of the seven that are open.
    EXPECT_EQ(count, 5u);
    const std::u16string first = std::u16string(SETTINGS_TASKS_KEY) + u"\\1";
    EXPECT_EQ(Bytes(first, u"Importance"), (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(AsFileTime(Bytes(first, u"DueDate")), FileTimeOf(2026, 3, 13, 0, 0));

    RebuildTasks(9, 1);
    std::vector<std::u16string> all = Subjects(SETTINGS_TASKS_KEY, 1);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all.back(), u"File taxes") << "no date sorts last";
    // The undated task still gets a DueDate, a fixed value far above the real dates here, so a
    // reader can't take a missing value as the sign of no date. It is \7 because task subkeys
    // count from 1.
    EXPECT_EQ(AsFileTime(Bytes(std::u16string(SETTINGS_TASKS_KEY) + u"\\7", u"DueDate")),
              0x0CB34557A3DD4000ull);

    RebuildTasks(5, 2);
    // With 2 as the second argument only the open task due on the frozen day remains; "Done" has
    // the same date but is complete.
    EXPECT_EQ(Subjects(SETTINGS_TASKS_KEY, 1), (std::vector<std::u16string>{u"Buy milk"}));

    Ctl({"task", "fail", "after", "3"});
    RebuildTasks(5, 1);
    EXPECT_EQ(Subjects(SETTINGS_TASKS_KEY, 1).size(), 3u);
    EXPECT_TRUE(
        FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, SETTINGS_TASKS_KEY, u"TaskCount", &count)))
        << "an unfinished walk leaves no count";
}

TEST_F(PimCaches, TheLogonAndTheReports) {
    EXPECT_EQ(SubscribePimFolder(PIM_DEFAULT_CALENDAR, true), E_FAIL) << "no logon";
    Ctl({"contact", "fail", "logon", "on"});
    // A failed logon has to undo its own steps: no object is kept and no COM initialization stays
    // behind.
    EXPECT_TRUE(FAILED(PoomLogon(window)));
    EXPECT_EQ(g_service.PoomApp, nullptr);
    EXPECT_EQ(ComThreadInitCount(), 0);
    Ctl({"contact", "fail", "logon", "off"});

    // Two threads at once: one object stays.
    std::atomic<int> ok{0};
    std::thread other([&] {
        if (PoomLogon(window) == S_OK) ok++;
        // Either thread may win, so this one can end with no initialization or with one, but not
        // with two.
        EXPECT_LE(ComThreadInitCount(), 1);
    });
    if (PoomLogon(window) == S_OK) ok++;
    other.join();
    EXPECT_EQ(ok, 2);
    EXPECT_NE(g_service.PoomApp, nullptr);
    EXPECT_EQ(PoomLogon(window), S_OK) << "a logon exists: nothing to do";

    EXPECT_EQ(SubscribePimFolder(PIM_DEFAULT_CALENDAR, false), E_INVALIDARG);
    ASSERT_EQ(SubscribePimFolder(PIM_DEFAULT_CALENDAR, true), S_OK);
    // Added while only the calendar is subscribed: a report for it would raise the count checked
    // below to two.
    std::string task = Ctl({"task", "add", "Not subscribed"});
    std::string apt = Ctl({"appointment", "add", "2026-03-13T09:00", "2026-03-13T10:00", "New"});
    ASSERT_TRUE(WaitFor([&] {
        // Messages posted to the window reach Recorder only when this thread pumps, so the wait
        // has to do it on each try.
        PumpMessages();
        return !g_seen.empty();
    }));
    ASSERT_EQ(g_seen.size(), 1u) << "only the subscribed folder reports";
    EXPECT_EQ(g_seen[0].msg, (UINT)PIM_ITEM_CREATED_REMOTE_MSG);
    // The message carries the item's id in wParam and its folder in lParam. The id is compared as
    // text because the control command prints it.
    EXPECT_EQ(std::to_string(g_seen[0].w), apt);
    EXPECT_EQ(g_seen[0].l, PIM_DEFAULT_CALENDAR);
    ASSERT_EQ(SubscribePimFolder(PIM_DEFAULT_TASKS, true), S_OK);
    Ctl({"task", "complete", task});
    ASSERT_TRUE(WaitFor([&] {
        PumpMessages();
        return g_seen.size() == 2;
    }));
    EXPECT_EQ(g_seen[1].msg, (UINT)PIM_ITEM_CHANGED_REMOTE_MSG);
    EXPECT_EQ(g_seen[1].l, PIM_DEFAULT_TASKS);

    // The store refuses the garbled restriction of old and fields it does not know.
    IFolder* folder = nullptr;
    ASSERT_EQ(g_service.PoomApp->GetDefaultFolder(PIM_DEFAULT_CALENDAR, &folder), S_OK);
    IPOutlookItemCollection* items = nullptr;
    ASSERT_EQ(folder->get_Items(&items), S_OK);
    for (const char16_t* text : {u"[End] > <46093 ", u"[Finish] > 46093"}) {
        BSTR b = SysAllocString(text);
        IPOutlookItemCollection* restricted = nullptr;
        EXPECT_EQ(items->Restrict(b, &restricted), E_INVALIDARG);
        // A refused restriction must leave the out pointer null, so there is nothing to release on
        // this path.
        EXPECT_EQ(restricted, nullptr);
        SysFreeString(b);
    }
    // Both references belong to the test; if either were kept, the live object count in TearDown
    // would not reach zero.
    items->Release();
    folder->Release();
}

} // namespace
