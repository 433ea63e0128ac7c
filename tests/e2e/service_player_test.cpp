// Corvel2 with the music player: what it tells the lock screen, the power button while
// music plays, and the sleep timer that ends the music.
#include "protocol/protocol.h"
#include "registry/state.h"
#include "service_phone.h"
#include "settings_schema.h"
#include "time/time.h"
#include "window/window.h"

#include <array>
#include <cstdlib>
#include <sstream>

namespace {

const char* SERVICE = "Corvel2.exe";

bool LogHas(TestPhone& p, const std::string& text) {
    for (const std::string& l : ServiceLog(p))
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The service and the lock screen's stand-in running with BlankStart and DebugOn, and the
// player playing a song.
void StartWithMusicPlaying(ServicePhone& s) {
    PresetSetting(u"BlankStart", 1);
    PresetSetting(u"DebugOn", 1);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "install"}), 0);
    StartServiceWithLockScreen(s.phone);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "start"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "load", "Night Song"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "play"}), 0);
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

// Stores SleepTimer `ahead_ms` after the phone's local time, tells the service and waits
// for its one notification in the queue.
void ArmSleepTimer(TestPhone& p, int64_t ahead_ms) {
    int64_t at = LocalNow() + ahead_ms * 10000;
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"SleepTimer", 0, REG_BINARY, (const BYTE*)&at, 8),
              ERROR_SUCCESS);
    RegCloseKey(key);
    HWND service = FindWindowW(u"Corvel2", u"Corvel2");
    ASSERT_TRUE(service);
    PostMessageW(service, WM_ADD_SLEEPTIMER, 0, 0);
    ASSERT_TRUE(WaitFor([&] {
        size_t n = 0;
        for (const std::string& line : CtlLines(p, {"notify", "list"}))
            if (line.find("Corvel2Notify") != std::string::npos) n++;
        return n == 1;
    }));
}

// Locked with the music playing and the display off, at the sleep time the service holds
// the phone up, pauses and closes the player, lets go after timer 1047, and the phone
// suspends when its suspend time comes.
TEST(ServicePlayer, AtTheSleepTimeTheMusicEndsAndThePhoneSuspends) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "timeouts", "battery", "0", "0", "180000"}), 0);
    ASSERT_NO_FATAL_FAILURE(StartWithMusicPlaying(s));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "off"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
    // Locked, the service lets unattended mode go.
    ASSERT_TRUE(WaitFor([&] { return PowerHistoryHas(s.phone, "holders -"); }));

    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
    ArmSleepTimer(s.phone, 60000);
    const long start = TestPhoneStatusCount("tick");
    ASSERT_EQ(Settle(s.phone, 60000), 0);
    const long on = PowerLineTick(s.phone, "policy Corvel2.exe on ok", start);
    EXPECT_EQ(on, start + 60000);
    EXPECT_TRUE(Running(s.phone, "pavo.exe"));

    // Paused first, closed 200 ms later; timer 1047 2000 ms after that finds the lock
    // screen in front already, so the service only lets unattended mode go.
    ASSERT_EQ(Settle(s.phone, 3000), 0);
    EXPECT_FALSE(Running(s.phone, "pavo.exe"));
    unsigned long long paused = 0, closed = 0;
    for (const auto& m : PlayerMessages(s.phone)) {
        if (m[1] == WM_COMMAND && m[2] == 301 && !paused) paused = m[0];
        if (m[1] == WM_CLOSE && !closed) closed = m[0];
    }
    EXPECT_GE(paused, (unsigned long long)on);
    EXPECT_EQ(closed, paused + 200);
    EXPECT_TRUE(LogHas(s.phone, "Timer Notification"));
    EXPECT_EQ(PowerLineTick(s.phone, "policy Corvel2.exe off ok", on), (long)closed + 2000);
    EXPECT_TRUE(PowerHistoryHas(s.phone, "holders -"));
    EXPECT_TRUE(PowerHistoryHas(s.phone, "state screenoff 0x00100000"));

    // Nothing keeps the phone up any more: it suspends at its idle time, not before.
    long suspend_at = -1;
    for (const std::string& line : CtlLines(s.phone, {"power"}))
        if (line.rfind("next suspend ", 0) == 0) suspend_at = std::stol(line.substr(13));
    const long now = TestPhoneStatusCount("tick");
    ASSERT_GT(suspend_at, now);
    ASSERT_EQ(Settle(s.phone, suspend_at - now - 1), 0);
    EXPECT_FALSE(PowerHistoryHas(s.phone, " suspend 0x00200000"));
    ASSERT_EQ(Settle(s.phone, 1), 0);
    EXPECT_TRUE(WaitFor([&] {
        return PowerHistoryHas(s.phone, std::to_string(suspend_at) + " suspend 0x00200000 idle");
    }));
}

// Unlocked with the display on, the sleep time shows the lock screen and has it power the
// phone off.
TEST(ServicePlayer, AtTheSleepTimeAnUnlockedPhoneIsLockedAndPoweredOff) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"DebugOn", 1);
    StartServiceWithLockScreen(s.phone);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_NE(lock, 0u);
    ASSERT_FALSE(IsWindowVisible(lock));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
    ArmSleepTimer(s.phone, 60000);
    // At the time: the player's pause and close (200 ms), timer 1047 (2000 ms), the lock
    // screen shown and 800 ms later told to power the phone off.
    ASSERT_EQ(Settle(s.phone, 60000), 0);
    ASSERT_EQ(Settle(s.phone, 4000), 0);
    EXPECT_EQ(Posts(s.phone, SERVICE, "Veyra", WM_PowerOffDevice).size(), 1u);
    EXPECT_TRUE(IsWindowVisible(lock));
    EXPECT_EQ(GetForegroundWindow(), lock);
    EXPECT_TRUE(LogHas(s.phone, "Timer Notification"));
}

// Deleted before its time, the sleep timer leaves the music alone.
TEST(ServicePlayer, TheSleepTimerDeletedBeforeItsTimeLeavesTheMusic) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    ASSERT_NO_FATAL_FAILURE(StartWithMusicPlaying(s));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "off"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
    ArmSleepTimer(s.phone, 60000);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegDeleteValueW(key, u"SleepTimer");
    RegCloseKey(key);
    ASSERT_EQ(Settle(s.phone, 60000), 0);
    EXPECT_TRUE(LogHas(s.phone, "Timer Notification: cancelled"));
    EXPECT_TRUE(Running(s.phone, "pavo.exe"));
    EXPECT_TRUE(PowerHistoryHas(s.phone, "holders -"));
    for (const auto& m : PlayerMessages(s.phone))
        EXPECT_NE(m[1], (unsigned long long)WM_CLOSE);
    DWORD status = 9;
    EXPECT_TRUE(SUCCEEDED(
        RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Kestrin\\Pavo", u"Status", &status)));
    EXPECT_EQ(status, 0u) << "still playing";
}

// Suspended with the player paused: the notification wakes the phone, the player is
// closed without a play/pause, and the phone suspends again once the service lets go.
TEST(ServicePlayer, TheSleepTimerWakesASuspendedPhone) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    ASSERT_NO_FATAL_FAILURE(StartWithMusicPlaying(s));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "pause"}), 0);
    // Twelve seconds: time to lock and suspend first.
    ArmSleepTimer(s.phone, 12000);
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
    ASSERT_EQ(Settle(s.phone, 8000), 0);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock && IsWindowVisible(lock); }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "run"}), 0);

    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", "headset", "0"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !Running(s.phone, "pavo.exe"); }));
}

} // namespace
