// The phone's screen area: the shared screen from the profile, the harness rotation with
// what it tells the windows, pen and key routing, and the control tool's screen commands.
#include "ipc/link.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "screen/screen_ops.h"
#include "test_files.h"
#include "test_messages.h"
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace {

// Plays the part of a program with windows on a test phone and checks what the screen area does to
// them. Windows from MakeWindow log selected messages through Record into the shared g_seen, and
// the tests compare that log with what a rotation, the pen, a key or the control tool should
// cause. Messages are taken in on the test's own thread, so the tests pump them inside WaitFor
// before they read the log. The fixture gives each test a new phone and an empty log, while the
// profile test starts its own phone from a file it writes.
constexpr UINT kWindowPosChanged = 0x0047;

// Global because a window procedure gets no pointer to the test. It needs no lock: the windows
// belong to the test's thread, and the drag thread does not touch it.
std::vector<WindowMessageSeen> g_seen;

// Logs only the listed messages, so that tests can compare exact sequences without the activation
// and painting traffic between them. Adding a message here can change the counts and indexes the
// tests expect.
LRESULT CALLBACK Record(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SIZE || m == kWindowPosChanged || m == WM_SETTINGCHANGE || m == WM_KEYDOWN ||
        m == WM_KEYUP || m == WM_LBUTTONDOWN || m == WM_MOUSEMOVE || m == WM_LBUTTONUP)
        g_seen.push_back(WindowMessageSeen{h, m, w, l});
    return DefWindowProcW(h, m, w, l);
}

// Leaves the new window shown and in front, so with two calls the later window has the foreground.
// Later calls register the same class again, and the result is not looked at because the class
// then already exists.
HWND MakeWindow(int x, int y, int w, int h) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Record;
    wc.lpszClassName = u"ScreenTest";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, u"ScreenTest", u"ScreenTest", 0, x, y, w, h, 0, 0, 0, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    return hwnd;
}

// Keeps the order of arrival. It returns a copy, so a result held by a test does not grow as more
// messages come in.
std::vector<UINT> SeenFor(HWND h) {
    std::vector<UINT> out;
    for (auto& s : g_seen)
        if (s.hwnd == h) out.push_back(s.msg);
    return out;
}

struct ScreenOnPhone : ::testing::Test {
    ScopedTestPhone phone;
    void SetUp() override {
        // The log outlives a test, so entries of the previous one have to go first.
        g_seen.clear();
        ASSERT_TRUE(phone.ok);
        // The shared page may not be mapped yet when the phone has started, and the tests use the
        // pointer without checking it.
        ASSERT_TRUE(WaitFor([] { return ScreenMap() != nullptr; }));
    }
};

