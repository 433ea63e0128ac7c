// Corvel2 keeping the lock screen in front of the shell's and other programs' windows:
// the desktop and the home screen it subclasses, exception programs that keep the lock
// away, and the 6.5 start menu's Lock.
#include "protocol/protocol.h"
#include "registry/state.h"
#include "service_phone.h"
#include "settings_schema.h"
#include "window/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <optional>
#include <sstream>

namespace {

const char* SERVICE = "Corvel2.exe";
const char* LOCK = "veyra.exe";
constexpr UINT STANDIN_USER_UNLOCK = PROTOCOL_BASE + 0x200;

// The messages of `app messages NAME`, as message numbers with their wParam.
std::vector<std::pair<unsigned, unsigned long>> Received(TestPhone& p, const std::string& name) {
    std::vector<std::pair<unsigned, unsigned long>> out;
    for (const std::string& line : CtlLines(p, {"app", "messages", name})) {
        std::istringstream f(line);
        std::string tick, msg, w, l;
        if (f >> tick >> msg >> w >> l)
            out.push_back({std::stoul(msg, nullptr, 16), std::stoul(w, nullptr, 16)});
    }
    return out;
}

size_t CountOf(const std::vector<std::pair<unsigned, unsigned long>>& seen, unsigned msg,
               size_t from = 0) {
    size_t n = 0;
    for (size_t i = from; i < seen.size(); i++)
        if (seen[i].first == msg) n++;
    return n;
}

void LockByDisplayOff(ServicePhone& s) {
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "off"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
}

TEST(ServiceFront, LockedTheDesktopIsSubclassedAndATapOnItGivesTheLockScreenBack) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"LockNotification", 1);
    PresetSetting(u"BlankStart", 1);
    StartServiceWithLockScreen(s.phone);
    // The bubble is watched from the start.
    EXPECT_TRUE(WaitFor([&] { return Column(s.phone, "WinCENotify", 8) == "Corvel2.exe"; }));
    EXPECT_EQ(Column(s.phone, "DesktopExplorerWindow", 8), "-");
    LockByDisplayOff(s);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
    EXPECT_TRUE(
        WaitFor([&] { return Column(s.phone, "DesktopExplorerWindow", 8) == "Corvel2.exe"; }));
    EXPECT_EQ(Column(s.phone, "HHTaskBar", 7), "0,-52,0,-52");
    EXPECT_EQ(Column(s.phone, "Veyra", 8), "-");

    size_t activations = CountOf(Received(s.phone, "desktop"), WM_ACTIVATE);
    size_t fullscreen = FullScreenLines(s.phone);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "front", "desktop"}), 0);
    EXPECT_TRUE(WaitFor([&] { return FullScreenLines(s.phone) > fullscreen; }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
    // The subclass took the activation: the desktop's own procedure never saw it.
    EXPECT_EQ(CountOf(Received(s.phone, "desktop"), WM_ACTIVATE), activations);

    PostMessageW(lock, STANDIN_USER_UNLOCK, 0, 0);
    ASSERT_TRUE(WaitForPost(s.phone, LOCK, "Corvel2", WM_Unlocked));
    EXPECT_TRUE(WaitFor([&] { return Column(s.phone, "DesktopExplorerWindow", 8) == "-"; }));
    EXPECT_TRUE(WaitFor([&] { return Column(s.phone, "HHTaskBar", 7) == "0,0,480,52"; }));
}

TEST(ServiceFront, TheHomeScreenIsSubclassedAndFollowedThroughARestart) {
    ServicePhone s("htc");
    ASSERT_TRUE(s.ok);
    PresetSetting(u"LockNotification", 1);
    PresetSetting(u"BlankStart", 1);
    PresetSetting(u"DebugOn", 1);
    StartServiceWithLockScreen(s.phone);
    const WCHAR* long_press = u"Software\\HTC\\LongPressEndKey";
    ASSERT_EQ(Dword(HKEY_CURRENT_USER, long_press, u"AutoExecute"), 1u);
    LockByDisplayOff(s);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
    EXPECT_TRUE(WaitFor([&] { return Column(s.phone, "Manila", 8) == "Corvel2.exe"; }));
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, long_press, u"AutoExecute"), 255u);
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, u"LastHTCLongPressEnd"), 1u);

    ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "front", "manila.exe"}), 0);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));

    // Restarted, the home screen comes back in front; the service finds the new window
    // 6000 ms after the old one closed and puts the lock screen before it again.
    HWND first = FindWindowW(u"Manila", u"Manila");
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "restart", "manila.exe"}), 0);
    ASSERT_TRUE(WaitFor([&] { return HasLine(ServiceLog(s.phone), "Manila closing"); }));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(first); }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "2000", "--settle"}), 0);
    ASSERT_TRUE(WaitFor([&] { return FindWindowW(u"Manila", u"Manila") != 0; }));
    HWND second = FindWindowW(u"Manila", u"Manila");
    EXPECT_NE(second, first);
    EXPECT_EQ(Column(s.phone, "Manila", 8), "-");
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "3999", "--settle"}), 0);
    EXPECT_EQ(Column(s.phone, "Manila", 8), "-");
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "1", "--settle"}), 0);
    EXPECT_TRUE(WaitFor([&] { return Column(s.phone, "Manila", 8) == "Corvel2.exe"; }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "run"}), 0);

    PostMessageW(lock, STANDIN_USER_UNLOCK, 0, 0);
    ASSERT_TRUE(WaitForPost(s.phone, LOCK, "Corvel2", WM_Unlocked));
    EXPECT_TRUE(
        WaitFor([&] { return Dword(HKEY_CURRENT_USER, long_press, u"AutoExecute") == 1u; }));
    EXPECT_TRUE(WaitFor([&] { return Column(s.phone, "Manila", 8) == "-"; }));
}

