// What the service changes in other components' values while locked, and how each comes
// back: at unlock, and at the next start after the service was killed while locked.
// Also the counters read at start, on a phone in-process.
#include "lock_values.h"
#include "notify_options.h"
#include "protocol/protocol.h"
#include "running_programs.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_start.h"
#include "service_window_fixture.h"
#include "service_wndproc.h"
#include "settings_schema.h"
#include "test_messages.h"
#include "test_phone.h"
#include "process/process.h"
#include "process/toolhelp.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "text/utf.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

using Value = std::optional<DWORD>;

Value Get(HKEY root, LPCWSTR key, LPCWSTR name) {
    DWORD v = 0;
    if (FAILED(RegistryGetDWORD(root, key, name, &v))) return std::nullopt;
    return v;
}

void Put(HKEY root, LPCWSTR key, LPCWSTR name, Value v) {
    if (v) {
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(root, key, name, *v)));
        return;
    }
    HKEY k = 0;
    if (RegOpenKeyExW(root, key, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    RegDeleteValueW(k, name);
    RegCloseKey(k);
}

std::string Show(Value v) {
    return v ? std::to_string(*v) : "missing";
}

constexpr WCHAR kState[] = u"System\\State";
constexpr WCHAR kMouse[] = u"System\\State\\Samsung\\Mouse";
constexpr WCHAR kLongPress[] = u"Software\\HTC\\LongPressEndKey";

class LockValuesTest : public ServiceWindowTest {
  protected:
    void Feed(UINT msg) {
        ServiceWndProc(service, msg, 0, 0);
        PumpMessages();
    }
};

struct Row {
    BYTE lock_notification, no_system_lock;
    Value options, lock_bits, auto_execute, action_method;
};

const Row kRows[] = {
    {1, 0, 0x0D, 0, Value{}, Value{}}, {1, 0, 0x05, 2, 1, 3001},
    {1, 1, 0x0D, 2, 255, 3001},        {1, 1, Value{}, 0, 1, 4001},
    {0, 0, 0x0D, 2, 1, Value{}},       {0, 1, Value{}, 2, Value{}, 3001},
};

void Seed(const Row& r) {
    for (int i = 0; i < NOTIFY_CLASSES; i++)
        Put(HKEY_CURRENT_USER, NotifyClassKey(i), u"Options", r.options);
    Put(HKEY_LOCAL_MACHINE, kState, u"Lock", r.lock_bits);
    Put(HKEY_CURRENT_USER, kLongPress, u"AutoExecute", r.auto_execute);
    Put(HKEY_LOCAL_MACHINE, kMouse, u"ActionMethod", r.action_method);
    g_service.LockNotification = r.lock_notification;
    g_service.NoSystemLock = r.no_system_lock;
}

void ExpectLocked(const Row& r) {
    bool saves = r.lock_notification && r.options;
    for (int i = 0; i < NOTIFY_CLASSES; i++) {
        Value want = r.options;
        if (saves) want = *r.options & ~NOTIFY_POPUP_BIT;
        EXPECT_EQ(Get(HKEY_CURRENT_USER, NotifyClassKey(i), u"Options"), want) << i;
        EXPECT_EQ(Get(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, NotifyBackupName(i)),
                  saves ? r.options : Value{})
            << i;
    }
    Value lock_bits = r.no_system_lock ? r.lock_bits : Value(*r.lock_bits | 1u);
    EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kState, u"Lock"), lock_bits);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, u"LastSystemLock"),
              r.no_system_lock ? Value{} : Value(1));
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kLongPress, u"AutoExecute"),
              r.auto_execute ? Value(255) : Value{});
    EXPECT_EQ(Get(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, u"LastHTCLongPressEnd"), r.auto_execute);
    bool mouse = r.no_system_lock && r.action_method == Value(3001);
    EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kMouse, u"ActionMethod"),
              mouse ? Value(4001) : r.action_method);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, u"LastSamsungMouseAction"),
              mouse ? Value(3001) : Value{});
}

