// Helpers of the browser's end-to-end tests that drive its screen: a press held on the
// frozen clock, a still screen, and the settings values as the control tool prints them.
#pragma once

#include "browser_phone.h"
#include "screen_checks.h"

#include <atomic>
#include <chrono>
#include <thread>

inline int PressesDelivered(const TestPhone& p) {
    int n = 0;
    for (const std::string& line : TestPhoneJournal(p))
        if (line.find(" input ") != std::string::npos &&
            line.find(" VeyraC 0x201 ") != std::string::npos)
            n++;
    return n;
}

// A press held ms phone milliseconds (rows and thumbnails act only past 80), timed on the
// frozen clock: once the press has reached the browser the clock steps in small steps
// until the device lifts the pen; then the clock runs again.
inline bool HeldTap(TestPhone& p, int x, int y, int ms = 120) {
    if (TestPhoneCtl(p, {"clock", "freeze"}) != 0) return false;
    int before = PressesDelivered(p);
    std::atomic<bool> done{false};
    int rc = -1;
    std::thread pen([&] {
        rc = TestPhoneCtl(p, {"touch", std::to_string(x), std::to_string(y), std::to_string(ms)});
        done = true;
    });
    bool pressed = WaitFor([&] { return PressesDelivered(p) > before; });
    for (int step = 0; pressed && !done && step < 10000; step++) {
        TestPhoneCtl(p, {"clock", "advance", "10"});
        WaitFor([&] { return done.load(); }, 5);
    }
    pen.join();
    return TestPhoneCtl(p, {"clock", "run"}) == 0 && pressed && rc == 0;
}

inline bool Tap(TestPhone& p, int x, int y) {
    return TestPhoneCtl(p, {"touch", std::to_string(x), std::to_string(y)}) == 0;
}

// Waits until the screen has not changed for half a second (several frames of the
// browser's tick): an animation has ended.
inline bool WaitForStillScreen(TestPhone& p) {
    Shot last;
    auto since = std::chrono::steady_clock::now();
    return WaitFor([&] {
        Shot shot;
        if (!TakeShot(p, shot)) return false;
        auto now = std::chrono::steady_clock::now();
        if (shot.pixels != last.pixels) {
            last = shot;
            since = now;
            return false;
        }
        return now - since >= std::chrono::milliseconds(500);
    });
}

// A value of the settings key as `devicectl reg get` prints it (sz "TEXT\0").
inline std::string Setting(TestPhone& p, const std::string& name) {
    std::string out;
    TestPhoneCtl(p, {"reg", "get", "HKCU\\Software\\Kestrin\\Veyra", name}, &out);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
