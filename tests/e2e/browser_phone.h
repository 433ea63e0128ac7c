// Helpers of the browser's end-to-end tests: a phone with the suite installed, the
// settings program's stand-in as VeyraSettings.exe, and what the browser leaves to see
// (its log, the stand-in's record, its windows).
#pragma once

#include "lockscreen_phone.h"
#include "service_phone.h"
#include "standin_messages.h"

// The settings stand-in replaces the installed VeyraSettings.exe.
inline bool InstallSettingsStandIn(const TestPhone& p) {
    std::error_code ec;
    std::filesystem::path target = InstallDir(p) + "/VeyraSettings.exe";
    std::filesystem::remove(target, ec);
    std::filesystem::create_symlink(TestBinDir() + "/../tests/settings_standin", target, ec);
    return !ec;
}

inline std::string BrowserLogPath(const TestPhone& p) {
    return InstallDir(p) + "/veyrac.log";
}

// veyrac.log's lines without the time and free memory before them.
inline std::vector<std::string> BrowserLog(const TestPhone& p) {
    return ProgramLogLines(BrowserLogPath(p), false, true);
}

// The messages the settings stand-in got: "WM_SETFOCUS 0x0 0x0" (tick left out).
inline std::vector<std::string> SettingsStandInRecord(const TestPhone& p) {
    std::vector<std::string> out;
    for (const std::string& line : WholeLines(p.folder + "/fs/Temp/settings-standin.log")) {
        size_t space = line.find(' ');
        out.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return out;
}

inline bool RecordHolds(const TestPhone& p, const std::string& start) {
    for (const std::string& line : SettingsStandInRecord(p))
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

inline int CountRecorded(const TestPhone& p, const std::string& start) {
    int n = 0;
    for (const std::string& line : SettingsStandInRecord(p))
        if (line.rfind(start, 0) == 0) n++;
    return n;
}

inline bool StartSettingsStandIn(TestPhone& p) {
    if (TestPhoneCtl(p, {"start", "\\Program Files\\Veyra\\VeyraSettings.exe"}) != 0) return false;
    return WaitFor([&] { return FlagsOf(p, "VeyraSettings").exists; });
}

inline int StartBrowser(TestPhone& p, const std::string& path = "") {
    std::vector<std::string> args = {"start", "\\Program Files\\Veyra\\VeyraC.exe"};
    if (!path.empty()) args.push_back(path);
    return TestPhoneCtl(p, args);
}

// A phone with the suite, the lock screen's and the settings program's stand-ins.
// The settings key exists, so the service shows no first-run notices.
struct BrowserPhone {
    ServicePhone service;
    TestPhone& phone = service.phone;
    bool ok = service.ok && InstallSettingsStandIn(service.phone) && PresetKey();
    static bool PresetKey() {
        PresetSetting(nullptr, 0);
        return true;
    }
};
