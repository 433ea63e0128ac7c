// The service's window procedure in-process on a phone: a real service window and a
// recording window in the lock screen's place, messages fed in, what reaches the lock
// screen and the clients checked.
#include "broadcast.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "service_globals.h"
#include "service_start.h"
#include "service_wndproc.h"
#include "test_messages.h"
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

std::vector<WindowMessageSeen> g_seen;

LRESULT CALLBACK Recorder(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= PROTOCOL_BASE) g_seen.push_back(WindowMessageSeen{h, m, w, l});
    return DefWindowProcW(h, m, w, l);
}

// Pumps until cond holds or the deadline passes.
bool PumpUntil(const std::function<bool()>& cond, int ms = 3000) {
    return WaitFor(
        [&] {
            PumpMessages();
            return cond();
        },
        ms);
}

std::vector<WindowMessageSeen> SeenBy(HWND h) {
    std::vector<WindowMessageSeen> out;
    for (const WindowMessageSeen& s : g_seen)
        if (s.hwnd == h) out.push_back(s);
    return out;
}

class ServiceWindowTest : public ::testing::Test {
  protected:
    ScopedTestPhone phone;
    HWND lock = 0;
    HWND service = 0;

    HWND MakeWindow(LPCWSTR cls, LPCWSTR title) {
        return CreateWindowExW(0, cls, title, WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    }

    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        g_seen.clear();
        ResetServiceGlobals(g_service);
        WNDCLASSW wc{};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = LOCK_WINDOW;
        RegisterClassW(&wc);
        wc.lpszClassName = u"Client";
        RegisterClassW(&wc);
        RegisterServiceWindowClass(0);
        lock = MakeWindow(LOCK_WINDOW, LOCK_WINDOW);
        ASSERT_NE(lock, 0u);
        service = MakeWindow(SERVICE_WINDOW, SERVICE_WINDOW);
        ASSERT_NE(service, 0u);
        ASSERT_EQ(g_service.ServiceWindow, service);
        PumpMessages();
        g_seen.clear();
    }

    void TearDown() override {
        if (IsWindow(service)) SendMessageW(service, WM_CLOSE, 0, 0);
        PumpMessages();
        if (IsWindow(lock)) DestroyWindow(lock);
    }

    void Feed(UINT msg, WPARAM w = 0, LPARAM l = 0) {
        ServiceWndProc(service, msg, w, l);
        PumpMessages();
    }
};

TEST_F(ServiceWindowTest, LockAndUnlockTellTheLockScreenWithDisplayOff) {
    Feed(WM_Locked);
    EXPECT_EQ(g_service.Locked, 1);
    g_service.DisplayOff = 1;
    Feed(WM_Unlocked);
    EXPECT_EQ(g_service.Locked, 0);
    EXPECT_NE(g_service.UnlockTick, 0u);
    auto seen = SeenBy(lock);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, WM_ServiceLockState);
    EXPECT_EQ(seen[0].w, 1u);
    EXPECT_EQ(seen[0].l, 0); // display on
    EXPECT_EQ(seen[1].msg, WM_ServiceLockState);
    EXPECT_EQ(seen[1].w, 0u);
    EXPECT_EQ(seen[1].l, 1); // display off
}

TEST_F(ServiceWindowTest, ResendCountsInOrderWithoutNegativesOrPlayer) {
    ServiceGlobals& g = g_service;
    g.TaskCount = 4;
    g.MissedCallCount = 1;
    g.SmsCount = 2;
    g.MmsCount = -1;
    g.VoicemailCount = 3;
    g.EmailCount = -1;
    g.FlexMailCount = 5;
    g.WindowsLiveCount = 6;
    g.ReminderCount = 7;
    g.ActiveSyncState = 1;
    g.MusicVolume = 40;
    Feed(WM_ResendCounts);
    std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_CHANGE_TASKSACTIVE, 4},        {WM_CHANGE_PHONEMISSEDCALLS, 1},
        {WM_CHANGE_MESSAGINGSMSUNREAD, 2}, {WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, 3},
        {WM_CHANGE_FLEXMAILUNREAD, 5},     {WM_CHANGE_WLMUNREAD, 6},
        {WM_CHANGE_REMINDER, 7},           {WM_CHANGE_ACTIVESYNC, 1},
        {WM_CHANGE_MUSICVOLUME, 40}, // no player window: no title, album or status
    };
    auto seen = SeenBy(lock);
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(seen[i].msg, expected[i].first) << ProtocolMessageName(expected[i].first);
        EXPECT_EQ(seen[i].w, expected[i].second) << ProtocolMessageName(expected[i].first);
    }
}