// An exception program keeps the lock away only while it is in front (ExceptionEXEisFG).
TEST(ServiceFront, AnExceptionProgramInFrontKeepsTheLockAway) {
    struct Case {
        const char* front; // started last
        bool locks;
    } cases[] = {{"iexplore.exe", false}, {"tmail.exe", true}};
    for (const Case& c : cases) {
        ServicePhone s;
        ASSERT_TRUE(s.ok);
        PresetSetting(u"BlankStart", 1);
        PresetSetting(u"ExceptionEXEisFG", 1);
        PresetSetting(u"DebugOn", 1);
        ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_CURRENT_USER, SETTINGS_EXCEPTIONS_KEY,
                                                u"ExceptionEXE01", u"iexplore.exe")));
        StartServiceWithLockScreen(s.phone);
        ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "start", "iexplore.exe"}), 0);
        if (std::string(c.front) != "iexplore.exe") {
            ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "start", c.front}), 0);
        }
        ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "off"}), 0);
        HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
        if (c.locks) {
            EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState)) << c.front;
            EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; })) << c.front;
        } else {
            EXPECT_TRUE(WaitFor([&] {
                return HasLine(ServiceLog(s.phone), "iexplore.exe is running FG");
            })) << c.front;
            EXPECT_TRUE(Posts(s.phone, SERVICE, "Veyra", WM_ServiceLockState).empty());
            EXPECT_NE(GetForegroundWindow(), lock);
        }
    }
}

// On 6.5 the start menu's Lock shows the lock screen while the menu says what it said
// at the start; once its text changed the command goes on to the start menu.
TEST(ServiceFront, TheSixFiveStartMenusLockShowsTheLockScreen) {
    for (bool renamed : {false, true}) {
        ServicePhone s("wm65");
        ASSERT_TRUE(s.ok);
        PresetSetting(u"Replace65Lock", 1);
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Keybd",
                                               u"DeviceLockWhenSuspend", 0)));
        StartServiceWithLockScreen(s.phone);
        ASSERT_TRUE(WaitFor([&] { return Column(s.phone, "menu_worker", 8) == "Corvel2.exe"; }))
            << renamed;
        if (renamed) {
            ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "start-menu", "text", "Démarrer"}), 0);
        }
        HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
        ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "start-menu", "lock"}), 0);
        if (!renamed) {
            EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
            EXPECT_EQ(CountOf(Received(s.phone, "start-menu"), WM_COMMAND), 0u);
        } else {
            EXPECT_TRUE(
                WaitFor([&] { return CountOf(Received(s.phone, "start-menu"), WM_COMMAND) == 1; }));
            EXPECT_FALSE(IsWindowVisible(lock));
        }
    }
}

