// Corvel2's power road on a phone with the lock screen's stand-in: the display goes off,
// the lock screen comes up in front, and what the lock changes in other components'
// values comes and goes with it.
#include "protocol/protocol.h"
#include "registry/state.h"
#include "service_phone.h"
#include "settings_schema.h"
#include "screen/snapshot.h"
#include "window/window.h"

#include <csignal>
#include <optional>
#include <sstream>

namespace {

const char* SERVICE = "Corvel2.exe";
const char* LOCK = "veyra.exe";
constexpr UINT STANDIN_USER_UNLOCK = PROTOCOL_BASE + 0x200;

// In screen coordinates: a bar moved off the top has bottom at 0 or less, one in its place reads
// top 0 and bottom 52.
RECT TaskBarRect() {
    RECT r{};
    GetWindowRect(FindWindowW(u"HHTaskBar", nullptr), &r);
    return r;
}

TEST(ServicePower, DisplayOffLocksAndUnlockPutsTheSystemBack) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"LockNotification", 1);
    PresetSetting(u"BlankStart", 1);
    for (LPCWSTR k : kOptionKeys)
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, u"Options", 0x0D)));
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", 0)));
    StartServiceWithLockScreen(s.phone);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_NE(lock, 0u);
    // The baseline: without it, the later wait for the lock screen in front would not show that
    // the display going off brought it there.
    EXPECT_NE(GetForegroundWindow(), lock);
    // Unlocked, the service holds the phone in unattended mode.
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(s.phone, {"power"}))
            if (line.find("unattended holders Corvel2.exe:1") == 0) return true;
        return false;
    }));

    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "off"}), 0);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock && IsWindowVisible(lock); }));
    // The stand-in's first frame: one colour over the screen.
    ScreenPicture shot;
    // An empty picture gives -1, which no expected colour equals, instead of an index into
    // nothing. A 480 by 800 picture would read pixel 400 * 480 + 240 = 192240.
    auto centre = [](const ScreenPicture& p) {
        return p.pixels.empty() ? -1 : (int)p.pixels[(p.height / 2) * p.width + p.width / 2];
    };
    EXPECT_TRUE(WaitFor([&] { return ScreenUserSnapshot(&shot) && centre(shot) == 0xF81F; }))
        << centre(shot);
    ASSERT_TRUE(WaitForPost(s.phone, LOCK, "Corvel2", WM_Locked));
    // The service's answer is the last step of its lock.
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
    // Read once, without polling, because the answer waited for above comes after these changes.
    // 0x0D becomes 0x05, so only bit 0x08 is cleared, and the backup keeps the whole 0x0D.
    EXPECT_TRUE(AllOptionsAre(0x05));
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, u"LastReminderOption"), 0x0Du);
    EXPECT_EQ(Dword(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock"), 1u);
    RECT bar = TaskBarRect();
    EXPECT_LE(bar.bottom, 0) << bar.top << "," << bar.bottom;
    // The wait above found such a post, so back() has an element; it is the latest one.
    auto state = Posts(s.phone, SERVICE, "Veyra", WM_ServiceLockState);
    EXPECT_EQ(state.back().w, 1u);
    EXPECT_EQ(state.back().l, 1); // the display is off

    // Locked, a tap on the desktop brings the lock screen back at once.
    SetForegroundWindow(GetDesktopWindow());
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));

    PostMessageW(lock, STANDIN_USER_UNLOCK, 0, 0);
    ASSERT_TRUE(WaitForPost(s.phone, LOCK, "Corvel2", WM_Unlocked));
    // WM_Unlocked in the journal shows only that the message was posted; the service restores
    // afterwards, so these checks poll.
    EXPECT_TRUE(WaitFor([&] { return AllOptionsAre(0x0D); }));
    EXPECT_TRUE(
        WaitFor([&] { return Dword(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock") == DWORD(0); }));
    // nullopt means the value can no longer be read: the backup goes once it has been put back.
    EXPECT_EQ(Dword(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, u"LastReminderOption"), std::nullopt);
    EXPECT_TRUE(WaitFor([&] {
        RECT r = TaskBarRect();
        return r.top == 0 && r.bottom == 52 && r.right == 480;
    }));
}

TEST(ServicePower, TheDisplayIdlingOffLocksWakeUpDelayLater) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"BlankStart", 1);
    StartServiceWithLockScreen(s.phone);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_NE(lock, 0u);
    // Frozen before the timeout is set, so the 10000 ms of idling and the 500 ms delay pass only
    // through the advances below.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "timeouts", "battery", "0", "10000", "0"}), 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "activity"}), 0);
    // Counted before the advance; taken later, the number could already include the service's own
    // sleep and the wait for a higher one would never end.
    long sleepers = TestPhoneStatusCount("sleeps");
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "10000"}), 0);
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(s.phone, {"power"}))
            if (line.find(" screenoff 0x00100000 idle") != std::string::npos) return true;
        return false;
    }));
    // The service waits WakeUpDelayMS (500) on the phone's clock before it locks.
    ASSERT_TRUE(WaitFor([&] { return TestPhoneStatusCount("sleeps") > sleepers; }));
    // The service is now in its delay and the clock stands still, so the lock cannot come before
    // the next advance: display off at 10000, lock at 10500.
    EXPECT_NE(GetForegroundWindow(), lock);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "500"}), 0);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock && IsWindowVisible(lock); }));
    EXPECT_TRUE(WaitForPost(s.phone, LOCK, "Corvel2", WM_Locked));
}