TEST(ScreenPage, MadeFromTheProfile) {
    ScopedTempFolder temp("profile");
    std::string path = temp.File("screen.ini");
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the phone reads it.
    std::ofstream(path) << "[screen]\nwidth = 240\nheight = 320\ndpi = 96\norientation = 270\n"
                           "[modules]\nGX.dll = open-only\nddraw.dll = 0\n"
                           "[raw]\nformat = 2\n[ddraw]\nvidmem_free = 1000\n";
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone, path));
    ASSERT_TRUE(WaitFor([] { return ScreenMap() != nullptr; }));
    ScreenPage* page = ScreenMap();
    EXPECT_EQ(page->native_width, 240u);
    EXPECT_EQ(page->native_height, 320u);
    EXPECT_EQ(page->dpi, 96u);
    // Orientations are numbered 0, 1, 2 and 4 for 0, 90, 180 and 270 degrees, so 270 is stored as
    // 4.
    EXPECT_EQ(page->orientation.load(), 4u);
    EXPECT_EQ(ScreenGetSwitch(SW_GX), 2u);
    // The switch has the opposite sense to the profile: ddraw.dll = 0 turns the absent switch on.
    EXPECT_EQ(ScreenGetSwitch(SW_DDRAW_ABSENT), 1u);
    EXPECT_EQ(ScreenGetSwitch(SW_RAW_FORMAT), 2u);
    EXPECT_EQ(ScreenGetSwitch(SW_DDRAW_VIDMEM_FREE), 1000u);
    // The profile does not mention this one, so the value is the default.
    EXPECT_EQ(ScreenGetSwitch(SW_DDRAW_CAPS), 0x1C0u);
    int w, h;
    // The native size stays 240 by 320 whatever the orientation; only the user's view has its
    // sides swapped by the quarter turn.
    ASSERT_TRUE(ScreenUserViewSize(&w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    TestPhoneStop(phone);
}

TEST_F(ScreenOnPhone, RotationResizesFullScreenWindowsAndTellsEveryone) {
    HWND full = MakeWindow(0, 0, 480, 800);
    HWND small = MakeWindow(10, 10, 100, 100);
    ScreenPage* page = ScreenMap();
    uint32_t lost = page->lost_seq.load(), seq = page->rotation_seq.load();
    // 3 is not an orientation. The counters below rise by exactly one over both calls, so the
    // refused one must leave them alone.
    EXPECT_FALSE(ScreenRotate(3));
    ASSERT_TRUE(ScreenRotate(1));
    EXPECT_EQ(page->lost_seq.load(), lost + 1);
    EXPECT_EQ(page->rotation_seq.load(), seq + 1);
    RECT r;
    GetWindowRect(full, &r);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 480);
    GetWindowRect(small, &r);
    // The small window keeps its place and size: left 10 plus width 100 gives 110.
    EXPECT_EQ(r.right, 110);
    ASSERT_TRUE(WaitFor([&] {
        PumpMessages();
        return SeenFor(small).size() >= 1 && SeenFor(full).size() >= 3;
    }));
    // The full-screen window hears of its new place, then its size, then the setting.
    EXPECT_EQ(SeenFor(full), (std::vector<UINT>{kWindowPosChanged, WM_SIZE, WM_SETTINGCHANGE}));
    EXPECT_EQ(SeenFor(small), (std::vector<UINT>{WM_SETTINGCHANGE}));
    for (auto& s : g_seen) {
        if (s.hwnd == full && s.msg == WM_SIZE) {
            EXPECT_EQ(s.l, MAKELPARAM(800, 480));
        }
    }

    // A half turn keeps the size, but the window still hears of it: WM_SIZE with the same
    // size, as programs learn of every turn from it.
    g_seen.clear();
    // From 1 to 4 is 90 to 270 degrees, so the view stays 800 by 480.
    ASSERT_TRUE(ScreenRotate(4));
    ASSERT_TRUE(WaitFor([&] {
        PumpMessages();
        return SeenFor(full).size() >= 3;
    }));
    EXPECT_EQ(SeenFor(full), (std::vector<UINT>{kWindowPosChanged, WM_SIZE, WM_SETTINGCHANGE}));
    for (auto& s : g_seen) {
        if (s.hwnd == full && s.msg == WM_SIZE) {
            EXPECT_EQ(s.l, MAKELPARAM(800, 480));
        }
    }
    GetWindowRect(full, &r);
    EXPECT_EQ(r.right, 800);
    // The same orientation again does nothing.
    seq = page->rotation_seq.load();
    // Asking for the current orientation succeeds, but the unchanged counter shows that no turn
    // took place.
    ASSERT_TRUE(ScreenRotate(4));
    EXPECT_EQ(page->rotation_seq.load(), seq);
}

TEST_F(ScreenOnPhone, PenGoesToTheWindowInFrontInItsCoordinates) {
    HWND w = MakeWindow(40, 60, 200, 200);
    ASSERT_EQ(ScreenTouch(TOUCH_DOWN, 50, 70), w);
    ASSERT_EQ(ScreenTouch(TOUCH_MOVE, 55, 75), w);
    ASSERT_EQ(ScreenTouch(TOUCH_UP, 56, 76), w);
    ASSERT_TRUE(WaitFor([&] {
        PumpMessages();
        return SeenFor(w).size() >= 3;
    }));
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].msg, (UINT)WM_LBUTTONDOWN);
    // The window stands at 40, 60, so the press at 50, 70 arrives as 10, 10.
    EXPECT_EQ(g_seen[0].l, MAKELPARAM(10, 10));
    EXPECT_EQ(g_seen[1].msg, (UINT)WM_MOUSEMOVE);
    EXPECT_EQ(g_seen[1].l, MAKELPARAM(15, 15));
    EXPECT_EQ(g_seen[2].msg, (UINT)WM_LBUTTONUP);
    // On release no button is held any more, so the flags are zero.
    EXPECT_EQ(g_seen[2].w, 0u);
}

