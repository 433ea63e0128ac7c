// Helpers of the settings program's end-to-end tests: a phone with the suite installed,
// the settings key preset and the service started plainly, and what a user or a test
// sees of VeyraSettings (its log, its window, its posts).
#pragma once

#include "lockscreen_phone.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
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

// The pen-downs the program has taken: its debug line for each ("x=…", the keypad's
// without the place).
inline int SettingsPenDowns(const TestPhone& p) {
    int n = 0;
    for (const std::string& line : SettingsLog(p))
        n += line.rfind("x=", 0) == 0 || line == "x, y (pad)";
    return n;
}

// The phone's clock advanced 50 ms at a time, without waiting for frames (a program that
// is ending draws none), until cond holds or ms of real time have passed.
template <typename Cond> bool AdvanceClockUntil(TestPhone& p, Cond cond, int ms = 90000) {
    return WaitFor(
        [&] {
            return cond() || (TestPhoneCtl(p, {"clock", "advance", "50"}) == 0 && false);
        },
        ms);
}

// The pen held ms phone milliseconds at (x, y): the clock moves once the program has the
// press. The touch's exit status goes to *touch_status when asked for.
inline bool SettingsHold(TestPhone& p, int x, int y, int ms, int* touch_status = nullptr) {
    const int before = SettingsPenDowns(p);
    int status = -1;
    std::thread pen([&] {
        status =
            TestPhoneCtl(p, {"touch", std::to_string(x), std::to_string(y), std::to_string(ms)});
    });
    const bool pressed = WaitFor([&] { return SettingsPenDowns(p) > before; }, 20000);
    const bool advanced = TestPhoneCtl(p, {"clock", "advance", std::to_string(ms)}) == 0;
    pen.join();
    if (touch_status) *touch_status = status;
    return pressed && advanced && status == 0;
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

// Where the settings program takes its touches on this phone: its own layout and hit code,
// run on the phone by settings_places with the stored values and the installed theme, so
// a test taps where the program looks. The places of a page are those at its top; the
// menu's are also given scrolled to its end.
struct SettingsPlaces {
    struct Point {
        int x = -1, y = -1;
        bool ok() const { return x >= 0 && y >= 0; }
    };
    int width = 0, height = 0, row_height = 0, bottom_bar_top = 0, confirm_y = 0, scale = 1;
    int menu_scroll_min = 0, side_margin = 0;
    // Where the frame draws: the status bar's height, the back and exit pictures' corners
    // and the credit line's top.
    int status_bar = 0, back_x = 0, back_y = 0, exit_x = 0, exit_y = 0, ticker_y = 0;
    std::map<int, Point> menu;     // row -> its centre, the menu at its top
    std::map<int, Point> menu_end; // the same, the menu scrolled to its end
    std::map<int, Point> bar;      // 0 back, 1 Save, 2 Default, 3 Exit
    Point yes, no;
    std::map<int, int> scroll_min;                           // category -> ScrollMin
    std::map<std::pair<int, int>, std::pair<int, int>> rows; // (category, item) -> (kind, top)
    // Every row as if enabled: (category, item) -> its top at the page's top and at its end.
    std::map<std::pair<int, int>, std::pair<int, int>> all_rows;
    std::map<std::string, std::pair<int, int>> settings; // setting -> (category, item)
    std::map<std::tuple<int, int, std::string>, Point> boxes;

    bool Load(TestPhone& p) {
        const std::string file = p.folder + "/settings-places.txt";
        int pid = TestPhoneSpawn(p, TestBinDir() + "/../tests/settings_places", {file});
        if (TestPhoneWaitExit(pid, 60000) != 0) return false;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string what, name;
            f >> what;
            int a = 0, b = 0, c = 0, d = 0;
            if (what == "screen") {
                f >> width >> height >> row_height >> bottom_bar_top >> confirm_y >> scale;
            } else if (what == "menuscroll") {
                f >> menu_scroll_min;
            } else if (what == "side") {
                f >> side_margin;
            } else if (what == "drawn") {
                f >> status_bar >> back_x >> back_y >> exit_x >> exit_y >> ticker_y;
            } else if ((what == "menu" || what == "menuend") && f >> a >> b >> c) {
                (what == "menu" ? menu : menu_end)[a] = {b, c};
            } else if (what == "bar" && f >> a >> b >> c) {
                bar[a] = {b, c};
            } else if ((what == "yes" || what == "no") && f >> a >> b) {
                (what == "yes" ? yes : no) = {a, b};
            } else if (what == "page" && f >> a >> b) {
                scroll_min[a] = b;
            } else if (what == "row" && f >> a >> b >> c >> d) {
                int end = -1;
                f >> end >> name;
                all_rows[{a, b}] = {d, end};
                if (!name.empty() && name != "-") settings[name] = {a, b};
            } else if (what == "item" && f >> a >> b >> c >> d) {
                rows[{a, b}] = {c, d};
            } else if (what == "box" && f >> a >> b >> name >> c >> d) {
                boxes[{a, b, name}] = {c, d};
            }
        }
        return width > 0 && !menu.empty() && bar.size() == 4 && yes.ok() && no.ok();
    }
    // A box of a row: "switch", "minus", "plus", "row", "link" or "donate".
    Point Box(int category, int item, const std::string& name) const {
        auto it = boxes.find({category, item, name});
        return it == boxes.end() ? Point{} : it->second;
    }
    Point Box(std::pair<int, int> at, const std::string& name) const {
        return Box(at.first, at.second, name);
    }
    // The (category, item) of the row that edits a setting (it may be disabled); (-1, -1)
    // when no page has one.
    std::pair<int, int> Row(const std::string& setting) const {
        auto it = settings.find(setting);
        return it == settings.end() ? std::pair<int, int>{-1, -1} : it->second;
    }
    // The n-th row of that kind on a page that takes touches; -1 when none.
    int Item(int category, int kind, int n = 0) const {
        for (const auto& [at, row] : rows)
            if (at.first == category && row.first == kind && n-- == 0) return at.second;
        return -1;
    }
    // The first row of that kind on any page: (category, item), or (-1, -1).
    std::pair<int, int> Kind(int kind) const {
        for (const auto& [at, row] : rows)
            if (row.first == kind) return at;
        return {-1, -1};
    }
    // A row's top in the hit walk (enabled or not), the page at its top or at its end; -1
    // when the walk does not reach it. The drawn row lies 5 design pixels higher.
    int Top(int category, int item, bool at_end = false) const {
        auto it = all_rows.find({category, item});
        if (it == all_rows.end()) return -1;
        return at_end ? it->second.second : it->second.first;
    }
    int DrawnTop(int category, int item, bool at_end = false) const {
        const int top = Top(category, item, at_end);
        return top < 0 ? -1 : top - 5 * scale;
    }
};