// An "AutoExecute" already 255 reads as nothing saved: its Backup copy stays until the
// next start deletes it (restoring 255 changes nothing).
void ExpectAsBefore(const Row& r, bool after_unlock) {
    for (int i = 0; i < NOTIFY_CLASSES; i++) {
        EXPECT_EQ(Get(HKEY_CURRENT_USER, NotifyClassKey(i), u"Options"), r.options) << i;
        EXPECT_EQ(Get(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, NotifyBackupName(i)), Value{}) << i;
    }
    EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kState, u"Lock"), r.lock_bits);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kLongPress, u"AutoExecute"), r.auto_execute);
    EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kMouse, u"ActionMethod"), r.action_method);
    for (LPCWSTR name : {u"LastSystemLock", u"LastSamsungMouseAction"})
        EXPECT_EQ(Get(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, name), Value{});
    bool kept = after_unlock && r.auto_execute == Value(255);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, u"LastHTCLongPressEnd"),
              kept ? Value(255) : Value{});
}

std::string Describe(const Row& r) {
    return "LN=" + std::to_string(r.lock_notification) +
           " NSL=" + std::to_string(r.no_system_lock) + " Options=" + Show(r.options) +
           " Lock=" + Show(r.lock_bits) + " AutoExecute=" + Show(r.auto_execute) +
           " ActionMethod=" + Show(r.action_method);
}

TEST_F(LockValuesTest, LockThenUnlockPutsEverythingBack) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(Describe(r));
        Seed(r);
        Feed(WM_Locked);
        ExpectLocked(r);
        Feed(WM_Unlocked);
        ExpectAsBefore(r, true);
    }
}

TEST_F(LockValuesTest, KilledWhileLockedTheNextStartPutsEverythingBack) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(Describe(r));
        Seed(r);
        Feed(WM_Locked);
        ExpectLocked(r);
        // A killed service leaves only the registry: the next start begins from nothing.
        BYTE ln = g_service.LockNotification, nsl = g_service.NoSystemLock;
        HWND window = g_service.ServiceWindow;
        ResetServiceGlobals(g_service);
        g_service.ServiceWindow = window;
        g_service.LockNotification = ln;
        g_service.NoSystemLock = nsl;
        RestoreLockValueBackups();
        RestoreReminderBackup();
        ExpectAsBefore(r, false);
    }
}

TEST_F(LockValuesTest, NotificationSwitchedOffWhileLockedIsStillRestored) {
    Row r{1, 0, 0x0D, 0, Value{}, Value{}};
    Seed(r);
    Feed(WM_Locked);
    g_service.LockNotification = 0;
    Feed(WM_Unlocked);
    ExpectAsBefore(r, true);
}

TEST_F(LockValuesTest, ClosedWhileLockedLeavesNothingOfTheLock) {
    Row r{1, 0, 0x0D, 2, 1, Value{}};
    Seed(r);
    Feed(WM_Locked);
    ExpectLocked(r);
    SendMessageW(service, WM_CLOSE, 0, 0);
    PumpMessages();
    ExpectAsBefore(r, true);
}

TEST(ServiceCounters, SignalClassIsTheHighestOfSevenBits) {
    struct Case {
        DWORD bits;
        BYTE cls;
    } cases[] = {{0x81, 1}, {0x18, 5}, {0x40, 7}, {0, 0}, {0x80, 0}, {0x7F, 7}, {2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(SignalClass(c.bits), c.cls) << c.bits;
}

TEST(ServiceExceptions, EntryNamesTheFileAfterItsLastBackslash) {
    struct Case {
        const WCHAR* entry;
        const WCHAR* exe;
        bool match;
    } cases[] = {
        {u"iexplore.exe", u"iexplore.exe", true},
        {u"IExplore.EXE", u"iexplore.exe", true},
        {u"\\Windows\\iexplore.exe", u"iexplore.exe", true},
        {u"\\Windows\\", u"iexplore.exe", false},
        {u"tmail.exe", u"iexplore.exe", false},
        {u"", u"iexplore.exe", false},
        {u"iexplore", u"iexplore.exe", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionEntryMatches(c.entry, c.exe), c.match);
}

class CountersTest : public ::testing::Test {
  protected:
    ScopedTestPhone phone;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ResetServiceGlobals(g_service);
    }
};

TEST_F(CountersTest, FlexMailSumsReadableStoragesAndSkipsOverLongNames) {
    const WCHAR* base = u"Software\\WebIS\\Mail2\\Storages";
    std::u16string a = std::u16string(base) + u"\\A";
    std::u16string b = std::u16string(base) + u"\\B";
    std::u16string c = std::u16string(base) + u"\\C";
    ASSERT_TRUE(
        SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, a.c_str(), u"TotalUnreadMessages", 2)));
    ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_CURRENT_USER, b.c_str(), u"Other", u"x")));
    ASSERT_TRUE(
        SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, c.c_str(), u"TotalUnreadMessages", 5)));
    EXPECT_EQ(SumFlexMailUnread(), 7);
    // A storage name that would not fit into the joined path adds nothing.
    std::u16string long_name = std::u16string(base) + u"\\" + std::u16string(240, u'n');
    if (SUCCEEDED(
            RegistrySetDWORD(HKEY_CURRENT_USER, long_name.c_str(), u"TotalUnreadMessages", 100))) {
        EXPECT_EQ(SumFlexMailUnread(), 7);
    }
}

