// The settings program's special and list pages used as a person would on the default
// phone (480 x 800, two pixels a design unit), with the suite installed, the browser's
// stand-in as veyrac.exe and the phone's clock frozen and stepped by the test.
#pragma once

#include "image_read.h"
#include "screen_checks.h"
#include "settings_phone.h"
#include "standin_messages.h"
#include "test_screen.h"

#include "protocol/protocol.h"
#include "registry/registry.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pages {

// The default phone: 480 x 800, two pixels a design unit, rows of 65 px; the credit line
// at the bottom moves on its own. The menu, page rows, bottom bar and question come from
// the program's own hit code (SettingsPlaces); the special pages' places are here.
constexpr int W = 480, H = 800, ROW = 65, CREDIT_TOP = H - 26;
constexpr int TICK_MS = 60; // the program's tick timer
constexpr int CATEGORY_GENERAL = 0, CATEGORY_PAVO = 7, CATEGORY_THEME = 9;
constexpr int CATEGORY_LANGUAGE = 10, CATEGORY_ADVANCED = 12;
constexpr int KIND_PASSWORD = 9, KIND_EXCEPTIONS = 29, KIND_SLEEP_TIMER = 65;
// pwkey.png is 160 x 72 here: the keypad's grid fills the width, its top row at 512.
constexpr int KEY_W = 160, KEY_H = 72, KEYPAD_TOP = H - 4 * KEY_H;

struct Point {
    int x, y;
};
// The middle of a keypad cell: 1 2 3 / 4 5 6 / 7 8 9 / Cancel 0 Back.
inline Point KeypadCell(int column, int row) {
    return {column * KEY_W + KEY_W / 2, KEYPAD_TOP + row * KEY_H + KEY_H / 2};
}
inline Point KeypadDigit(int digit) {
    if (digit == 0) return KeypadCell(1, 3);
    return KeypadCell((digit - 1) % 3, (digit - 1) / 3);
}

constexpr const char* SETTINGS_KEY_PATH = "HKCU\\Software\\Kestrin\\Veyra";

inline std::string RegGet(TestPhone& p, const std::string& name,
                          const std::string& key = SETTINGS_KEY_PATH) {
    std::string out;
    if (TestPhoneCtl(p, {"reg", "get", key, name}, &out) != 0) return "<none>";
    return out.substr(0, out.find('\n'));
}

inline std::vector<BYTE> RegBytes(LPCWSTR name) {
    HKEY key = 0;
    std::vector<BYTE> v(256);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    DWORD type = 0, size = (DWORD)v.size();
    if (RegQueryValueExW(key, name, nullptr, &type, v.data(), &size) != ERROR_SUCCESS) size = 0;
    RegCloseKey(key);
    v.resize(size);
    return v;
}

inline bool RegHas(LPCWSTR name) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    const bool has = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return has;
}

inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<none>";
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline int LogCount(const TestPhone& p, const std::string& text) {
    int n = 0;
    for (const std::string& line : SettingsLog(p))
        n += line == text;
    return n;
}

// The program's last log lines, for a failure's message.
inline std::string LogTail(const TestPhone& p, size_t lines = 40) {
    const std::vector<std::string> log = SettingsLog(p);
    std::string out;
    for (size_t i = log.size() > lines ? log.size() - lines : 0; i < log.size(); i++)
        out += log[i] + "\n";
    return out;
}

inline bool SameAbove(const Shot& a, const Shot& b, int bottom) {
    return a.pixels.size() == b.pixels.size() && a.width > 0 &&
           std::equal(a.pixels.begin(), a.pixels.begin() + (size_t)bottom * a.width,
                      b.pixels.begin());
}

// RGB of a screenshot pixel.
inline void Rgb(uint16_t c, int& r, int& g, int& b) {
    r = (c >> 11) * 255 / 31;
    g = ((c >> 5) & 63) * 255 / 63;
    b = (c & 31) * 255 / 31;
}

// The share of a picture's nearly opaque pixels that the screen shows at (x0, y0) within
// tolerance a channel: a picture the program blends with its alpha over what lies below
// (texts drawn over it take their share away).
inline double BlendedShare(const Shot& shot, const std::string& png, int x0, int y0,
                           int tolerance = 40) {
    theme::DecodedImage picture;
    std::string error;
    if (!theme::read_png(png, picture, error)) return 0;
    int counted = 0, near = 0;
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) {
            const uint8_t* c = picture.pixel(x, y);
            if (c[3] < 200 || x0 + x >= shot.width || y0 + y >= shot.height) continue;
            counted++;
            int r, g, b;
            Rgb(shot.at(x0 + x, y0 + y), r, g, b);
            near += std::abs(r - c[0]) <= tolerance && std::abs(g - c[1]) <= tolerance &&
                    std::abs(b - c[2]) <= tolerance;
        }
    return counted ? (double)near / counted : 0;
}

struct PagesPhone {
    SettingsPhone sp;
    TestPhone& p = sp.phone;
    SettingsPlaces places;
    bool ok = sp.ok() && InstallBrowserStandIn(p) && places.Load(p) && Ctl({"clock", "freeze"});

    // A failed test shows what the program last logged.
    ~PagesPhone() {
        if (::testing::Test::HasFailure())
            fprintf(stderr, "settings log:\n%s", LogTail(p, 60).c_str());
    }
    bool Ctl(const std::vector<std::string>& args) { return TestPhoneCtl(p, args) == 0; }
    std::string Gfx(const std::string& name) const { return InstallDir(p) + "/gfx/" + name; }

