// The sleep timer at a frozen 22:10:00: end times, what is stored and what the service
// window is told.
#include "store_phone.h"

#include "sleep_timer.h"

#include "protocol/protocol.h"
#include "test_messages.h"
#include "time/time.h"

#include <cstring>

namespace {

// These tests check how the sleep timer is worked out, stored, announced and cancelled while the
// phone's clock stands still. An end time goes from ComputeSleepTimerEnd into g_values and from
// there into the registry, where Stored reads it back for comparison with a date built by
// LocalFileTime. A window of the service's class, made by MakeService, notes each timer message in
// g_seen. That list is shared by the whole process, so SetUp empties it, and messages reach it
// only while a test pumps them.
std::vector<WindowMessageSeen> g_seen;

LRESULT CALLBACK Recorder(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ADD_SLEEPTIMER) g_seen.push_back({w, msg, wp, lp});
    return DefWindowProcW(w, msg, wp, lp);
}

struct SleepTimer : StorePhone {
    HWND service = 0;
    void SetUp() override {
        StorePhone::SetUp();
        // A message left from an earlier test would end the next WaitFor at once.
        g_seen.clear();
        Ctl({"clock", "freeze"});
        Ctl({"clock", "set", "2026-12-19T22:10:00"});
    }
    void TearDown() override {
        // Runs while the phone still exists, since the fixture's members go after TearDown. The
        // handle stays 0 in a test that never called MakeService.
        if (service) DestroyWindow(service);
    }
    void MakeService() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = SERVICE_WINDOW;
        RegisterClassW(&wc);
        service = CreateWindowExW(0, SERVICE_WINDOW, SERVICE_WINDOW, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        ASSERT_NE(service, (HWND)0);
    }
};

// Packs a December 2026 date, with seconds at zero, into the 64-bit FILETIME count. No time zone
// is applied, so it matches an end time kept as local time.
uint64_t LocalFileTime(WORD day, WORD hour, WORD minute) {
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 12;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

// Gives 0 for a missing value and for one that is not eight bytes, so either case fails against a
// real end time.
uint64_t Stored() {
    DWORD type;
    std::vector<BYTE> data;
    if (!GetRaw(SETTINGS_KEY, u"SleepTimer", &type, &data) || data.size() != 8) return 0;
    uint64_t v = 0;
    memcpy(&v, data.data(), 8);
    return v;
}

TEST_F(SleepTimer, EndTimes) {
    struct Row {
        int hour_offset, minute_offset, step;
        WORD day, hour, minute;
    } rows[] = {
        {-1, -30, 1, 19, 23, 40}, {-23, -59, 1, 20, 22, 9}, {-95, 0, 30, 20, 1, 10}, // three hours
    };
    // Offsets are negative and hours are divided by the step: 22:10 plus 1:30 is 23:40, and -95
    // with step 30 counts as three whole hours, so 01:10 on the 20th.
    for (const Row& r : rows) {
        ASSERT_TRUE(ComputeSleepTimerEnd(r.hour_offset, r.minute_offset, r.step));
        uint64_t end = 0;
        memcpy(&end, g_values.SleepTimer, 8);
        EXPECT_EQ(end, LocalFileTime(r.day, r.hour, r.minute)) << r.hour_offset;
    }
    EXPECT_FALSE(ComputeSleepTimerEnd(0, 0, 1));
}

TEST_F(SleepTimer, ArmStoresThenTellsTheService) {
    EXPECT_FALSE(ArmSleepTimer(0, 0, 1));
    EXPECT_FALSE(HasValue(u"SleepTimer"));
    // False here does not mean nothing was written: the end time is stored before the service
    // window is looked for.
    EXPECT_FALSE(ArmSleepTimer(-1, -30, 1)) << "no service window";
    EXPECT_EQ(Stored(), LocalFileTime(19, 23, 40));
    MakeService();
    ASSERT_TRUE(ArmSleepTimer(-2, 0, 1));
    ASSERT_TRUE(WaitFor([] {
        PumpMessages();
        return !g_seen.empty();
    }));
    EXPECT_EQ(Stored(), LocalFileTime(20, 0, 10)) << "stored before the post";
    EXPECT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].w, 0u);
    EXPECT_EQ(g_seen[0].l, 0);
    // Cancelling removes the value, clears the bytes in memory and sends the service a second
    // message.
    CancelSleepTimer();
    EXPECT_FALSE(HasValue(u"SleepTimer"));
    ASSERT_TRUE(WaitFor([] {
        PumpMessages();
        return g_seen.size() == 2;
    }));
    EXPECT_EQ(StandInCalls().back(), "UpdateSleepTimerLabel()");
    EXPECT_EQ(std::vector<BYTE>(g_values.SleepTimer, g_values.SleepTimer + 8),
              std::vector<BYTE>(8, 0));
}

TEST_F(SleepTimer, RefusedWriteIsNotPosted) {
    MakeService();
    Ctl({"reg", "fail-writes", "on"});
    ASSERT_TRUE(ComputeSleepTimerEnd(-1, 0, 1));
    EXPECT_EQ(SaveSleepTimer(), E_FAIL);
    EXPECT_FALSE(ArmSleepTimer(-1, 0, 1));
    Ctl({"reg", "fail-writes", "off"});
    // A post of ours to our own window arrives before this one.
    PostMessageW(service, WM_ADD_SLEEPTIMER, 7, 0);
    ASSERT_TRUE(WaitFor([] {
        PumpMessages();
        return !g_seen.empty();
    }));
    // A post from ArmSleepTimer carries 0, so a 7 in first place shows that the refused save sent
    // nothing.
    EXPECT_EQ(g_seen[0].w, 7u);
}

} // namespace