TEST_F(ServiceWindowTest, ElevenClientsAndBroadcasts) {
    std::vector<HWND> clients;
    for (int i = 0; i < 11; i++) {
        clients.push_back(MakeWindow(u"Client", u"Client"));
        Feed(WM_AddClient, clients.back());
    }
    Feed(WM_CHANGE_SN_WIFI, 2);
    for (int i = 0; i < 11; i++) {
        auto seen = SeenBy(clients[i]);
        EXPECT_EQ(seen.size(), i < 10 ? 1u : 0u) << "client " << i;
        if (!seen.empty()) {
            EXPECT_EQ(seen[0].msg, WM_CHANGE_SN_WIFI);
            EXPECT_EQ(seen[0].w, 2u);
            EXPECT_EQ(seen[0].l, 0);
        }
    }
    ASSERT_EQ(SeenBy(lock).size(), 1u); // the lock screen first, with DisplayOff

    // A window registered twice leaves by its first slot only.
    Feed(WM_RemoveClient, clients[1]);
    Feed(WM_AddClient, clients[0]); // takes slot 1
    Feed(WM_RemoveClient, clients[0]);
    EXPECT_EQ(g_service.ClientWindows[0], 0u);
    EXPECT_EQ(g_service.ClientWindows[1], clients[0]);
    // A slot whose window is gone is free again.
    DestroyWindow(clients[5]);
    Feed(WM_AddClient, clients[10]);
    EXPECT_EQ(g_service.ClientWindows[0], clients[10]);
    Feed(WM_AddClient, clients[9]);
    EXPECT_EQ(g_service.ClientWindows[5], clients[9]);
    for (HWND c : clients)
        if (IsWindow(c)) DestroyWindow(c);
}

TEST_F(ServiceWindowTest, BatteryToClientsAndAsker) {
    g_service.BatteryPercent = 55;
    g_service.OnExternalPower = 1;
    HWND client = MakeWindow(u"Client", u"Client");
    Feed(WM_AddClient, client);
    Feed(WM_RequestBattery);
    auto at_lock = SeenBy(lock);
    ASSERT_EQ(at_lock.size(), 2u);
    EXPECT_EQ(at_lock[0].msg, WM_UpdateBattery);
    EXPECT_EQ(at_lock[0].w, 55u);
    EXPECT_EQ(at_lock[0].l, 1);
    EXPECT_EQ(at_lock[1].msg, WM_Redraw);
    ASSERT_EQ(SeenBy(client).size(), 1u);
    g_seen.clear();
    Feed(WM_GetBattery, 0); // nobody to answer
    EXPECT_TRUE(g_seen.empty());
    Feed(WM_GetBattery, client);
    ASSERT_EQ(SeenBy(client).size(), 1u);
    EXPECT_EQ(SeenBy(client)[0].w, 55u);
    DestroyWindow(client);
}

TEST_F(ServiceWindowTest, CountsKeptAndForwarded) {
    ServiceGlobals& g = g_service;
    Feed(WM_CHANGE_MESSAGINGMMSUNREAD, (WPARAM)(DWORD)-1);
    EXPECT_EQ(g.MmsCount, -1);
    EXPECT_TRUE(SeenBy(lock).empty()); // a negative count is not forwarded
    Feed(WM_Locked);
    g_seen.clear();
    Feed(WM_CHANGE_PHONEMISSEDCALLS, 2);
    auto seen = SeenBy(lock);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, WM_CHANGE_PHONEMISSEDCALLS);
    EXPECT_EQ(seen[1].msg, WM_RepeatLock);
    // Repeat only with the notifications on, for a count that is not 0.
    g_seen.clear();
    g.LockNotification = 1;
    Feed(WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, 0);
    Feed(WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, 4);
    seen = SeenBy(lock);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].msg, WM_RepeatLock);
    EXPECT_EQ(g.VoicemailCount, 4);
}

