// The road of one lock and unlock on a stepped clock, with the lock screen's stand-in and
// with the real veyra: the display idles off, WakeUpDelayMS later the service shows the
// lock screen in front, holds it there against the desktop, and the unlock puts back
// everything the lock changed.
#include "lockscreen_phone.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "settings_schema.h"
#include "standin_messages.h"
#include "test_screen.h"
#include "window/window.h"

#include <functional>
#include <optional>
#include <sstream>

namespace {

const char* SERVICE = "Corvel2.exe";
const char* LOCK = "veyra.exe";
// What the screen held before: neither the stand-in's colour nor veyra's centre.
constexpr uint16_t kFill = 0x0821;
constexpr uint16_t kStandInColour = 0xF81F;
constexpr long kWakeUpDelayMs = 500; // the setting's default

const WCHAR* const kOptionBackups[] = {u"LastReminderOption", u"LastSMSReminderOption",
                                       u"LastMMSReminderOption", u"LastEmailReminderOption",
                                       u"LastMissedCallOption"};

bool BackupsAre(std::optional<DWORD> v) {
    for (LPCWSTR name : kOptionBackups)
        if (Dword(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, name) != v) return false;
    return true;
}

size_t DesktopActivations(TestPhone& p) {
    size_t n = 0;
    for (const std::string& line : CtlLines(p, {"app", "messages", "desktop"})) {
        std::istringstream f(line);
        std::string tick, msg;
        if (f >> tick >> msg && std::stoul(msg, nullptr, 16) == WM_ACTIVATE) n++;
    }
    return n;
}

uint16_t Centre() {
    ScreenPicture p;
    if (!ScreenUserSnapshot(&p) || p.pixels.empty()) return kFill;
    return p.pixels[(p.height / 2) * p.width + p.width / 2];
}

// Steps the frozen clock a frame (50 ms) at a time, settled, until cond holds (checked
// first).
bool StepUntil(TestPhone& p, const std::function<bool()>& cond) {
    for (int i = 0; i < 200; i++) {
        if (cond()) return true;
        if (Settle(p, 50) != 0) return false;
    }
    return cond();
}

class ServiceRoad : public ::testing::TestWithParam<bool> {};

TEST_P(ServiceRoad, TheDisplayIdlesOffTheLockComesInFrontAndTheUnlockPutsAllBack) {
    const bool real = GetParam();
    ScopedTestPhone scoped("default", true);
    TestPhone& p = scoped.phone;
    ASSERT_TRUE(scoped.ok);
    if (!real) {
        ASSERT_TRUE(InstallStandIn(p));
    }
    PresetSetting(u"LockNotification", 1);
    PresetSetting(u"BlankStart", 1);
    PresetSetting(u"DebugOn", 1);
    for (LPCWSTR k : kOptionKeys)
        ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, u"Options", 0x0D)));
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", 0)));
    StartServiceWithLockScreen(p);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_NE(lock, 0u);
    // Its start is done once it holds unattended mode and watches the bubble.
    ASSERT_TRUE(WaitFor([&] { return PowerHas(p, "unattended holders Corvel2.exe:1"); }));
    ASSERT_TRUE(WaitFor([&] { return Column(p, "WinCENotify", 8) == SERVICE; }));
    ASSERT_NE(GetForegroundWindow(), lock);

    ASSERT_EQ(TestPhoneCtl(p, {"clock", "freeze"}), 0);
    ASSERT_TRUE(FillScreenMemory(kFill));
    ASSERT_EQ(TestPhoneCtl(p, {"power", "timeouts", "battery", "0", "10000", "0"}), 0);
    ASSERT_EQ(TestPhoneCtl(p, {"power", "activity"}), 0);
    const long a = TestPhoneStatusCount("tick");
    ASSERT_GE(a, 0);
    ASSERT_EQ(Settle(p, 10000), 0);
    EXPECT_TRUE(PowerHas(p, std::to_string(a + 10000) + " screenoff 0x00100000 idle"));
    // The power thread took the broadcast and waits WakeUpDelayMS on the phone's clock.
    EXPECT_TRUE(HasLine(ServiceLog(p), "Power State: 0x100000 screenoff LCDOff=0"));
    ASSERT_EQ(Settle(p, kWakeUpDelayMs - 1), 0);
    EXPECT_NE(GetForegroundWindow(), lock);
    EXPECT_EQ(Centre(), kFill);

    // At A + 10500 the service shows and activates it; its first frame follows with no
    // further step of the clock.
    ASSERT_EQ(Settle(p, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock && IsWindowVisible(lock); }));
    EXPECT_TRUE(WaitFor([&] { return Centre() != kFill; }));
    if (!real) {
        EXPECT_EQ(Centre(), kStandInColour);
    }
    EXPECT_EQ(TestPhoneStatusCount("tick"), a + 10000 + kWakeUpDelayMs);

    // veyra's start-up transition runs on the phone's clock; the stand-in's reports at once.
    ASSERT_TRUE(StepUntil(p, [&] { return !Posts(p, LOCK, "Corvel2", WM_Locked).empty(); }));
    ASSERT_TRUE(WaitForPost(p, SERVICE, "Veyra", WM_ServiceLockState));
    auto state = Posts(p, SERVICE, "Veyra", WM_ServiceLockState);
    EXPECT_EQ(state.back().w, 1u);
    EXPECT_EQ(state.back().l, 1); // the display is off
    WindowFlags veyra = FlagsOf(p, "Veyra");
    EXPECT_TRUE(veyra.visible && veyra.foreground);
    EXPECT_TRUE(WaitFor([&] { return Column(p, "DesktopExplorerWindow", 8) == SERVICE; }));
    EXPECT_EQ(Column(p, "WinCENotify", 8), SERVICE);
    EXPECT_EQ(Column(p, "HHTaskBar", 7), "0,-52,0,-52");
    EXPECT_TRUE(AllOptionsAre(0x05));
    EXPECT_TRUE(BackupsAre(0x0D));
    EXPECT_EQ(Dword(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock"), 1u);

    // A tap on the desktop: the service's procedure takes the activation and puts the lock
    // screen back full screen, with the clock still where it was.
    size_t activations = DesktopActivations(p);
    size_t fullscreen = FullScreenLines(p);
    ASSERT_EQ(TestPhoneCtl(p, {"app", "front", "desktop"}), 0);
    EXPECT_TRUE(WaitFor([&] { return FullScreenLines(p) > fullscreen; }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
    EXPECT_EQ(DesktopActivations(p), activations);

    size_t states = Posts(p, SERVICE, "Veyra", WM_ServiceLockState).size();
    if (real) {
        ASSERT_EQ(StartService(p, {"-unlock"}), 0);
    } else {
        PostMessageW(lock, STANDIN_UNLOCK, 0, 0);
    }
    // veyra opens its curtains on the phone's clock before it reports the unlock.
    ASSERT_TRUE(StepUntil(p, [&] { return !Posts(p, LOCK, "Corvel2", WM_Unlocked).empty(); }));
    ASSERT_TRUE(
        WaitFor([&] { return Posts(p, SERVICE, "Veyra", WM_ServiceLockState).size() > states; }));
    EXPECT_EQ(Posts(p, SERVICE, "Veyra", WM_ServiceLockState).back().w, 0u);
    EXPECT_TRUE(WaitFor([&] { return Column(p, "HHTaskBar", 7) == "0,0,480,52"; }));
    EXPECT_TRUE(WaitFor([&] { return Column(p, "DesktopExplorerWindow", 8) == "-"; }));
    EXPECT_TRUE(WaitFor([&] { return AllOptionsAre(0x0D); }));
    EXPECT_TRUE(BackupsAre(std::nullopt));
    EXPECT_TRUE(
        WaitFor([&] { return Dword(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock") == DWORD(0); }));
    EXPECT_TRUE(WaitFor([&] { return PowerHas(p, "unattended holders Corvel2.exe:1"); }));
}

INSTANTIATE_TEST_SUITE_P(LockScreens, ServiceRoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Veyra") : std::string("StandIn");
                         });

} // namespace
