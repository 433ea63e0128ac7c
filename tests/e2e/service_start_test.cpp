// Corvel2 on a phone with the lock screen's stand-in: its start rules, the second start
// and its switches, the first run, the boot-time password lock and its log.
#include "protocol/protocol.h"
#include "service_phone.h"
#include "settings_schema.h"
#include "window/window.h"

#include <filesystem>
#include <thread>

namespace {

const char* SERVICE = "Corvel2.exe";
const char* LOCK = "veyra.exe";

TEST(ServiceStart, ShowWithoutServiceStartsTheLockScreenAndLocks) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(nullptr, 0);
    ASSERT_EQ(StartService(s.phone, {"-show"}), 0);
    // The stand-in comes up shown and reports; the service answers that it is locked.
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
    auto state = Posts(s.phone, SERVICE, "Veyra", WM_ServiceLockState);
    EXPECT_EQ(state[0].w, 1u);
    EXPECT_EQ(state[0].l, 0); // the display is on
    // The stand-in asks for the counts once its window is up, which may be after the
    // service has found that window.
    EXPECT_TRUE(WaitForPost(s.phone, LOCK, "Corvel2", WM_ResendCounts));
    auto service = WindowsOf(s.phone, "Corvel2");
    ASSERT_EQ(service.size(), 1u);
    // Hidden, enabled, not topmost, not in front; no program subclassed it.
    EXPECT_NE(service[0].find(" 0 1 0 0 "), std::string::npos) << service[0];
    EXPECT_NE(service[0].find(" - Corvel2 \"Corvel2\""), std::string::npos) << service[0];
}

TEST(ServiceStart, SecondStartClosesBothWithTheClosingBox) {
    for (const char* second : {"", "-show"}) {
        ServicePhone s;
        ASSERT_TRUE(s.ok);
        PresetSetting(nullptr, 0);
        StartServiceWithLockScreen(s.phone);
        // On the phone's clock the box stays two seconds, however slow the machine.
        ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
        std::vector<std::string> args;
        if (*second) args.push_back(second);
        ASSERT_EQ(StartService(s.phone, args), 0);
        ASSERT_TRUE(WaitFor([&] {
            for (const std::string& box : CtlLines(s.phone, {"msgbox"}))
                if (box.find("\"Corvel2 Message\" \"Corvel2 & Veyra are closing...\"") !=
                    std::string::npos)
                    return true;
            return false;
        })) << "second start '"
            << second << "'";
        auto to_lock = Posts(s.phone, SERVICE, "Veyra", WM_CLOSE);
        auto to_service = Posts(s.phone, SERVICE, "Corvel2", WM_CLOSE);
        ASSERT_EQ(to_lock.size(), 1u);
        EXPECT_EQ(to_lock[0].w, 0u);
        ASSERT_EQ(to_service.size(), 1u);
        EXPECT_EQ(to_service[0].w, 1u);
        // The box was put up after its timer was set: two seconds from now, the service
        // is gone.
        ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "1999"}), 0);
        EXPECT_FALSE(WaitFor([&] { return WindowsOf(s.phone, "Corvel2").empty(); }, 300));
        ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "1"}), 0);
        EXPECT_TRUE(WaitFor([&] { return WindowsOf(s.phone, "Corvel2").empty(); }));
        ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "run"}), 0); // its ending waits are timed
        EXPECT_TRUE(WaitFor([&] { return !Running(s.phone, SERVICE); }));
        // The stand-in was told to close too, and does so in its own time.
        EXPECT_TRUE(WaitFor([&] { return WindowsOf(s.phone, "Veyra").empty(); }));
    }
}

TEST(ServiceStart, QuietSecondStartClosesWithoutABox) {
    for (const char* quiet : {"-nomsg", "-noms"}) {
        ServicePhone s;
        ASSERT_TRUE(s.ok);
        PresetSetting(nullptr, 0);
        StartServiceWithLockScreen(s.phone);
        ASSERT_EQ(StartService(s.phone, {quiet}), 0);
        EXPECT_TRUE(WaitFor([&] { return WindowsOf(s.phone, "Corvel2").empty(); })) << quiet;
        auto to_service = Posts(s.phone, SERVICE, "Corvel2", WM_CLOSE);
        ASSERT_EQ(to_service.size(), 1u) << quiet;
        EXPECT_EQ(to_service[0].w, 0u);
        for (const std::string& line : TestPhoneJournal(s.phone))
            EXPECT_EQ(line.find("Corvel2 Message"), std::string::npos) << quiet << ": " << line;
    }
}