TEST_F(ServiceWindowTest, FlagsFromTheLockScreen) {
    struct Case {
        UINT msg;
        WPARAM w;
        BYTE (*flag)();
        BYTE expected;
    } cases[] = {
        {WM_EmergencyPad, 1, []() -> BYTE { return g_service.EmergencyPadUp; }, 1},
        {WM_EmergencyPad, 2, []() -> BYTE { return g_service.EmergencyPadUp; }, 0},
        {WM_ShutDown, 0, []() -> BYTE { return g_service.PowerOffScreenUp; }, 1},
        {WM_ShutDown, 2, []() -> BYTE { return g_service.PowerOffScreenUp; }, 0},
        {WM_VolumeControl, 1, []() -> BYTE { return g_service.VolumeOverlayUp; }, 1},
        {WM_VolumeControl, 0, []() -> BYTE { return g_service.VolumeOverlayUp; }, 0},
    };
    for (const Case& c : cases) {
        Feed(c.msg, c.w);
        EXPECT_EQ(c.flag(), c.expected) << ProtocolMessageName(c.msg) << " " << c.w;
    }
}

TEST_F(ServiceWindowTest, BluetoothStateBecomesHeadphoneBroadcast) {
    HWND client = MakeWindow(u"Client", u"Client");
    Feed(WM_AddClient, client);
    Feed(WM_CHANGE_BT_STATE, 0x1F);
    ASSERT_TRUE(PumpUntil([&] { return !SeenBy(client).empty(); }));
    EXPECT_EQ(SeenBy(client)[0].msg, WM_CHANGE_BT_MSHEADPHONE);
    EXPECT_EQ(SeenBy(client)[0].w, 0x14u);
    Feed(WM_CHANGE_SN_BLUETOOTH, 0x3);
    EXPECT_EQ(g_service.BluetoothOn, 1);
    DestroyWindow(client);
}

TEST_F(ServiceWindowTest, IdleOffTurnsIntoDisplayOffRequests) {
    Feed(WM_IdleOff);
    ASSERT_TRUE(PumpUntil([&] {
        for (const WindowMessageSeen& s : SeenBy(lock))
            if (s.msg == WM_StopAllTimer) return true;
        return false;
    }));
}

TEST_F(ServiceWindowTest, WatchedValueIsForwardedWithItsValue) {
    // The watches were registered when the window was created.
    ASSERT_TRUE(SUCCEEDED(
        RegistrySetDWORD(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count", 3)));
    ASSERT_TRUE(PumpUntil([&] {
        for (const WindowMessageSeen& s : SeenBy(lock))
            if (s.msg == WM_CHANGE_MESSAGINGSMSUNREAD) return true;
        return false;
    }));
    for (const WindowMessageSeen& s : SeenBy(lock)) {
        if (s.msg != WM_CHANGE_MESSAGINGSMSUNREAD) continue;
        EXPECT_EQ(s.w, 3u);
        EXPECT_EQ(s.l, 0);
    }
    EXPECT_EQ(g_service.SmsCount, 3);
}

TEST_F(ServiceWindowTest, CloseWithoutBoxEndsEverything) {
    EXPECT_NE(g_service.PowerThread, 0u);
    EXPECT_NE(g_service.AptThread, 0u);
    g_service.UnattendedCount = 5; // a count that can never go down by itself
    SendMessageW(service, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(service));
    EXPECT_EQ(g_service.PowerThread, 0u);
    EXPECT_EQ(g_service.AptThread, 0u);
    EXPECT_EQ(g_service.UnattendedCount, 0u);
    for (HREGNOTIFY h : g_service.StateWatchHandles)
        EXPECT_EQ(h, 0u);
    MSG m;
    bool quit = false;
    while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE))
        if (m.message == WM_QUIT) quit = true;
    EXPECT_TRUE(quit);
}

} // namespace