TEST_F(CountersTest, RemindersAreTheSubkeysOfTheShellsList) {
    EXPECT_EQ(CountReminders(), 0);
    for (const WCHAR* k :
         {u"System\\State\\Shell\\Reminders\\1", u"System\\State\\Shell\\Reminders\\2",
          u"System\\State\\Shell\\Reminders\\3"})
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, u"Active", 1)));
    EXPECT_EQ(CountReminders(), 3);
}

TEST_F(CountersTest, ResetClearsTheUsersCountsButNotMissedCalls) {
    g_service.KoreanSMSpatch = 1;
    const WCHAR* keys[] = {
        u"System\\State\\Messages\\VMail\\Total\\Unread", u"System\\State\\Messages\\SMS\\Unread",
        u"System\\State\\Messages\\MMS\\Unread", u"System\\State\\Messages\\TotalEmail\\Unread"};
    for (const WCHAR* k : keys)
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, u"Count", 4)));
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, keys[1], u"Count", 4)));
    ASSERT_TRUE(SUCCEEDED(
        RegistrySetDWORD(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", 2)));
    ResetUnreadCounts();
    for (const WCHAR* k : keys)
        EXPECT_EQ(Get(HKEY_CURRENT_USER, k, u"Count"), Value(0));
    EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, keys[1], u"Count"), Value(4));
    EXPECT_EQ(Get(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count"), Value(2));
}

} // namespace

namespace {

// This test's own entry in the phone's process list.
std::u16string OwnExeFile() {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe{};
    pe.dwSize = sizeof pe;
    std::u16string name;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        if (pe.th32ProcessID == GetCurrentProcessId()) name = pe.szExeFile;
    CloseToolhelp32Snapshot(snap);
    return name;
}

LRESULT CALLBACK Plain(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

TEST_F(CountersTest, ExceptionsByNameAndForeground) {
    std::u16string own = OwnExeFile();
    ASSERT_FALSE(own.empty());
    WNDCLASSW wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = u"ExceptionProbe";
    RegisterClassW(&wc);
    HWND mine = CreateWindowExW(0, u"ExceptionProbe", u"", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    ASSERT_NE(mine, 0u);
    ShowWindow(mine, SW_SHOW);
    std::u16string with_folder = u"\\Program Files\\" + own;
    struct Case {
        std::u16string entry;
        bool in_front;
        BYTE only_in_front;
        bool expected;
    } cases[] = {
        {own, true, 0, true},   {own, false, 0, true},         {own, true, 1, true},
        {own, false, 1, false}, {with_folder, false, 0, true}, {u"iexplore.exe", true, 0, false},
    };
    for (const Case& c : cases) {
        ResetServiceGlobals(g_service);
        size_t n = std::min(c.entry.size(), (size_t)EXCEPTION_NAME_MAX);
        c.entry.copy(g_service.ExceptionSlots[3], n);
        g_service.ExceptionSlots[3][n] = 0;
        g_service.ExceptionEXEisFG = c.only_in_front;
        SetForegroundWindow(c.in_front ? mine : GetDesktopWindow());
        EXPECT_EQ(ExceptionIsRunning(), c.expected)
            << (int)c.in_front << " " << (int)c.only_in_front << " " << c.entry.size();
    }
    DestroyWindow(mine);
}

TEST_F(CountersTest, MusicByTheAudioManagerOrAPlayerProcess) {
    const WCHAR* key = u"Software\\HTC\\AudioManager_Eng\\information";
    EXPECT_FALSE(MusicIsRunning()); // no status, no player process
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, u"status", 3)));
    EXPECT_FALSE(MusicIsRunning());
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, u"status", 4)));
    EXPECT_TRUE(MusicIsRunning());
}

