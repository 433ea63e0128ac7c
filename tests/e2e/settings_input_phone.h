// The settings program driven by a user's touches and keys on the default phone, with the
// suite installed, the browser's stand-in as veyrac.exe and the phone's clock frozen and
// stepped by the test; taps land where the program's own hit code looks.
#pragma once

#include "screen_checks.h"
#include "settings_phone.h"
#include "test_screen.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

inline std::string SettingsRegistryDump(TestPhone& p) {
    std::string out;
    TestPhoneCtl(p, {"reg", "dump", "HKCU\\Software\\Kestrin\\Veyra"}, &out);
    return out;
}

// The value of a setting as `reg get` prints it, its first line.
inline std::string SettingsRegistryValue(TestPhone& p, const std::string& name) {
    std::string out;
    TestPhoneCtl(p, {"reg", "get", "HKCU\\Software\\Kestrin\\Veyra", name}, &out);
    return out.substr(0, out.find('\n'));
}

// A UTF-16 file of plain text as bytes of its ASCII characters.
inline std::string NarrowFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i + 1] == 0 && bytes[i] != 0) out += bytes[i];
    return out;
}

// Whether two screenshots hold the same pixels in rows [top, bottom) and columns [left,
// right).
inline bool SameRegion(const Shot& a, const Shot& b, int left, int top, int right, int bottom) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); y++)
        for (int x = std::max(left, 0); x < std::min(right, a.width); x++)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

struct SettingsInput {
    SettingsPhone sp;
    TestPhone& p = sp.phone;
    SettingsPlaces places;
    bool ok = sp.ok() && InstallBrowserStandIn(p) && places.Load(p) && Ctl({"clock", "freeze"});
    bool Ctl(const std::vector<std::string>& args) { return TestPhoneCtl(p, args) == 0; }
    // The credit line runs below this on its own; the rest of the screen settles.
    int CreditTop() const { return places.height - 13 * places.scale; }
    bool SameAboveCredit(const Shot& a, const Shot& b) const {
        return SameRegion(a, b, 0, 0, places.width, CreditTop());
    }
    // A screen that stays the same above the credit line from one look to the next.
    bool Still(Shot& shot) {
        Shot last;
        return WaitFor(
            [&] {
                if (!TakeShot(p, shot)) return false;
                bool same = SameAboveCredit(shot, last);
                last = shot;
                return same;
            },
            10000);
    }
    // One tick of the phone's clock (60 ms) and the frame it draws.
    bool Tick() {
        const uint32_t frames = ScreenFramesPresented();
        if (!Ctl({"clock", "advance", "60"})) return false;
        return WaitFor([&] { return ScreenFramesPresented() > frames; }, 10000);
    }
    // Steps the clock a tick at a time until two steps running change nothing above the
    // credit line: a slide, a glide and the scroll bar's fade have ended.
    bool Settle() {
        Shot before, after;
        if (!Still(before)) return false;
        for (int i = 0, same = 0; i < 200; i++) {
            Tick(); // a program behind a message box draws nothing: the screen stays
            if (!Still(after)) return false;
            same = SameAboveCredit(after, before) ? same + 1 : 0;
            if (same == 2) return true;
            before = after;
        }
        return false;
    }
    bool Start() {
        if (StartSettings(p) != 0) return false;
        // Its start takes phone time (the fade-in runs): the clock steps until it is done.
        bool started = AdvanceClockUntil(
            p, [&] { return LogHasPrefix(p, "SetAllTimer"); }, 60000);
        // Touches go to the window in front: the program's, once its start has settled.
        return started && Settle() &&
               WaitFor([&] { return FlagsOf(p, "VeyraSettings").foreground; });
    }
    // The pen held ms phone milliseconds: the clock moves once the program has the press.
    bool Hold(int x, int y, int ms = 150) {
        int status = 0;
        bool held = SettingsHold(p, x, y, ms, &status);
        if (status != 0) ShowWindows();
        return held;
    }
    // Which windows stood where when a touch or drag failed (none in front, say).
    void ShowWindows() {
        std::string out;
        TestPhoneCtl(p, {"windows"}, &out);
        fprintf(stderr, "the pen found no window; the windows:\n%s", out.c_str());
    }
    bool Tap(SettingsPlaces::Point at, int ms = 150) { return at.ok() && Hold(at.x, at.y, ms); }
    // The phone's drag (a move every 20 phone ms): the clock steps 20 ms at a time once the
    // program has the press, each step waiting for the frame the move draws.
    bool Drag(int x1, int y1, int x2, int y2, int ms) {
        const int before = SettingsPenDowns(p);
        int status = -1;
        std::thread pen([&] {
            status = TestPhoneCtl(p, {"drag", std::to_string(x1), std::to_string(y1),
                                      std::to_string(x2), std::to_string(y2), std::to_string(ms)});
        });
        bool moved = WaitFor([&] { return SettingsPenDowns(p) > before; }, 20000);
        for (int i = 0; moved && i < std::max(ms / 20, 1); i++) {
            const uint32_t frames = ScreenFramesPresented();
            moved = Ctl({"clock", "advance", "20"}) &&
                    WaitFor([&] { return ScreenFramesPresented() > frames; }, 10000);
        }
        pen.join();
        if (status != 0) ShowWindows();
        return moved && status == 0;
    }
    // Quitting takes phone time (the service is polled, the slide runs): the clock steps
    // until the program has ended.
    bool AdvanceUntilEnded() {
        bool ended = AdvanceClockUntil(p, [&] { return WaitForEnded(p, SETTINGS_MODULE, 1, 100); });
        if (!ended) {
            std::string out;
            TestPhoneCtl(p, {"msgbox"}, &out);
            fprintf(stderr, "the program did not end; message boxes:\n%s", out.c_str());
            TestPhoneCtl(p, {"windows"}, &out);
            fprintf(stderr, "windows:\n%s", out.c_str());
            TestPhoneCtl(p, {"processes"}, &out);
            fprintf(stderr, "processes:\n%s", out.c_str());
            for (const std::string& line : SettingsLog(p))
                fprintf(stderr, "log: %s\n", line.c_str());
        }
        return ended;
    }
    bool Open(int row) { return places.menu.count(row) && Tap(places.menu[row]) && Settle(); }
    // A flick up the menu: it glides to its end and rests there (the rows of menu_end).
    bool ScrollMenuToEnd() {
        const int x = places.width / 2, y = places.bottom_bar_top - places.row_height;
        return Drag(x, y, x, y - 300, 100) && Settle();
    }
    bool OpenFromMenuEnd(int row) {
        return places.menu_end.count(row) && ScrollMenuToEnd() && Tap(places.menu_end[row]) &&
               Settle();
    }
    // The page of a setting's row, opened from the menu.
    bool OpenPageOf(const std::string& setting) { return Open(places.Row(setting).first); }
    bool FlipSwitch(const std::string& setting) {
        return Tap(places.Box(places.Row(setting), "switch")) && Settle();
    }
    bool FlipBottomCurtain() { return OpenPageOf("BottomCurtain") && FlipSwitch("BottomCurtain"); }
    // A bottom-bar button, then the question's Yes.
    bool AnswerYesTo(int bar) { return Tap(places.bar[bar]) && Settle() && Tap(places.yes); }
};

constexpr int BAR_BACK = 0, BAR_SAVE = 1, BAR_DEFAULT = 2, BAR_EXIT = 3;
