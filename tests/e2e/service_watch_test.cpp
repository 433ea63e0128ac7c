// Corvel2's state watches on a phone: a value the world changes reaches the lock screen's
// stand-in and the registered clients; a watch whose registration fails is logged and
// the others still work.
#include "protocol/protocol.h"
#include "service_phone.h"
#include "test_messages.h"
#include "window/window.h"

#include <map>

namespace {

const char* SERVICE = "Corvel2.exe";

TEST(ServiceWatches, StateChangesReachTheLockScreenWithTheirValue) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(nullptr, 0);
    StartServiceWithLockScreen(s.phone);
    struct Case {
        const char* name;
        const char* value;
        unsigned msg;
        unsigned long long w;
    } cases[] = {
        {"sms", "4", WM_CHANGE_MESSAGINGSMSUNREAD, 4},
        {"missed", "2", WM_CHANGE_PHONEMISSEDCALLS, 2},
        {"signal", "63", WM_CHANGE_SN_PHONESIGNALSTRENGTH, 63},
        {"headset", "1", WM_CHANGE_HEADPHONE, 1},
        {"operator", "Other Net", WM_CHANGE_SN_PHONEOPERATORNAME, 0}, // a text: wParam 0
        {"bluetooth", "0x15", WM_CHANGE_BT_MSHEADPHONE, 0x14},        // masked by the service
    };
    for (const Case& c : cases) {
        ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", c.name, c.value}), 0) << c.name;
        // Looks for one post with the expected value among those in the journal, so an earlier
        // post of the same message with another value does no harm. For bluetooth, 0x15 is 10101
        // in binary and 0x14 is 10100: only bit 0 is dropped.
        ASSERT_TRUE(WaitFor([&] {
            for (const JournalPost& j : Posts(s.phone, SERVICE, "Veyra", c.msg))
                if (j.w == c.w) return true;
            return false;
        })) << c.name;
        for (const JournalPost& j : Posts(s.phone, SERVICE, "Veyra", c.msg))
            EXPECT_EQ(j.l, 0) << c.name << ": lParam is DisplayOff, the display is on";
    }
}

// Keyed by window, so its size is the number of different clients reached, not the number of
// messages.
std::map<HWND, int> g_wifi_seen;

LRESULT CALLBACK ClientProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CHANGE_SN_WIFI) g_wifi_seen[h]++;
    return DefWindowProcW(h, m, w, l);
}

TEST(ServiceWatches, ElevenClientsTheEleventhGetsNothing) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(nullptr, 0);
    StartServiceWithLockScreen(s.phone);
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    WNDCLASSW wc{};
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = u"TestClient";
    RegisterClassW(&wc);
    std::vector<HWND> clients;
    for (int i = 0; i < 11; i++) {
        clients.push_back(
            CreateWindowExW(0, u"TestClient", u"", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr));
        ASSERT_TRUE(PostMessageW(service, WM_AddClient, clients.back(), 0));
    }
    // Posts are handled in order: the answer to the last one means all eleven are in.
    ASSERT_TRUE(PostMessageW(service, WM_GetBattery, clients[0], 0));
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "TestClient", WM_UpdateBattery));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", "wifi", "2"}), 0);
    // The clients belong to this thread, so their procedure runs only while the test pumps
    // messages; without that the map would stay empty.
    EXPECT_TRUE(WaitFor([&] {
        PumpMessages();
        return g_wifi_seen.size() == 10;
    }));
    EXPECT_FALSE(WaitFor(
        [&] {
            PumpMessages();
            // Uses count because operator[] would insert the eleventh window and change the map.
            return g_wifi_seen.count(clients[10]) != 0;
        },
        300));
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(g_wifi_seen[clients[i]], 1) << "client " << i;
    for (HWND c : clients)
        DestroyWindow(c);
}

TEST(ServiceWatches, AFailingWatchIsLoggedAndTheRestStillWork) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(nullptr, 0); // debugging off: the failure line is written anyway
    // Set before the service starts, since the watches are registered during its start.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "fail-watch", "operator"}), 0);
    StartServiceWithLockScreen(s.phone);
    EXPECT_TRUE(
        WaitFor([&] { return HasLine(ServiceLog(s.phone), "ERROR: can't register SNAPI 10"); }));
    // Watch 43 comes after the failing one.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", "owner-name", "Ann"}), 0);
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CHANGE_OWNER));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", "operator", "Other Net"}), 0);
    // The owner's post has already arrived, so the service is handling changes; 300 ms of silence
    // then shows that the failed watch stays quiet.
    EXPECT_FALSE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CHANGE_SN_PHONEOPERATORNAME, 300));
}

} // namespace