// The tick of each journal line of a post by the service to the lock screen with this
// message and wParam.
std::vector<long> PostTicks(TestPhone& p, unsigned msg, unsigned long long w) {
    char want[64];
    snprintf(want, sizeof want, " Veyra 0x%x 0x%llx ", msg, w);
    std::vector<long> out;
    for (const std::string& line : TestPhoneJournal(p))
        if (line.find(" post ") != std::string::npos && line.find(SERVICE) != std::string::npos &&
            line.find(want) != std::string::npos)
            out.push_back(strtol(line.c_str(), nullptr, 10));
    return out;
}

// The power button of an unlocked phone: unattended while the lock screen comes up,
// then suspended once the service lets go; the button again wakes it to the lock screen,
// which gets the focus WakeUpDelayMS after the display came on.
TEST(ServiceFront, ThePowerButtonLocksInTheBackgroundAndSuspends) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"LockNotification", 1);
    PresetSetting(u"DebugOn", 1);
    StartServiceWithLockScreen(s.phone);
    ASSERT_TRUE(WaitFor([&] { return PowerHistoryHas(s.phone, "holders Corvel2.exe:1"); }));
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"key", "power"}), 0);
    EXPECT_TRUE(PowerHistoryHas(s.phone, " unattended 0x00400000 button"));
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_StopAllTimer));
    EXPECT_TRUE(IsWindowVisible(lock));
    EXPECT_TRUE(WaitFor([&] { return PowerHistoryHas(s.phone, " policy Corvel2.exe off ok"); }));
    EXPECT_TRUE(WaitFor([&] { return PowerHistoryHas(s.phone, " suspend 0x00200000 release"); }));
    long off = PowerLineTick(s.phone, " policy Corvel2.exe off ok");
    // On the running clock: no earlier than 1000 ms after the service let go.
    EXPECT_GE(PowerLineTick(s.phone, " suspend 0x00200000 release"), off + 999);

    // A wake within WakeUpDelayMS + 3000 of the last unlock (tick 0 at the start) counts
    // as just unlocked.
    long after = std::max(TestPhoneStatusCount("tick") + 100, 3600L);
    ASSERT_TRUE(WaitFor([&] { return TestPhoneStatusCount("tick") > after; }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
    size_t activates = PostTicks(s.phone, WM_ACTIVATE, 1).size();
    ASSERT_EQ(TestPhoneCtl(s.phone, {"key", "power"}), 0);
    EXPECT_TRUE(PowerHistoryHas(s.phone, " resuming 0x00000000 button"));
    const long on = PowerLineTick(s.phone, " on 0x00010000 button");
    ASSERT_GT(on, 0);
    // The lock screen in front is activated at once; timer 1034 runs WakeUpDelayMS later.
    EXPECT_TRUE(WaitFor([&] { return PostTicks(s.phone, WM_ACTIVATE, 1).size() > activates; }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "499", "--settle"}), 0);
    EXPECT_TRUE(PostTicks(s.phone, WM_SETFOCUS, 2).empty());
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "1", "--settle"}), 0);
    ASSERT_TRUE(WaitFor([&] { return !PostTicks(s.phone, WM_SETFOCUS, 2).empty(); }));
    EXPECT_EQ(PostTicks(s.phone, WM_SETFOCUS, 2)[0], on + 500);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "run"}), 0);
}

