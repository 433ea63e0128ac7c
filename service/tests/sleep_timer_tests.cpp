// The sleep timer against the phone's notification queue: which stored times are armed,
// which are deleted, and what the cleaning removes.
#include "kernel/kernel.h"
#include "protocol/protocol.h"
#include "registry/registry.h"
#include "service_globals.h"
#include "service_operations.h"
#include "settings_schema.h"
#include "shell/shell.h"
#include "test_phone.h"
#include "time/time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stores a sleep time in the phone's registry, has AddTimer arm it, and then looks at three
// places: the returned result, the stored value and the phone's notification queue. Times are
// signed 64-bit counts of 100 ns in local time, and the tests build them by adding an offset to
// the present. The phone's clock is frozen, so the present read by a test and by the service is
// the same until a test advances it. Failures of the queue are switched on through TestPhoneCtl.
int64_t LocalNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

// Creates the key when it is missing, so the helpers work on a fresh phone. The caller closes the
// handle.
HKEY Settings() {
    HKEY key = 0;
    RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    return key;
}

// The eight bytes go in as they lie in memory, low byte first.
void StoreSleepTimer(int64_t value) {
    HKEY key = Settings();
    ASSERT_EQ(RegSetValueExW(key, u"SleepTimer", 0, REG_BINARY, (const BYTE*)&value, 8),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// A value that is already missing is fine here.
void DeleteSleepTimer() {
    HKEY key = Settings();
    RegDeleteValueW(key, u"SleepTimer");
    RegCloseKey(key);
}

// The type is not looked at. A value longer than eight bytes doesn't fit the buffer and counts as
// not stored.
bool SleepTimerStored() {
    HKEY key = Settings();
    BYTE data[8];
    DWORD size = sizeof data, type = 0;
    bool ok = RegQueryValueExW(key, u"SleepTimer", nullptr, &type, data, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// Returns one entry for each line of the phone's list. Empty lines are dropped, so the last
// newline adds nothing: "a\nb\n" gives two entries.
std::vector<std::string> Queue(TestPhone& phone) {
    std::string out;
    TestPhoneCtl(phone, {"notify", "list"}, &out);
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        // The last line may come without a newline.
        if (end == std::string::npos) end = out.size();
        if (end > at) lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

class SleepTimerTest : public ::testing::Test {
  protected:
    ScopedTestPhone phone;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ResetServiceGlobals(g_service);
        // A frozen clock: "exactly 5 s ahead" stays exact.
        ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "freeze"}), 0);
    }
};

// Five seconds is the least time ahead that is armed: 4 s is refused and exactly 5 s passes.
// Whenever arming fails, the stored time must be gone too and the queue empty.
TEST_F(SleepTimerTest, StoredTimesArmedOrDeleted) {
    constexpr int64_t S = 10000000; // one second in 100-ns units
    struct Case {
        const char* what;
        bool stored;
        int64_t ahead;
        bool refuse;
        HRESULT result;
        bool kept;
    } cases[] = {
        {"missing", false, 0, false, E_FAIL, false},
        {"past", true, -60 * S, false, E_FAIL, false},
        {"4 s", true, 4 * S, false, E_FAIL, false},
        {"5 s", true, 5 * S, false, S_OK, true},
        {"6 s", true, 6 * S, false, S_OK, true},
        {"out of range", true, INT64_MAX - LocalNow(), false, E_FAIL, false},
        {"arming refused", true, 60 * S, true, E_FAIL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the queue of what the case before armed. The result is 1 even when there is
        // nothing to remove, as in the first case.
        ASSERT_EQ(ClearUserNotifications(SLEEP_TIMER_EVENT), 1);
        if (c.stored) {
            // For the out of range case this sum is exactly INT64_MAX, as the offset was made by
            // subtracting the same frozen present. With a running clock it would overflow.
            StoreSleepTimer(LocalNow() + c.ahead);
        } else {
            DeleteSleepTimer();
        }
        if (c.refuse) {
            ASSERT_EQ(TestPhoneCtl(phone.phone, {"notify", "fail", "set", "on"}), 0);
        }
        // AddTimer reads the stored value itself and is given only the event's name, so the store
        // has to come first.
        EXPECT_EQ(AddTimer(SLEEP_TIMER_EVENT), c.result);
        EXPECT_EQ(SleepTimerStored(), c.kept);
        EXPECT_EQ(Queue(phone.phone).size(), c.result == S_OK ? 1u : 0u);
    }
}

// The stored time is 60 s ahead. Cleaning before each arming is what keeps the second round from
// adding a second entry.
TEST_F(SleepTimerTest, ReArmingLeavesOneAndForeignNotificationsStay) {
    StoreSleepTimer(LocalNow() + 600000000LL);
    for (int i = 0; i < 2; i++) {
        ClearUserNotifications(SLEEP_TIMER_EVENT);
        ASSERT_EQ(AddTimer(SLEEP_TIMER_EVENT), S_OK);
    }
    // Queued under another event name, so cleaning for SLEEP_TIMER_EVENT must leave it alone.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"notify", "add", "2099-01-01T10:00",
                                         "\\\\.\\Notifications\\NamedEvents\\Corvel2NotifyX"}),
              0);
    // One entry of the timer's own and the foreign one.
    ASSERT_EQ(Queue(phone.phone).size(), 2u);
    EXPECT_EQ(ClearUserNotifications(SLEEP_TIMER_EVENT), 1);
    auto left = Queue(phone.phone);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find("Corvel2NotifyX"), std::string::npos) << left[0];

    // A removal that fails is reported; the rest of the cleaning goes on.
    ASSERT_EQ(AddTimer(SLEEP_TIMER_EVENT), S_OK);
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"notify", "fail", "clear", "on"}), 0);
    // The failure switched on above covers one removal: this call reports 0, and the next one
    // succeeds without it being switched off.
    EXPECT_EQ(ClearUserNotifications(SLEEP_TIMER_EVENT), 0);
    EXPECT_EQ(ClearUserNotifications(SLEEP_TIMER_EVENT), 1);
    EXPECT_EQ(Queue(phone.phone).size(), 1u);
}

