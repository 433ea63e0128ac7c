// Keep-awake during a theme job and the task bar kept away while the window is in front.
#include "window_fixture.h"

#include "keep_awake.h"
#include "settings_ids.h"

#include "registry/registry.h"

#include <thread>

// Checks the period worked out from the phone's timeouts, the timer that acts on it, and the
// moving of the task bar out of sight and back. The timeouts are written to the registry first,
// because the period is read from there, and what the timer did is counted in the text of the
// phone's journal and status. The task bar is judged by its window rectangle. The fixture's hook
// for registry notifications does nothing in this program.
void SettingsWindowTest::StopRegistryNotificationsForTest() {}

namespace {

constexpr LPCWSTR POWER_KEY = u"System\\CurrentControlSet\\Control\\Power\\Timeouts";
constexpr LPCWSTR BACKLIGHT_KEY = u"ControlPanel\\BackLight";

// Takes four values in the order of places below; ~0u stands for a value that is not there.
void SetTimeouts(const DWORD* values) {
    const struct {
        HKEY root;
        LPCWSTR key, name;
    } places[4] = {{HKEY_LOCAL_MACHINE, POWER_KEY, u"BattSuspendTimeout"},
                   {HKEY_LOCAL_MACHINE, POWER_KEY, u"ACSuspendTimeout"},
                   {HKEY_CURRENT_USER, BACKLIGHT_KEY, u"BatteryTimeout"},
                   {HKEY_CURRENT_USER, BACKLIGHT_KEY, u"ACTimeout"}};
    for (int i = 0; i < 4; i++) {
        HKEY key = 0;
        RegCreateKeyExW(places[i].root, places[i].key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        // Deleting matters as much as writing, or a number from an earlier case would still count.
        if (values[i] == ~0u)
            RegDeleteValueW(key, places[i].name);
        else
            RegSetValueExW(key, places[i].name, 0, REG_DWORD, (const BYTE*)&values[i], 4);
        RegCloseKey(key);
    }
}

// The key-ups of 0xFC the journal holds (each expiry injects one).
int KeyUpLines(TestPhone& p) {
    std::string out;
    TestPhoneCtl(p, {"journal"}, &out);
    int n = 0;
    for (size_t at = out.find(" 0xfc up"); at != std::string::npos;
         at = out.find(" 0xfc up", at + 1))
        n++;
    return n;
}

// The phone's count of idle-timer resets.
int IdleResets(TestPhone& p) {
    std::string out;
    TestPhoneCtl(p, {"status"}, &out);
    // The number starts 12 characters on, the length of the label; -1 tells a missing label from a
    // count of 0.
    size_t at = out.find("idle resets ");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 12));
}

TEST_F(SettingsWindowTest, ThePeriodIsOneSecondShortOfTheShortestTimeout) {
    constexpr DWORD NONE = ~0u;
    struct Case {
        DWORD values[4];
        DWORD period;
    };
    // A 0 does not count as a timeout, so the first case takes 30 s, less one: 29000 ms. With 1 s
    // that would leave nothing, so the period is 500 ms. No usable value at all gives 998000.
    const Case cases[] = {
        {{180, 0, 30, 60}, 29000},
        {{NONE, NONE, NONE, NONE}, 998000},
        {{NONE, 1, NONE, NONE}, 500},
        {{0, 0, 0, 0}, 998000},
    };
    for (const Case& c : cases) {
        SetTimeouts(c.values);
        EXPECT_EQ(KeepAwakePeriod(), c.period) << c.values[0] << " " << c.values[1];
    }
}

TEST_F(SettingsWindowTest, AWorkerStartsTheTimerAndEachExpiryTouchesThePhone) {
    const DWORD one_second[4] = {1, 1, 1, 1};
    SetTimeouts(one_second);
    // The phone may have counted resets before, so only the difference is judged.
    int resets = IdleResets(phone.phone);
    ASSERT_GE(resets, 0);
    // The worker has ended before the first expiry is awaited, so the timer must outlive the
    // thread that started it.
    std::thread worker([] { StartKeepAwakeTimer(); });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return KeyUpLines(phone.phone) >= 2; }, 5000));
    // Stopped before counting, so no expiry can fall between the two readings.
    StopKeepAwakeTimer();
    // One reset as the job starts, then one with each key-up.
    EXPECT_EQ(IdleResets(phone.phone) - resets, KeyUpLines(phone.phone) + 1);
}

TEST_F(SettingsWindowTest, TheTaskBarOnlyMovesWhenItIsInItsPlace) {
    HWND bar = FindWindowW(u"HHTaskBar", nullptr);
    ASSERT_NE(bar, 0u);
    RECT r{};
    HideTaskBar();
    GetWindowRect(bar, &r);
    // The bar is 52 px high, so at -52 it lies just above the screen.
    EXPECT_EQ(r.top, -52);
    EXPECT_EQ(g_settings.ui.HiddenTaskBar, bar);

    // Deactivated while the browser it launched is in front: the bar stays away.
    g_settings.ui.UiReady = 1;
    g_store.BrowserLaunched = 1;
    // A WM_ACTIVATE with 0 means the window is losing activation.
    SendMessageW(window, WM_ACTIVATE, 0, 0);
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.top, -52);
    g_store.BrowserLaunched = 0;
    SendMessageW(window, WM_ACTIVATE, 0, 0);
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 52);
    EXPECT_EQ(r.right, 480);

    // Moved by someone else: never touched.
    MoveWindow(bar, 0, 10, 480, 52, FALSE);
    // At 10 the bar is not in its place, so no handle is kept and the later call has nothing to
    // bring back.
    HideTaskBar();
    EXPECT_EQ(g_settings.ui.HiddenTaskBar, 0u);
    UnHideTaskBar();
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.top, 10);
}

} // namespace
