// Corvel2 with the music player: what it tells the lock screen, the power button while
// music plays, and the sleep timer that ends the music.
#include "protocol/protocol.h"
#include "registry/state.h"
#include "service_phone.h"
#include "settings_schema.h"
#include "time/time.h"
#include "window/window.h"

#include <array>
#include <sstream>

namespace {

const char* SERVICE = "Corvel2.exe";

bool PowerHistoryHas(TestPhone& p, const std::string& text) {
    for (const std::string& line : CtlLines(p, {"power"}))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool LogHas(TestPhone& p, const std::string& text) {
    for (const std::string& l : ServiceLog(p))
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Music keeps the phone running: the power button only turns the display off, and the
// lock comes from the display-off rule.
TEST(ServicePlayer, PlayingThePowerButtonTurnsTheDisplayOffAndLocksLater) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"BlankStart", 1);
    PresetSetting(u"DebugOn", 1);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "install"}), 0);
    StartServiceWithLockScreen(s.phone);
    ASSERT_TRUE(WaitFor([&] { return PowerHistoryHas(s.phone, "holders Corvel2.exe:1"); }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "start"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "load", "Night Song", "--artist", "Band"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "play"}), 0);
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CHANGE_MUSICTITLE));
    EXPECT_TRUE(WaitFor([&] {
        for (const JournalPost& j : Posts(s.phone, SERVICE, "Veyra", WM_CHANGE_MUSICSTATUS))
            if (j.w == 0) return true;
        return false;
    }));

    ASSERT_EQ(TestPhoneCtl(s.phone, {"key", "power"}), 0);
    EXPECT_TRUE(PowerHistoryHas(s.phone, " unattended 0x00400000 button"));
    EXPECT_TRUE(WaitFor(
        [&] { return PowerHistoryHas(s.phone, " screenoff 0x00100000 request:Corvel2.exe"); }));
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
    EXPECT_FALSE(PowerHistoryHas(s.phone, " suspend 0x00200000"));
    EXPECT_FALSE(LogHas(s.phone, "BGAutoStart"));
}

int64_t LocalNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

// (tick, message, wParam) of what reached the player's window.
std::vector<std::array<unsigned long long, 3>> PlayerMessages(TestPhone& p) {
    std::vector<std::array<unsigned long long, 3>> out;
    for (const std::string& line : CtlLines(p, {"app", "messages", "pavo.exe"})) {
        std::istringstream f(line);
        std::string tick, msg, w, l;
        if (f >> tick >> msg >> w >> l)
            out.push_back(
                {std::stoull(tick), std::stoull(msg, nullptr, 16), std::stoull(w, nullptr, 16)});
    }
    return out;
}