// The host pid of the running service, 0 when none runs.
int ServiceHostPid(TestPhone& phone) {
    // The second column is the host's pid, the one kill() needs, not the phone's. The module is
    // the rest of the line, leading space included, hence find rather than a comparison. An entry
    // in another state than running is passed over.
    for (const std::string& line : CtlLines(phone, {"processes"})) {
        std::istringstream f(line);
        std::string pid, host, state, module;
        f >> pid >> host >> state;
        std::getline(f, module);
        if (module.find("Corvel2.exe") != std::string::npos && state == "running")
            return std::stoi(host);
    }
    return 0;
}

bool HoldersAre(TestPhone& phone, const std::string& holders) {
    // The whole line must match, so another holder or another count fails; "-" stands for no
    // holder.
    for (const std::string& line : CtlLines(phone, {"power"}))
        if (line == "unattended holders " + holders) return true;
    return false;
}

TEST(ServicePower, KilledWhileLockedTheNextStartPutsTheSystemBack) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"LockNotification", 1);
    PresetSetting(u"BlankStart", 1);
    for (LPCWSTR k : kOptionKeys)
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, u"Options", 0x0D)));
    // Starting from 2 rather than 0 shows that the lock adds bit 0 and keeps the rest: 2 becomes
    // 3, and the restart must bring back 2, not 0.
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", 2)));
    const WCHAR* long_press = u"Software\\HTC\\LongPressEndKey";
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, long_press, u"AutoExecute", 1)));
    StartServiceWithLockScreen(s.phone);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"power", "display", "off"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
    // Both changes must be in place before the kill, or the restored values at the end would prove
    // nothing.
    ASSERT_EQ(Dword(HKEY_CURRENT_USER, long_press, u"AutoExecute"), 255u);
    ASSERT_EQ(Dword(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock"), 3u);

    int host = ServiceHostPid(s.phone);
    // kill() with pid 0 would signal the test's own process group, so a service that was not found
    // has to stop the test here.
    ASSERT_GT(host, 0);
    // SIGKILL cannot be caught, so the service gets no chance to restore anything on its way out.
    ASSERT_EQ(kill(host, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return ServiceHostPid(s.phone) == 0; }));
    // What the service changed stays changed until it starts again.
    EXPECT_TRUE(AllOptionsAre(0x05));
    EXPECT_LE(TaskBarRect().bottom, 0);
    EXPECT_TRUE(WaitFor([&] { return HoldersAre(s.phone, "-"); }));

    ASSERT_EQ(StartService(s.phone), 0);
    EXPECT_TRUE(WaitFor([&] {
        RECT r = TaskBarRect();
        return r.top == 0 && r.bottom == 52;
    }));
    EXPECT_TRUE(WaitFor([&] { return AllOptionsAre(0x0D); }));
    EXPECT_TRUE(WaitFor([&] {
        return Dword(HKEY_CURRENT_USER, long_press, u"AutoExecute") == DWORD(1) &&
               Dword(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock") == DWORD(2);
    }));
    for (LPCWSTR name : {u"LastReminderOption", u"LastMissedCallOption", u"LastHTCLongPressEnd",
                         u"LastSystemLock"})
        EXPECT_EQ(Dword(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, name), std::nullopt);

    // Killed while unlocked, its hold on unattended mode ends with it.
    ASSERT_TRUE(WaitFor([&] { return HoldersAre(s.phone, "Corvel2.exe:1"); }));
    // The restarted service is a new process, so its host pid is looked up again.
    host = ServiceHostPid(s.phone);
    ASSERT_GT(host, 0);
    ASSERT_EQ(kill(host, SIGKILL), 0);
    EXPECT_TRUE(WaitFor([&] { return HoldersAre(s.phone, "-"); }));
}

} // namespace
