// The low-level keyboard hook chain: every key passes the hooks of every program
// before a window sees it; a hook that keeps a key keeps it from the windows, one that
// takes too long is passed over, one whose program ends drops out.
#include "window/window.h"

#include "base/errors.h"
#include "peer_protocol.h"
#include "screen/input.h"
#include "screen/screen_ops.h"
#include "test_phone.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <future>
#include <mutex>

namespace {

// The newline at the end keeps "hooks 1" from matching "hooks 10". The status is polled because a
// spawned or killed program changes the count only some time later.
bool Hooks(TestPhone& phone, int n) {
    std::string line = "hooks " + std::to_string(n) + "\n";
    return WaitFor([&] { return CtlOutput(phone, {"status"}).find(line) != std::string::npos; });
}

TEST(KeyboardHooks, AHookSeesEveryKeyFirstAndKeepsTheOnesItTakes) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Keys", true));
    // Keys go to the window in front, so pressing one before this holds could miss it.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == w.hwnd; }));
    // The other program installs a hook that keeps 0x75 and reports the keys it sees to the window
    // as PEER_RESULT.
    int pid = TestPhoneSpawn(p.phone, WINDOW_PEER, {"hook", "0x75"});
    ASSERT_TRUE(Hooks(p.phone, 1));

    EXPECT_EQ(ScreenKey(0x75, true), (uint32_t)KEY_SWALLOWED);
    EXPECT_EQ(ScreenKey(0x41, true), (uint32_t)KEY_TO_WINDOW);
    EXPECT_EQ(ScreenKey(0x41, false), (uint32_t)KEY_TO_WINDOW);
    ASSERT_TRUE(WaitForMessage(w, WM_KEYUP));
    auto downs = WindowThreadSeenOf(w, WM_KEYDOWN);
    // The release of 0x41 has arrived by now, so an earlier press of 0x75 would be here too. A
    // single WM_KEYDOWN shows that the hook kept it.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].w, 0x41u);
    // The hook saw all three, in order, a release marked as one.
    ASSERT_TRUE(WaitForMessage(w, PEER_RESULT, 3));
    auto seen = WindowThreadSeenOf(w, PEER_RESULT);
    EXPECT_EQ(seen[0].w, (WPARAM)WM_KEYDOWN);
    EXPECT_EQ(seen[0].l, 0x75);
    EXPECT_EQ(seen[1].l, 0x41);
    EXPECT_EQ(seen[2].w, (WPARAM)WM_KEYUP);
    // The key sits in the low 16 bits and the flags above them: 0x41 with LLKHF_UP (0x80) gives
    // 0x800041.
    EXPECT_EQ(seen[2].l, 0x41 | (LLKHF_UP << 16));

    // The program dies without unhooking, so the count can fall to 0 only if the phone drops the
    // hook itself.
    kill(pid, SIGKILL);
    ASSERT_TRUE(Hooks(p.phone, 0));
    EXPECT_EQ(ScreenKey(0x75, true), (uint32_t)KEY_TO_WINDOW);
    WindowThreadStop(w);
}

std::mutex g_order_lock;
std::string g_order;

LRESULT CALLBACK HookA(int code, WPARAM w, LPARAM l) {
    {
        std::lock_guard<std::mutex> lock(g_order_lock);
        g_order += "A";
    }
    return CallNextHookEx(0, code, w, l);
}

// The lock is let go before the next hook is called, because HookA takes the same mutex and
// std::mutex is not recursive. Returning what CallNextHookEx gives leaves the fate of the key to
// the rest of the chain.
LRESULT CALLBACK HookB(int code, WPARAM w, LPARAM l) {
    {
        std::lock_guard<std::mutex> lock(g_order_lock);
        g_order += "B";
    }
    return CallNextHookEx(0, code, w, l);
}

TEST(KeyboardHooks, TheChainRunsNewestFirstAcrossPrograms) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Keys", true));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == w.hwnd; }));
    int pid = TestPhoneSpawn(p.phone, WINDOW_PEER, {"hook", "0x75"});
    ASSERT_TRUE(Hooks(p.phone, 1));
    g_order.clear();
    // These two go in after the other program's hook, and b after a, which makes the order b, a,
    // peer.
    HHOOK a = SetWindowsHookExW(WH_KEYBOARD_LL, HookA, 0, 0);
    HHOOK b = SetWindowsHookExW(WH_KEYBOARD_LL, HookB, 0, 0);
    ASSERT_TRUE(a && b);
    // B, then A (both of this program), then the other program's hook, which keeps 0x75.
    EXPECT_EQ(ScreenKey(0x75, true), (uint32_t)KEY_SWALLOWED);
    ASSERT_TRUE(WaitForMessage(w, PEER_RESULT));
    EXPECT_EQ(ScreenKey(0x41, true), (uint32_t)KEY_TO_WINDOW);
    ASSERT_TRUE(WaitForMessage(w, PEER_RESULT, 2));
    {
        std::lock_guard<std::mutex> lock(g_order_lock);
        // Two presses, each passing B and then A. The swallowed one counts too, as the peer that
        // kept it comes last.
        EXPECT_EQ(g_order, "BABA");
    }
    EXPECT_TRUE(UnhookWindowsHookEx(b));
    EXPECT_TRUE(UnhookWindowsHookEx(a));
    kill(pid, SIGKILL);
    WindowThreadStop(w);
}

std::atomic<int> g_slow_calls{0};
std::promise<void> g_release;
std::shared_future<void> g_released;

// Blocks until the test fulfils g_release, so the test alone decides when the hook answers.
LRESULT CALLBACK SlowHook(int, WPARAM, LPARAM) {
    g_slow_calls++;
    g_released.wait();
    return 1; // would keep the key, had it answered in time
}

TEST(KeyboardHooks, AHookThatTakesTooLongIsPassedOver) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Keys", true));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == w.hwnd; }));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "freeze"}), 0);
    g_slow_calls = 0;
    // A promise can be fulfilled only once, so each run needs a new one, in place before the hook
    // can be called.
    g_release = std::promise<void>();
    g_released = g_release.get_future().share();
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, SlowHook, 0, 0);
    ASSERT_NE(hook, 0u);
    EXPECT_EQ(SetWindowsHookExW(2, SlowHook, 0, 0), 0u); // only the low-level keyboard hook
    // 99 stands for "no route yet"; ScreenKey overwrites it when it returns.
    std::atomic<uint32_t> route{99};
    // ScreenKey does not return while the hook is being waited for, so it needs a thread of its
    // own while the test moves the clock.
    std::thread presser([&] { route = ScreenKey(0x42, true); });
    // The clock may move only once the hook has been entered, or the advance would not count
    // against it.
    ASSERT_TRUE(WaitFor([] { return g_slow_calls == 1; }));
    // The limit is 2000 ms on the phone's clock: after 1999 the key is still held, and one more
    // lets it through.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1999"}), 0);
    EXPECT_FALSE(WaitFor([&] { return route != 99; }, 200));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1"}), 0);
    EXPECT_TRUE(WaitFor([&] { return route == KEY_TO_WINDOW; }));
    presser.join();
    // The hook's answer of 1 comes only now, after the key has been routed to the window, and so
    // changes nothing.
    g_release.set_value();
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
    EXPECT_EQ(ScreenKey(0x43, true), (uint32_t)KEY_TO_WINDOW);
    // The count is still 1 because the second key was pressed after the hook had been removed.
    EXPECT_EQ(g_slow_calls, 1);
    WindowThreadStop(w);
}

} // namespace