// The sleep timer pauses the playing music and closes the player at its time; deleted
// before, it leaves the music alone.
TEST(ServicePlayer, TheSleepTimerEndsTheMusicUnlessDeleted) {
    for (bool deleted : {false, true}) {
        ServicePhone s;
        ASSERT_TRUE(s.ok);
        PresetSetting(u"BlankStart", 1);
        PresetSetting(u"DebugOn", 1);
        ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "install"}), 0);
        StartServiceWithLockScreen(s.phone);
        ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "start"}), 0);
        ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "load", "Night Song"}), 0);
        ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "play"}), 0);

        // Eight seconds ahead: armed (more than five), and soon enough for a test.
        int64_t at = LocalNow() + 80000000LL;
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"SleepTimer", 0, REG_BINARY, (const BYTE*)&at, 8),
                  ERROR_SUCCESS);
        HWND service = FindWindowW(u"Corvel2", u"Corvel2");
        ASSERT_TRUE(service);
        PostMessageW(service, WM_ADD_SLEEPTIMER, 0, 0);
        EXPECT_TRUE(WaitFor([&] {
            size_t n = 0;
            for (const std::string& line : CtlLines(s.phone, {"notify", "list"}))
                if (line.find("Corvel2Notify") != std::string::npos) n++;
            return n == 1;
        }));
        ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "off"}), 0);
        ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
        if (deleted) {
            RegDeleteValueW(key, u"SleepTimer");
            RegCloseKey(key);
            EXPECT_TRUE(WaitFor([&] { return LogHas(s.phone, "Timer Notification: cancelled"); }));
            EXPECT_TRUE(Running(s.phone, "pavo.exe"));
            for (const auto& m : PlayerMessages(s.phone))
                EXPECT_NE(m[1], (unsigned long long)WM_CLOSE);
            continue;
        }
        RegCloseKey(key);
        EXPECT_TRUE(WaitFor([&] { return !Running(s.phone, "pavo.exe"); }));
        // Paused first, closed 200 ms later.
        unsigned long long paused = 0, closed = 0;
        for (const auto& m : PlayerMessages(s.phone)) {
            if (m[1] == WM_COMMAND && m[2] == 301 && !paused) paused = m[0];
            if (m[1] == WM_CLOSE && !closed) closed = m[0];
        }
        EXPECT_GT(paused, 0u);
        EXPECT_GE(closed, paused + 200);
        EXPECT_TRUE(LogHas(s.phone, "Timer Notification"));
    }
}

// Suspended with the player paused: the notification wakes the phone, the player is
// closed without a play/pause, and the phone suspends again once the service lets go.
TEST(ServicePlayer, TheSleepTimerWakesASuspendedPhone) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"BlankStart", 1);
    PresetSetting(u"DebugOn", 1);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "install"}), 0);
    StartServiceWithLockScreen(s.phone);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "start"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "load", "Night Song"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "play"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "pause"}), 0);
    // Twelve seconds: time to lock and suspend first.
    int64_t at = LocalNow() + 120000000LL;
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"SleepTimer", 0, REG_BINARY, (const BYTE*)&at, 8),
              ERROR_SUCCESS);
    RegCloseKey(key);
    PostMessageW(FindWindowW(u"Corvel2", u"Corvel2"), WM_ADD_SLEEPTIMER, 0, 0);
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(s.phone, {"notify", "list"}))
            if (line.find("Corvel2Notify") != std::string::npos) return true;
        return false;
    }));
    // Locked, the service lets unattended mode go.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "off"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
    ASSERT_TRUE(WaitFor([&] { return PowerHistoryHas(s.phone, "holders -"); }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "suspend"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !Running(s.phone, "pavo.exe"); }));
    EXPECT_TRUE(PowerHistoryHas(s.phone, " unattended 0x00400000 notification"));
    bool closed = false;
    for (const auto& m : PlayerMessages(s.phone)) {
        EXPECT_FALSE(m[1] == WM_COMMAND && m[2] == 301);
        if (m[1] == WM_CLOSE) closed = true;
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(WaitFor([&] { return PowerHistoryHas(s.phone, " suspend 0x00200000 release"); }));
}

// A headset plugged in while locked starts the player in front of the lock screen,
// which comes back once timer 1040 finds the player in front; pulled out, it closes it.
TEST(ServicePlayer, TheHeadsetStartsAndClosesThePlayer) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"BlankStart", 1);
    PresetSetting(u"HPstartPavo", 1);
    PresetSetting(u"HPclosePavo", 1);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "install"}), 0);
    StartServiceWithLockScreen(s.phone);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "off"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));

    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", "headset", "1"}), 0);
    ASSERT_TRUE(WaitFor([&] {
        HWND pavo = FindWindowW(u"Pavo", u"Pavo");
        return pavo && GetForegroundWindow() == pavo;
    }));
    EXPECT_FALSE(IsWindowVisible(lock));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "8000"}), 0);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock && IsWindowVisible(lock); }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "run"}), 0);

    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", "headset", "0"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !Running(s.phone, "pavo.exe"); }));
}

} // namespace