// The same with the phone's simulated programs: an exception program in front, behind a
// foreign program, or not running.
TEST_F(CountersTest, ExceptionProgramsInFrontBehindOrNotRunning) {
    struct Case {
        const WCHAR* entry;
        const char* front; // the program started last (in front); nullptr: iexplore not started
        BYTE only_in_front;
        bool expected;
    } cases[] = {
        {u"iexplore.exe", "iexplore.exe", 0, true},
        {u"iexplore.exe", "iexplore.exe", 1, true},
        {u"iexplore.exe", "tmail.exe", 0, true},
        {u"iexplore.exe", "tmail.exe", 1, false},
        {u"\\Windows\\iexplore.exe", "tmail.exe", 0, true},
        {u"\\Windows\\iexplore.exe", "iexplore.exe", 1, true},
        {u"IEXPLORE.EXE", "iexplore.exe", 1, true},
        {u"pword.exe", "iexplore.exe", 0, false},
        {u"iexplore.exe", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        if (c.front) {
            ASSERT_EQ(TestPhoneCtl(phone.phone, {"app", "start", "iexplore.exe"}), 0);
            if (std::string(c.front) != "iexplore.exe") {
                ASSERT_EQ(TestPhoneCtl(phone.phone, {"app", "start", c.front}), 0);
            }
        }
        ResetServiceGlobals(g_service);
        size_t n = std::min(std::char_traits<WCHAR>::length(c.entry), (size_t)EXCEPTION_NAME_MAX);
        std::copy(c.entry, c.entry + n, g_service.ExceptionSlots[5]);
        g_service.ExceptionSlots[5][n] = 0;
        g_service.ExceptionEXEisFG = c.only_in_front;
        EXPECT_EQ(ExceptionIsRunning(), c.expected)
            << Utf16ToUtf8(c.entry) << " " << (c.front ? c.front : "-") << " "
            << (int)c.only_in_front;
        for (const char* exe : {"iexplore.exe", "tmail.exe"}) {
            TestPhoneCtl(phone.phone, {"app", "close", exe});
            EXPECT_TRUE(WaitFor([&] {
                std::string out;
                TestPhoneCtl(phone.phone, {"app", "list"}, &out);
                return out.find(exe) == std::string::npos;
            }));
        }
    }
}

TEST_F(CountersTest, MusicByEachPlayerAndTheAudioManagerStatus) {
    const WCHAR* key = u"Software\\HTC\\AudioManager_Eng\\information";
    for (const char* player :
         {"pavo.exe", "wmplayer.exe", "player.exe", "PocketMusic.exe", "PocketPlayer.exe"}) {
        for (int status : {4, 3, -1}) {
            if (status < 0)
                TestPhoneCtl(phone.phone, {"reg", "delete", "HKLM\\" + Utf16ToUtf8(key), "status"});
            else
                ASSERT_TRUE(
                    SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key, u"status", status)));
            EXPECT_EQ(MusicIsRunning(), status == 4) << "no player, status " << status;
            ASSERT_EQ(TestPhoneCtl(phone.phone, {"app", "start", player, "--background"}), 0);
            EXPECT_TRUE(MusicIsRunning()) << player << " status " << status;
            ASSERT_EQ(TestPhoneCtl(phone.phone, {"app", "close", player}), 0);
            EXPECT_TRUE(WaitFor([&] {
                std::string out;
                TestPhoneCtl(phone.phone, {"app", "list"}, &out);
                return out.find(player) == std::string::npos;
            }));
        }
    }
}

} // namespace
