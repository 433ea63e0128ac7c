// Helpers of the settings program's end-to-end tests: a phone with the suite installed,
// the settings key preset and the service started plainly, and what a user or a test
// sees of VeyraSettings (its log, its window, its posts).
#pragma once

#include "lockscreen_phone.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

constexpr const char* SETTINGS_EXE_PATH = "\\Program Files\\Veyra\\VeyraSettings.exe";
constexpr const char* SETTINGS_MODULE = "VeyraSettings.exe";

// "veyra Settings.log" as UTF-8 lines without the time in front (no byte-order mark).
inline std::vector<std::string> SettingsLog(const TestPhone& p) {
    return ProgramLogLines(InstallDir(p) + "/veyra Settings.log", false, false);
}

inline bool LogHasPrefix(const TestPhone& p, const std::string& prefix) {
    for (const std::string& line : SettingsLog(p))
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// A phone with the suite, the settings key preset (no first-run notices) and Corvel2
// started plainly (veyra hidden behind it).
struct SettingsPhone {
    // battery >= 0: the phone's battery level before the service starts.
    explicit SettingsPhone(int battery = -1) : scoped("default", true) {
        if (!scoped.ok) return;
        PresetSetting(u"DebugOn", 1);
        if (battery >= 0 && TestPhoneCtl(phone, {"battery", std::to_string(battery)}) != 0) return;
        started = StartService(phone) == 0 &&
                  WaitForPost(phone, "veyra.exe", "Corvel2", WM_ResendCounts, 10000);
    }
    ScopedTestPhone scoped;
    TestPhone& phone = scoped.phone;
    bool started = false;
    bool ok() const { return scoped.ok && started; }
};

// The browser's stand-in replaces the installed VeyraC.exe (the phone's names ignore case,
// so the one file is replaced, not joined by a second).
inline bool InstallBrowserStandIn(const TestPhone& p) {
    std::error_code ec;
    std::filesystem::path target = InstallDir(p) + "/VeyraC.exe";
    for (const auto& entry : std::filesystem::directory_iterator(InstallDir(p), ec)) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = (char)std::tolower((unsigned char)c);
        if (name == "veyrac.exe") target = entry.path();
    }
    std::filesystem::remove(target, ec);
    std::filesystem::create_symlink(TestBinDir() + "/../tests/browser_standin", target, ec);
    return !ec;
}

// The browser stand-in's record: "COMMAND line" first, then "NAME 0xW 0xL" (tick left out).
inline std::vector<std::string> BrowserStandInRecord(const TestPhone& p) {
    std::vector<std::string> out;
    for (const std::string& line : WholeLines(p.folder + "/fs/Temp/browser-standin.log")) {
        if (line.rfind("COMMAND ", 0) == 0) {
            out.push_back(line);
            continue;
        }
        size_t space = line.find(' ');
        out.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return out;
}

inline int StartSettings(TestPhone& p, const std::vector<std::string>& args = {}) {
    std::vector<std::string> all = {"start", SETTINGS_EXE_PATH};
    all.insert(all.end(), args.begin(), args.end());
    return TestPhoneCtl(p, all);
}

// Waits for the settings window's start-up to finish (its clock timer runs from then on).
inline bool WaitForSettingsReady(TestPhone& p) {
    return WaitFor([&] { return LogHasPrefix(p, "SetAllTimer"); }, 10000);
}