TEST_F(SleepTimerTest, AtItsTimeTheNamedEventIsSet) {
    // A manual-reset event that starts unset, so looking at it doesn't clear it and the waits
    // below can repeat.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, SLEEP_TIMER_EVENT);
    ASSERT_NE(event, 0u);
    // 6 s ahead, which the advance of 6000 ms below reaches exactly.
    StoreSleepTimer(LocalNow() + 60000000LL);
    ASSERT_EQ(AddTimer(SLEEP_TIMER_EVENT), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT);
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"clock", "advance", "6000"}), 0);
    // The event is set from outside this thread, so the check is repeated for a while, not made
    // once.
    EXPECT_TRUE(WaitFor([&] { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }));
    auto q = Queue(phone.phone);
    // The entry stays in the list after it has fired, with its outcome added to its text.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NE(q[0].find("fired at"), std::string::npos) << q[0];
    EXPECT_NE(q[0].find("event set"), std::string::npos) << q[0];
    CloseHandle(event);
}

TEST_F(SleepTimerTest, AStoppedListenerEnds) {
    g_service.SleepTimerEvents[0] = CreateEventW(nullptr, TRUE, FALSE, SLEEP_TIMER_EVENT);
    // Manual-reset as well: once set, the stop stays set until it is reset. Left so, it would end
    // the next listener at once.
    g_service.SleepTimerEvents[1] = CreateEventW(nullptr, TRUE, FALSE, SLEEP_TIMER_STOP_EVENT);
    StartTimerEventListener(g_service.SleepTimerEvents, &g_service.SleepTimerListener);
    ASSERT_NE(g_service.SleepTimerListener, 0u);
    // Kept aside because stopping sets the field to 0.
    HANDLE thread = g_service.SleepTimerListener;
    StopTimerEventListener(g_service.SleepTimerEvents, &g_service.SleepTimerListener);
    EXPECT_EQ(g_service.SleepTimerListener, 0u);
    // A closed handle makes the wait fail, which also passes. Only a timeout would mean a thread
    // that still runs.
    EXPECT_FALSE(WaitForSingleObject(thread, 0) == WAIT_TIMEOUT); // closed and gone
    // The stop is cleared again for the next listener.
    EXPECT_EQ(WaitForSingleObject(g_service.SleepTimerEvents[1], 0), (DWORD)WAIT_TIMEOUT);
    EndSleepTimer();
    EXPECT_EQ(g_service.SleepTimerEvents[0], 0u);
}

} // namespace