TEST_F(ScreenOnPhone, DragFollowsThePhonesClock) {
    HWND w = MakeWindow(0, 0, 480, 800);
    WireWriter freeze;
    LinkPutClockSet(freeze, LinkClockSet{CLOCK_FREEZE, 0});
    ASSERT_TRUE(LinkCall(OP_CLOCK_SET, freeze));
    std::string out;
    int status = -1;
    // The command returns only when the drag is over, so it runs on a thread of its own while this
    // one pumps messages and moves the clock. Its status and output are read only after the join.
    std::thread drag([&] {
        status = TestPhoneCtl(phone.phone, {"drag", "0", "0", "100", "0", "100"}, &out);
    });
    // The press comes as the drag reaches the phone; frozen, nothing follows it.
    // (EXPECT, not ASSERT, from here to the join: a joinable thread must not be left.)
    EXPECT_TRUE(WaitFor([&] {
        PumpMessages();
        return !SeenFor(w).empty();
    }));
    // Here running out of time is the wanted result: real time passes while the phone's clock
    // stands still.
    EXPECT_FALSE(WaitFor(
        [&] {
            PumpMessages();
            return SeenFor(w).size() > 1;
        },
        300));
    WireWriter step;
    LinkPutClockSet(step, LinkClockSet{CLOCK_ADVANCE, 100});
    ASSERT_TRUE(LinkCall(OP_CLOCK_SET, step));
    drag.join();
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(WaitFor([&] {
        PumpMessages();
        return !SeenFor(w).empty() && SeenFor(w).back() == WM_LBUTTONUP;
    }));
    auto seen = SeenFor(w);
    EXPECT_EQ(seen.front(), (UINT)WM_LBUTTONDOWN);
    // 100 ms at 20 ms a move makes 5 moves; with the press and the release that is 7 messages.
    EXPECT_EQ(seen.size(), 2u + 5u); // a move every 20 ms, then the release
    EXPECT_EQ(g_seen.back().l, MAKELPARAM(100, 0));
}

TEST_F(ScreenOnPhone, KeysByCapture) {
    HWND w = MakeWindow(0, 0, 480, 800);
    SetFocus(w);
    ScreenInputState s{};
    EXPECT_EQ(ScreenKey(0x25, true), (uint32_t)KEY_TO_WINDOW); // arrows always go to the window
    EXPECT_EQ(ScreenKey(0x70, true), (uint32_t)KEY_TO_SHELL);  // the soft key is the shell's
    ASSERT_TRUE(AllKeys(TRUE));
    ASSERT_TRUE(ScreenGetInputState(&s));
    EXPECT_EQ(s.capture_pid, LinkProcessId());
    EXPECT_EQ(ScreenKey(0x70, true), (uint32_t)KEY_TO_WINDOW);
    // The capture covers releases as well as presses.
    EXPECT_EQ(ScreenKey(0x73, false), (uint32_t)KEY_TO_WINDOW);
    EXPECT_EQ(ScreenKey(0xDF, true), (uint32_t)KEY_TO_SHELL); // power is never a window's
    ASSERT_TRUE(AllKeys(FALSE));
    EXPECT_EQ(ScreenKey(0x72, true), (uint32_t)KEY_TO_SHELL);
    ASSERT_TRUE(ScreenGetInputState(&s));
    EXPECT_EQ(s.capture_pid, 0u);
    // The three are 0x70 before the capture, 0xDF during it and 0x72 after it.
    EXPECT_EQ(s.shell_keys, 3u);
    EXPECT_EQ(s.last_shell_key, 0x72u);
    // The window gets the other three: 0x25 and 0x70 pressed, and 0x73 released.
    ASSERT_TRUE(WaitFor([&] {
        PumpMessages();
        return SeenFor(w).size() >= 3;
    }));
    EXPECT_EQ(g_seen[0].w, 0x25u);
    EXPECT_EQ(g_seen[1].w, 0x70u);
    EXPECT_EQ(g_seen[2].msg, (UINT)WM_KEYUP);
}

TEST_F(ScreenOnPhone, ControlToolCommands) {
    std::string png = phone.phone.folder + "/screen.png", out;
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"rotate", "90"}, &out), 0);
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"screenshot", png}, &out), 0);
    EXPECT_EQ(out, "800x480\n");
    std::ifstream f(png, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    // A PNG file begins with a byte that is not text, followed by these three letters. The buffer
    // starts zeroed, so a missing file fails here too.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_EQ(TestPhoneCtl(phone.phone, {"rotate", "45"}), 1);
    EXPECT_EQ(TestPhoneCtl(phone.phone, {"key", "nosuchkey"}), 1);
    EXPECT_EQ(TestPhoneCtl(phone.phone, {"touch", "1"}), 1);
    EXPECT_EQ(TestPhoneCtl(phone.phone, {"screen", "set", "raw.padded", "1"}), 0);
    EXPECT_EQ(ScreenGetSwitch(SW_RAW_PADDED), 1u);
    EXPECT_EQ(TestPhoneCtl(phone.phone, {"screen", "set", "nonsense", "1"}), 1);
    uint32_t lost = ScreenMap()->lost_seq.load();
    EXPECT_EQ(TestPhoneCtl(phone.phone, {"screen", "lost"}), 0);
    EXPECT_EQ(ScreenMap()->lost_seq.load(), lost + 1);
}

} // namespace
