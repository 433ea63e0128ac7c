// The service's caches on a phone with the lock screen's stand-in, the clock frozen at
// 2026-03-13 08:00 local and stepped by the test: the appointments and tasks the store
// holds reach the settings key as the lock screen reads them, and an SMS becomes the
// preview's cache before the preview is asked for.
#include "protocol/protocol.h"
#include "registry/state.h"
#include "service_phone.h"
#include "settings_schema.h"
#include "window/window.h"

namespace {

// Changes made through the phone's control tool reach the service, which rebuilds its cache under
// the settings key and posts to the lock screen's window; the tests read both ends, the registry
// and the journal of posts. Settings are preset before the service starts, and the appointment and
// task tests wait for its subscription line in the log before they change anything. Since the
// clock stands still, waits that depend on a service timer have to step it themselves while they
// poll.
const char* SERVICE = "Corvel2.exe";

// A fatal failure in SetUp keeps the test body from running, so the tests can rely on a working
// phone with the clock frozen at 08:00.
struct CachePhone : ::testing::Test {
    ServicePhone s;
    void SetUp() override {
        ASSERT_TRUE(s.ok);
        ASSERT_EQ(Ctl({"clock", "set", "2026-03-13T08:00:00"}), "");
        ASSERT_EQ(Ctl({"clock", "freeze"}), "");
        PresetSetting(u"DebugOn", 1);
    }
    // Returns the tool's output without its trailing newlines, so that a printed id can be passed
    // straight back as an argument, as the delete and complete calls do. A failing command marks
    // the test failed but does not stop it.
    std::string Ctl(const std::vector<std::string>& args) {
        std::string out;
        EXPECT_EQ(TestPhoneCtl(s.phone, args, &out), 0) << args[0];
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // Steps the clock until the service's log has the line.
    bool AdvanceUntilLogged(const std::string& line) {
        // Looks before it steps, so the clock is not moved once the line is there.
        return WaitFor(
            [&] {
                if (HasLine(ServiceLog(s.phone), line)) return true;
                TestPhoneCtl(s.phone, {"clock", "advance", "500"});
                return false;
            },
            20000);
    }
    // Steps the clock until the lock screen has had n appointment updates: the service takes
    // the store's notices in its own time, and each one restarts its 3.5 s settling timer.
    bool AdvanceUntilUpdates(size_t n) {
        // The 3.5 s timer needs at least seven steps of 500 ms after the last notice. The wait
        // ends at n or more, so callers compare the exact number afterwards.
        return WaitFor(
            [&] {
                if (Updates() >= n) return true;
                TestPhoneCtl(s.phone, {"clock", "advance", "500"});
                return false;
            },
            20000);
    }
    // Counts from the start of the journal, not since the last call; tests take a baseline first.
    size_t Updates() { return Posts(s.phone, SERVICE, "Veyra", WM_UPDATEAPPOINTMENT).size(); }
    std::u16string Text(const std::u16string& key, LPCWSTR name) {
        WCHAR text[300] = {};
        if (FAILED(RegistryGetString(HKEY_CURRENT_USER, key.c_str(), name, text, 300)))
            return u"<none>";
        return text;
    }
    // Good for one digit, 0 to 9: n = 10 would give a colon instead of a number.
    std::u16string Sub(LPCWSTR key, int n) {
        return std::u16string(key) + u"\\" + (char16_t)(u'0' + n);
    }
};

TEST_F(CachePhone, AppointmentsReachTheCacheOnceAfterABurstOfChanges) {
    PresetSetting(u"ShowAppointment", 3);
    PresetSetting(u"AppointmentDays", 2);
    PresetSetting(u"ShowAllDay", 1);
    StartServiceWithLockScreen(s.phone);
    ASSERT_TRUE(AdvanceUntilLogged("SubNotifyApt 0"));
    ASSERT_TRUE(WaitFor([&] { return Updates() >= 1; })) << "the stand-in's start builds it once";
    // The update from the start is in this baseline, so the burst must bring it to before + 1 and
    // the deletion to before + 2.
    const size_t before = Updates();

    Ctl({"appointment", "add", "2026-03-13T09:00", "2026-03-13T10:30", "Team meeting", "--location",
         "Room 1"});
    Ctl({"appointment", "add", "2026-03-14", "2026-03-15", "Holiday", "--allday"});
    std::string birthday = Ctl({"appointment", "add", "2015-03-13", "2015-03-14", "Ann's birthday",
                                "--allday", "--recur", "yearly"});
    std::vector<std::string> log = ServiceLog(s.phone);
    // Counted after the three changes but before the clock moves again: the settling timer cannot
    // run out in between, so the rebuild is still to come.
    const size_t gets = std::count(log.begin(), log.end(), "Start Get Apt");
    ASSERT_TRUE(AdvanceUntilUpdates(before + 1));
    EXPECT_EQ(Updates(), before + 1);
    log = ServiceLog(s.phone);
    EXPECT_EQ((size_t)std::count(log.begin(), log.end(), "Start Get Apt"), gets + 1)
        << "three changes, one rebuild";

    // The expected order is today's all-day birthday, today's timed meeting, then tomorrow's
    // holiday.
    EXPECT_EQ(Text(Sub(SETTINGS_APPOINTMENTS_KEY, 0), u"Subject"), u"Ann's birthday");
    DWORD years = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, Sub(SETTINGS_APPOINTMENTS_KEY, 0).c_str(),
                               u"OccurredTimes", &years),
              S_OK);
    // From 2015 to 2026 is 11 years.
    EXPECT_EQ(years, 11u);
    EXPECT_EQ(Text(Sub(SETTINGS_APPOINTMENTS_KEY, 1), u"Subject"), u"Team meeting");
    EXPECT_EQ(Text(Sub(SETTINGS_APPOINTMENTS_KEY, 1), u"Location"), u"Room 1");
    EXPECT_EQ(Text(Sub(SETTINGS_APPOINTMENTS_KEY, 2), u"Subject"), u"Holiday");
    for (const JournalPost& j : Posts(s.phone, SERVICE, "Veyra", WM_UPDATEAPPOINTMENT))
        EXPECT_EQ(j.l, 0) << "lParam is DisplayOff";