TEST(ServiceStart, PasswordSwitchReachesTheRunningLockScreen) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(nullptr, 0);
    StartServiceWithLockScreen(s.phone);
    ASSERT_EQ(StartService(s.phone, {"-PASSWORD"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_LOCK_PASSWORD));
    EXPECT_TRUE(
        WaitFor([&] { return HasLine(StandInRecord(s.phone), "WM_LOCK_PASSWORD 0x0 0x0"); }));
    EXPECT_EQ(WindowsOf(s.phone, "Corvel2").size(), 1u); // the running service stays
}

TEST(ServiceStart, TwoStartsAtOnceLeaveOneService) {
    // A second start with this switch only passes it on, so exactly one must stay.
    auto services = [](TestPhone& p) {
        int n = 0;
        for (const std::string& line : CtlLines(p, {"processes"}))
            if (line.find("running") != std::string::npos &&
                line.find(SERVICE) != std::string::npos)
                n++;
        return n;
    };
    for (int attempt = 0; attempt < 3; attempt++) {
        ServicePhone s;
        ASSERT_TRUE(s.ok);
        PresetSetting(nullptr, 0);
        std::thread other([&] { StartService(s.phone, {"-password"}); });
        StartService(s.phone, {"-password"});
        other.join();
        EXPECT_TRUE(WaitFor([&] {
            return services(s.phone) == 1 && WindowsOf(s.phone, "Corvel2").size() == 1;
        })) << "attempt "
            << attempt << ": " << services(s.phone) << " services";
    }
}

TEST(ServiceStart, BootWithPasswordLocksAfterTheDelayAndRepeatsThePassword) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"PasswordLock", 1);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
    ASSERT_EQ(StartService(s.phone), 0);
    // The boot tick is logged just before the first lock decision sets its timer; the
    // service answers a send only after that, from its message loop.
    ASSERT_TRUE(WaitForServiceLine(s.phone, "Boot Tick "));
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    SendMessageW(service, WM_NULL, 0, 0);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "4990"}), 0);
    EXPECT_FALSE(WaitFor([&] { return Running(s.phone, LOCK); }, 300));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "20"}), 0);
    ASSERT_TRUE(WaitFor([&] { return !WindowsOf(s.phone, "Veyra").empty(); }));
    // Every second until the post gets through, then no more.
    ASSERT_TRUE(WaitFor([&] {
        TestPhoneCtl(s.phone, {"clock", "advance", "1000"});
        return !Posts(s.phone, SERVICE, "Veyra", WM_LOCK_PASSWORD).empty();
    }));
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "1000"}), 0);
    EXPECT_TRUE(
        WaitFor([&] { return HasLine(StandInRecord(s.phone), "WM_LOCK_PASSWORD 0x0 0x0"); }));
    EXPECT_EQ(Posts(s.phone, SERVICE, "Veyra", WM_LOCK_PASSWORD).size(), 1u);
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_ServiceLockState));
}

TEST(ServiceStart, NoLockScreenProgramMeansNoService) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"DebugOn", 1);
    std::filesystem::remove(InstallDir(s.phone) + "/veyra.exe");
    ASSERT_EQ(StartService(s.phone, {"-show"}), 0);
    ASSERT_TRUE(WaitFor([&] { return !Running(s.phone, SERVICE); }));
    EXPECT_TRUE(WindowsOf(s.phone, "Corvel2").empty());
    EXPECT_TRUE(CtlLines(s.phone, {"msgbox"}).empty());
    EXPECT_TRUE(CtlLines(s.phone, {"started"}).empty());
    auto log = ServiceLog(s.phone);
    EXPECT_TRUE(HasLine(log, "\\Program Files\\Veyra\\veyra.exe (0)"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "quit");
}