    // A screen that stays the same above the credit line from one look to the next.
    bool Still(Shot& shot) {
        Shot last;
        return WaitFor(
            [&] {
                if (!TakeShot(p, shot)) return false;
                const bool same = SameAbove(shot, last, CREDIT_TOP);
                last = shot;
                return same;
            },
            20000);
    }
    // One clock step, true once the frame it brings is there: by default one period of
    // the program's tick, so a tick falls in it (a slide's frames take 50 ms each; the
    // step that ends a slide brings no frame of its own).
    bool Step(int ms = TICK_MS) {
        const uint32_t frames = ScreenFramesPresented();
        if (!Ctl({"clock", "advance", std::to_string(ms)})) return false;
        return WaitFor([&] { return ScreenFramesPresented() > frames; }, 3000);
    }
    // Steps the clock a tick at a time until two steps' frames in a row change nothing
    // above the credit line: a slide, a message or a glide has ended (the first frame of
    // a slide back can equal the page it starts from).
    bool Settle() {
        Shot before, after;
        if (!Still(before)) return false;
        for (int i = 0, unchanged = 0; i < 200; i++) {
            const bool framed = Step();
            if (!Still(after)) return false;
            const bool same = SameAbove(after, before, CREDIT_TOP);
            unchanged = framed && same ? unchanged + 1 : same ? unchanged : 0;
            if (unchanged == 2) return true;
            before = after;
        }
        return false;
    }
    // The program started and its fade-in over; a slow start gets the deadline, not a
    // number of clock steps.
    bool Start() {
        // The last run's log would tell of its own start.
        std::error_code ec;
        std::filesystem::remove(InstallDir(p) + "/veyra Settings.log", ec);
        return StartSettings(p) == 0 &&
               AdvanceUntil([&] { return LogHasPrefix(p, "SetAllTimer"); }) && Settle();
    }
    // The pen held ms phone milliseconds: the clock moves once the program has the press.
    bool Hold(int x, int y, int ms = 150) { return SettingsHold(p, x, y, ms); }
    bool Hold(SettingsPlaces::Point at, int ms = 150) { return at.ok() && Hold(at.x, at.y, ms); }
    // The middle of the first row of a kind on its page (the page at its top).
    SettingsPlaces::Point RowOfKind(int kind) const { return places.Box(places.Kind(kind), "row"); }
    // The pen dragged up by d pixels at one pixel a move (20 phone ms each: slower than a
    // glide), the clock stepped move by move once the program has the press.
    bool DragUp(int x, int y, int d) {
        const int before = SettingsPenDowns(p);
        int status = -1;
        std::thread pen([&] {
            status =
                TestPhoneCtl(p, {"drag", std::to_string(x), std::to_string(y), std::to_string(x),
                                 std::to_string(y - d), std::to_string(20 * d)});
        });
        const bool pressed = WaitFor([&] { return SettingsPenDowns(p) > before; }, 20000);
        for (int i = 0; pressed && i < d + 5; i++)
            Step(20);
        pen.join();
        return pressed && status == 0;
    }
    // The menu dragged to its end (a little past it, so it springs back onto it).
    bool MenuToEnd() {
        return DragUp(W / 2, places.bottom_bar_top - 40, -places.menu_scroll_min + 40) && Settle();
    }
    // A keypad cell tapped: the program has taken the release once its line is there.
    bool Key(Point at) {
        const int before = LogCount(p, "PW Released");
        return Ctl({"touch", std::to_string(at.x), std::to_string(at.y)}) &&
               WaitFor([&] { return LogCount(p, "PW Released") > before; }, 20000);
    }
    // Four digits on the keypad, then the message or slide they start settled.
    bool Enter(const char* pin) {
        for (const char* c = pin; *c; c++)
            if (!Key(KeypadDigit(*c - '0'))) return false;
        return Settle();
    }
    // A menu row opened, the menu at its top or at its end.
    bool Open(int row, bool menu_at_end = false) {
        const auto& rows = menu_at_end ? places.menu_end : places.menu;
        return rows.count(row) && Hold(rows.at(row)) && Settle();
    }
    bool Yes() { return Hold(places.yes) && Settle(); }
    // Save on the bottom bar and Yes: the program saves, restarts the suite and ends.
    // ends: the program's runs ended by then, this one counted.
    bool SaveAndYes(size_t ends = 1) {
        return places.bar.count(1) && Hold(places.bar.at(1)) && Settle() && Hold(places.yes) &&
               AdvanceUntilEnded(ends);
    }
    // The clock advanced 50 ms at a time, without waiting for frames (a program that is
    // ending draws none), until cond holds.
    bool AdvanceUntil(const std::function<bool()>& cond) { return AdvanceClockUntil(p, cond); }
    // Quitting takes phone time (the service is polled, the slide runs).
    bool AdvanceUntilEnded(size_t ends = 1) {
        return AdvanceUntil([&] { return WaitForEnded(p, SETTINGS_MODULE, ends, 100); });
    }
    // The clock stepped until cond holds.
    bool StepUntil(const std::function<bool()>& cond, int steps = 400) {
        for (int i = 0; i < steps; i++) {
            if (cond()) return true;
            Step();
        }
        return cond();
    }
    // A picture of the gfx folder where the screen shows it (only its opaque pixels).
    std::string Shows(const Shot& shot, const std::string& png, int x, int y, int sx = 0,
                      int sy = 0, int w = 0, int h = 0) {
        PictureCheck c;
        c.png = Gfx(png);
        c.x = x;
        c.y = y;
        c.source_x = sx;
        c.source_y = sy;
        c.width = w;
        c.height = h;
        c.clear = false;
        return CheckPicture(shot, c);
    }
};

} // namespace pages