    // The phone's own state follows the calendar.
    DWORD current = 9;
    ASSERT_EQ(
        RegistryGetDWORD(HKEY_CURRENT_USER, u"System\\State\\Appointments", u"Current", &current),
        S_OK);
    EXPECT_EQ(current, 1u) << "the birthday is on all day";

    Ctl({"appointment", "delete", birthday});
    ASSERT_TRUE(AdvanceUntilUpdates(before + 2));
    EXPECT_EQ(Updates(), before + 2);
    // The later entries move up by one: the meeting goes from 1 to 0, and subkey 2 must be gone
    // rather than keep the old holiday.
    EXPECT_EQ(Text(Sub(SETTINGS_APPOINTMENTS_KEY, 0), u"Subject"), u"Team meeting");
    EXPECT_EQ(Text(Sub(SETTINGS_APPOINTMENTS_KEY, 2), u"Subject"), u"<none>");
}

TEST_F(CachePhone, TasksFollowTheOpenCount) {
    PresetSetting(u"ShowTask", 1);
    StartServiceWithLockScreen(s.phone);
    ASSERT_TRUE(AdvanceUntilLogged("SubNotifyTask 0"));
    std::string milk =
        Ctl({"task", "add", "Buy milk", "--due", "2026-03-13", "--importance", "high"});
    Ctl({"task", "add", "File taxes"});
    ASSERT_TRUE(WaitFor([&] {
        // The wParam carries the number of open tasks, so 2 shows that both additions were
        // counted.
        for (const JournalPost& j : Posts(s.phone, SERVICE, "Veyra", WM_CHANGE_TASKSACTIVE))
            if (j.w == 2) return true;
        return false;
    }));
    // Task subkeys are numbered from 1, where the appointments start at 0. The second task is
    // waited for, then the first is read once.
    ASSERT_TRUE(
        WaitFor([&] { return Text(Sub(SETTINGS_TASKS_KEY, 2), u"Subject") == u"File taxes"; }));
    EXPECT_EQ(Text(Sub(SETTINGS_TASKS_KEY, 1), u"Subject"), u"Buy milk");
    DWORD count = 0;
    ASSERT_TRUE(WaitFor([&] {
        return SUCCEEDED(
                   RegistryGetDWORD(HKEY_CURRENT_USER, SETTINGS_TASKS_KEY, u"TaskCount", &count)) &&
               count == 2;
    }));

    Ctl({"task", "complete", milk});
    // File taxes has to move from subkey 2 to 1 and the count fall to 1; one poll asks for both,
    // as either may be written first.
    ASSERT_TRUE(WaitFor([&] {
        return Text(Sub(SETTINGS_TASKS_KEY, 1), u"Subject") == u"File taxes" &&
               SUCCEEDED(
                   RegistryGetDWORD(HKEY_CURRENT_USER, SETTINGS_TASKS_KEY, u"TaskCount", &count)) &&
               count == 1;
    }));
}