TEST(ServiceStart, FirstRunShowsTwoNoticesThenWritesTheDefaultSet) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(StartService(s.phone), 0);
    std::string answered;
    for (int box = 0; box < 2; box++) {
        std::string line;
        ASSERT_TRUE(WaitForMessageBox(s.phone, &line, answered)) << "notice " << box;
        EXPECT_NE(line.find("\"Veyra v2.30 by Kestrin\""), std::string::npos) << line;
        // Nothing is written before the notices are read.
        HKEY key = 0;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD type, size = 0;
        EXPECT_NE(RegQueryValueExW(key, u"TimeFormat", nullptr, &type, nullptr, &size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        answered = line.substr(0, line.find(' '));
        ASSERT_EQ(TestPhoneCtl(s.phone, {"msgbox", "answer", answered, "ok"}), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return WindowsOf(s.phone, "Corvel2").size() == 1; }));
    std::string dump;
    ASSERT_EQ(TestPhoneCtl(s.phone, {"reg", "dump", "HKCU\\Software\\Kestrin\\Veyra"}, &dump), 0);
    for (size_t i = 0; i < kSettingCount; i++) {
        const SettingDef& d = kSettings[i];
        bool created = d.service == SERVICE_CREATES || d.service == SERVICE_RESTORES;
        std::string name = Utf16ToUtf8(d.name);
        bool listed = dump.find(name) != std::string::npos;
        if (created) {
            EXPECT_TRUE(listed) << name << " missing from\n" << dump;
        }
    }
    EXPECT_NE(dump.find("ExceptionEXE05"), std::string::npos) << dump;
    EXPECT_NE(dump.find("8Parameters"), std::string::npos) << dump;
}

TEST(ServiceStart, LogHoldsOnlyTheFixedLinesWithoutDebugging) {
    for (BYTE debug : {0, 1}) {
        ServicePhone s;
        ASSERT_TRUE(s.ok);
        PresetSetting(u"DebugOn", debug);
        StartServiceWithLockScreen(s.phone);
        ASSERT_EQ(StartService(s.phone, {"-nomsg"}), 0);
        ASSERT_TRUE(WaitFor([&] { return !Running(s.phone, SERVICE); }));
        auto log = ServiceLog(s.phone);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "Corvel2 v2.30");
        EXPECT_TRUE(HasLine(log, "Emulated Phone")); // the OEM text
        EXPECT_EQ(log.back(), "quit");
        EXPECT_EQ(HasLine(log, "Register SNAPI"), debug == 1);
        EXPECT_EQ(HasLine(log, "WM_DESTROY end"), debug == 1);
        if (!debug) {
            // version, OEM text, the phone's title, boot tick, quit
            EXPECT_EQ(log.size(), 5u);
        }
    }
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ServiceStart, OlderLogsAreKeptOnlyWhileDebugging) {
    for (BYTE debug : {0, 1}) {
        ServicePhone s;
        ASSERT_TRUE(s.ok);
        PresetSetting(u"DebugOn", debug);
        std::string log = InstallDir(s.phone) + "/Corvel2.log";
        std::ofstream(log) << "old";
        std::ofstream(log + ".1") << "one";
        std::ofstream(log + ".3") << "three";
        StartServiceWithLockScreen(s.phone);
        if (debug) {
            EXPECT_EQ(FileText(log + ".1"), "old");
            EXPECT_EQ(FileText(log + ".2"), "one");
            EXPECT_EQ(FileText(log + ".4"), "three");
            EXPECT_FALSE(std::filesystem::exists(log + ".3"));
        } else {
            EXPECT_EQ(FileText(log + ".1"), "one"); // the old log is simply replaced
            EXPECT_FALSE(std::filesystem::exists(log + ".2"));
        }
        EXPECT_EQ(FileText(log).substr(0, 2), "\xFF\xFE");
    }
}