// A system notification while locked: with the suite's own notices off the bubble shows
// and the next wake leaves the focus alone; with them on the bubble is held back.
TEST(ServiceFront, TheBubbleWhileLockedFollowsLockNotification) {
    for (BYTE lock_notification : {0, 1}) {
        ServicePhone s;
        ASSERT_TRUE(s.ok);
        PresetSetting(u"LockNotification", lock_notification);
        PresetSetting(u"BlankStart", 1);
        PresetSetting(u"DebugOn", 1);
        StartServiceWithLockScreen(s.phone);
        LockByDisplayOff(s);
        HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
        ASSERT_EQ(TestPhoneCtl(s.phone, {"notify", "popup", "sms"}), 0);
        std::vector<std::string> popups = CtlLines(s.phone, {"notify", "popups"});
        ASSERT_EQ(popups.size(), 1u);
        if (lock_notification) {
            EXPECT_NE(popups[0].find(" sms suppressed"), std::string::npos) << popups[0];
            continue;
        }
        EXPECT_NE(popups[0].find(" sms shown"), std::string::npos) << popups[0];
        EXPECT_TRUE(WaitFor([&] { return CountOf(Received(s.phone, "bubble"), WM_NOTIFY) == 1; }));
        auto wakes = [&] {
            size_t n = 0;
            for (const std::string& l : ServiceLog(s.phone))
                if (l.rfind("NT: (", 0) == 0) n++;
            return n;
        };
        size_t before = wakes();
        // A wake within 2000 ms of the display going off is taken for a repeat, and one
        // within WakeUpDelayMS + 3000 of the last unlock (tick 0 at the start) is ignored.
        long after = std::max(TestPhoneStatusCount("tick") + 2100, 3600L);
        ASSERT_TRUE(WaitFor([&] { return TestPhoneStatusCount("tick") > after; }));
        ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "on"}), 0);
        ASSERT_TRUE(WaitFor([&] { return wakes() > before; }));
        for (const JournalPost& j : Posts(s.phone, SERVICE, "Veyra", WM_SETFOCUS))
            EXPECT_NE(j.w, 2u);
    }
}

// Killed while locked on the vendor's phone: its procedures leave every chain, what it
// changed stays until it starts again, and the next start puts it back.
TEST(ServiceFront, KilledWhileLockedOnTheVendorsPhone) {
    ServicePhone s("htc");
    ASSERT_TRUE(s.ok);
    PresetSetting(u"LockNotification", 1);
    PresetSetting(u"BlankStart", 1);
    StartServiceWithLockScreen(s.phone);
    LockByDisplayOff(s);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_TRUE(WaitFor([&] { return Column(s.phone, "Manila", 8) == "Corvel2.exe"; }));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
    int host = 0;
    for (const std::string& line : CtlLines(s.phone, {"processes"})) {
        std::istringstream f(line);
        std::string pid, h, state, module;
        f >> pid >> h >> state;
        std::getline(f, module);
        if (module.find("Corvel2.exe") != std::string::npos && state == "running")
            host = std::stoi(h);
    }
    ASSERT_GT(host, 0);
    ASSERT_EQ(kill(host, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return !Running(s.phone, "Corvel2.exe"); }));
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(s.phone, {"windows"}))
            if (line.find("Corvel2.exe") != std::string::npos) return false;
        return true;
    }));
    EXPECT_EQ(GetForegroundWindow(), lock);
    EXPECT_EQ(Column(s.phone, "HHTaskBar", 7), "0,-52,0,-52");

    ASSERT_EQ(StartService(s.phone), 0);
    EXPECT_TRUE(WaitFor([&] { return Column(s.phone, "HHTaskBar", 7) == "0,0,480,52"; }));
    EXPECT_TRUE(WaitFor([&] {
        return Dword(HKEY_CURRENT_USER, u"Software\\HTC\\LongPressEndKey", u"AutoExecute") == 1u;
    }));
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, u"LastHTCLongPressEnd"), std::nullopt);
}

} // namespace