TEST_F(CachePhone, AnSmsIsCopiedBeforeItsPreviewIsAskedFor) {
    PresetSetting(u"LockNotification", 1);
    PresetSetting(u"ShowSMSPreview", 1);
    // Added before the message comes, so that the cached sender can be the contact's name instead
    // of the number.
    Ctl({"contact", "add", "Test Contact", "+15551234"});
    ASSERT_EQ(StartService(s.phone, {"-show"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, "veyra.exe", "Corvel2", WM_Locked));
    // The preview is offered only once the service itself knows it is locked.
    ASSERT_TRUE(WaitForServiceLine(s.phone, "Locked "));
    Ctl({"sms", "+15551234", "Lunch at noon?"});
    DWORD count = 0;
    ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count",
                               &count),
              S_OK);
    EXPECT_EQ(count, 1u);
    // The service waits half a second of the phone's time before it copies.
    ASSERT_TRUE(WaitFor([&] {
        if (!Posts(s.phone, SERVICE, "Veyra", WM_ShowMessage).empty()) return true;
        // Steps of 100 ms, so the half second takes about five of them.
        TestPhoneCtl(s.phone, {"clock", "advance", "100"});
        return false;
    }));
    // Read once, without polling: the copy has to be complete by the time the request for the
    // preview is in the journal.
    EXPECT_EQ(Text(SETTINGS_SMS_KEY, u"Sender"), u"Test Contact");
    EXPECT_EQ(Text(SETTINGS_SMS_KEY, u"Subject"), u"Lunch at noon?");
    // The preview is asked for before the count is forwarded (the forward follows it).
    int show = -1, forward = -1;
    ASSERT_TRUE(WaitFor([&] {
        std::vector<JournalPost> journal = Journal(s.phone);
        // Each poll reads the whole journal again, so both places are searched afresh. The first
        // match of each is kept, and a forward counts only with an unread count of 1.
        show = forward = -1;
        for (size_t i = 0; i < journal.size(); i++) {
            const JournalPost& j = journal[i];
            if (j.from != SERVICE || j.to_class != "Veyra") continue;
            if (j.msg == WM_ShowMessage && show < 0) show = (int)i;
            if (j.msg == WM_CHANGE_MESSAGINGSMSUNREAD && j.w == 1 && forward < 0) forward = (int)i;
        }
        return show >= 0 && forward >= 0;
    }));
    EXPECT_GT(forward, show);
    HKEY notification = 0;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"System\\State\\Shell\\Notifications\\"
                            u"{A877D65B-239C-47a7-9304-0D347F580408}\\1",
                            0, 0, &notification),
              ERROR_SUCCESS);
    RegCloseKey(notification);

    // Opened from the lock screen: shown in the mail program and read.
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    PostMessageW(service, WM_OpenMessage, 2, 0);
    // The unread count falling back to 0 shows that the message was marked read; the list is asked
    // for after that.
    ASSERT_TRUE(WaitFor([&] {
        return SUCCEEDED(RegistryGetDWORD(
                   HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count", &count)) &&
               count == 0;
    }));
    std::string list = Ctl({"message", "list"});
    EXPECT_NE(list.find("shown"), std::string::npos) << list;
}

TEST_F(CachePhone, AReminderAsTheSystemShowsIt) {
    StartServiceWithLockScreen(s.phone);
    std::string meeting = Ctl({"appointment", "add", "2026-03-13T09:00", "2026-03-13T10:30",
                               "Team meeting", "--location", "Room 1"});
    // Fired on demand, so the clock can stay at 08:00 although the meeting starts at 9:00. The id
    // printed by the add command also names the reminder's registry key.
    Ctl({"reminder", "fire", meeting});
    std::u16string key = u"System\\State\\Shell\\Reminders\\" + Utf8ToUtf16(meeting);
    EXPECT_EQ(Text(key, u"Time"), u"9:00 AM - 10:30 AM");
    EXPECT_EQ(Text(key, u"Location"), u"Room 1");
    EXPECT_EQ(Text(key, u"Description"), u"Team meeting");
    EXPECT_EQ(Text(u"System\\State\\Shell\\Reminders", u"Active"), Utf8ToUtf16(meeting));
    EXPECT_FALSE(WindowsOf(s.phone, "WinCENotify").empty());

    // The bubble's dismiss command dismisses the reminder it shows.
    HWND bubble = FindWindowW(u"WinCENotify", u"WinCENotify");
    ASSERT_NE(bubble, 0u);
    PostMessageW(bubble, WM_COMMAND, 0x200B, 0xF000);
    ASSERT_TRUE(WaitFor([&] { return Text(key, u"Description") == u"<none>"; }));
    // Read once after the description has gone, so Active must be cleared no later than the
    // reminder's own values.
    EXPECT_EQ(Text(u"System\\State\\Shell\\Reminders", u"Active"), u"<none>");
}

} // namespace