TEST(ServiceStart, VibratesOnTheLastLedForAsLongAsAsked) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(nullptr, 0);
    StartServiceWithLockScreen(s.phone);
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    // On a frozen clock the vibration lasts exactly what was asked, cut to two seconds.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "freeze"}), 0);
    struct Case {
        WPARAM ms;
        unsigned long long lasts; // phone milliseconds between on and off
    } cases[] = {{35, 35}, {1000000, 2000}};
    size_t seen = 0;
    for (const Case& c : cases) {
        long asleep = TestPhoneStatusCount("sleeps");
        ASSERT_TRUE(PostMessageW(service, WM_Vibrate, c.ms, 0));
        std::vector<std::string> leds;
        // On, and the service asleep until it turns it off again.
        ASSERT_TRUE(WaitFor([&] {
            return CtlLines(s.phone, {"leds"}).size() == seen + 1 &&
                   TestPhoneStatusCount("sleeps") == asleep + 1;
        })) << c.ms;
        ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", std::to_string(c.lasts - 1)}), 0);
        EXPECT_FALSE(WaitFor([&] { return CtlLines(s.phone, {"leds"}).size() > seen + 1; }, 300));
        ASSERT_EQ(TestPhoneCtl(s.phone, {"clock", "advance", "1"}), 0);
        ASSERT_TRUE(WaitFor([&] {
            leds = CtlLines(s.phone, {"leds"});
            return leds.size() >= seen + 2;
        })) << c.ms;
        unsigned long long on_tick, off_tick;
        int on_led, off_led;
        char on[8], off[8];
        ASSERT_EQ(sscanf(leds[seen].c_str(), "%llu %d %7s", &on_tick, &on_led, on), 3);
        ASSERT_EQ(sscanf(leds[seen + 1].c_str(), "%llu %d %7s", &off_tick, &off_led, off), 3);
        EXPECT_EQ(on_led, 1); // two LEDs: the last one drives the vibrator
        EXPECT_EQ(off_led, 1);
        EXPECT_STREQ(on, "on");
        EXPECT_STREQ(off, "off");
        EXPECT_EQ(off_tick - on_tick, c.lasts) << c.ms;
        seen += 2;
    }
}

void SetShutDownProgram(const std::u16string& path) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"ShutDownEXE", 0, REG_SZ, (const BYTE*)path.data(),
                             (DWORD)(path.size() * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(ServiceStart, DeviceOffStartsOnlyAnExistingShutDownProgramWithoutArguments) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(nullptr, 0);
    StartServiceWithLockScreen(s.phone);
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    // A value that is no file is not run, whatever it would mean as a command line.
    SetShutDownProgram(u"\\Windows\\OffNow.exe -now");
    SendMessageW(service, WM_DeviceOff, 0, 0);
    EXPECT_TRUE(CtlLines(s.phone, {"started"}).empty());

    std::ofstream(s.phone.folder + "/fs/Windows/OffNow.exe") << "x";
    SetShutDownProgram(u"\\Windows\\OffNow.exe");
    SendMessageW(service, WM_DeviceOff, 0, 0);
    auto started = CtlLines(s.phone, {"started"});
    ASSERT_EQ(started.size(), 1u);
    std::istringstream fields(started[0]);
    std::string tick, file, parameters;
    std::getline(fields, tick, '\t');
    std::getline(fields, file, '\t');
    std::getline(fields, parameters, '\t');
    EXPECT_EQ(file, "\\Windows\\OffNow.exe");
    EXPECT_EQ(parameters, "");
}

} // namespace

// On Windows Mobile 6.5 the system's own device lock would lock the phone twice: the
// service turns it off, says so, and leaves the rest to the next start.
TEST(ServiceStart, OnWm65TheSystemDeviceLockIsTurnedOffFirst) {
    ServicePhone s("wm65");
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(WindowsOf(s.phone, "MSSTARTMENU").size(), 1u);
    PresetSetting(nullptr, 0);
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD on = 1;
    RegSetValueExW(key, u"DeviceLockWhenSuspend", 0, REG_DWORD, (const BYTE*)&on, sizeof on);
    RegCloseKey(key);

    ASSERT_EQ(StartService(s.phone), 0);
    std::string line;
    ASSERT_TRUE(WaitForMessageBox(s.phone, &line));
    EXPECT_NE(line.find("turned off the system device lock"), std::string::npos) << line;
    DWORD value = 1, size = sizeof value, type = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"DeviceLockWhenSuspend", nullptr, &type, (BYTE*)&value, &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"msgbox", "answer", line.substr(0, line.find(' ')), "ok"}), 0);
    // It does not go on to start: no service window stays.
    EXPECT_TRUE(WaitFor([&] { return WindowsOf(s.phone, "Corvel2").empty(); }));
}
