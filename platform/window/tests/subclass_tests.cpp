// Subclassing across programs: the window's messages wait in its own thread's queue
// and meet the procedure chain when they are taken, so a subclasser that stops taking
// messages blocks them only up to a deadline, and one that dies loses nothing.
#include "window/window.h"

#include "base/errors.h"
#include "peer_protocol.h"
#include "test_phone.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <future>
#include <mutex>

namespace {

bool Clock(TestPhone& phone, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"clock"};
    all.insert(all.end(), args.begin(), args.end());
    return TestPhoneCtl(phone, all) == 0;
}

std::string Hex(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

// A: a window of this program; B: window_peer, which subclasses it.
class Subclassed : public ::testing::Test {
  protected:
    ScopedTestPhone p;
    WindowThread a;
    LONG_PTR own = 0;
    int b_pid = -1;

    void SetUp() override {
        ASSERT_TRUE(PhoneReady(p));
        ASSERT_TRUE(WindowThreadStart(a, u"Subclassed"));
        own = GetWindowLongW(a.hwnd, GWL_WNDPROC);
        ASSERT_NE(own, 0);
    }
    void TearDown() override {
        if (b_pid > 0) kill(b_pid, SIGKILL);
        Clock(p.phone, {"run"});
        WindowThreadStop(a);
    }

    // B subclasses A and then takes no messages (hang) or goes on taking them.
    void SubclassBy(const char* how) {
        b_pid = TestPhoneSpawn(p.phone, WINDOW_PEER, {"subclass", "TestWindow", how});
        ASSERT_TRUE(WaitFor([&] { return GetWindowLongW(a.hwnd, GWL_WNDPROC) != own; }));
    }
    bool SeesJournal(const std::string& text) {
        return WaitFor(
            [&] { return CtlOutput(p.phone, {"journal"}).find(text) != std::string::npos; });
    }
};

TEST_F(Subclassed, PostsReachTheWindowWhenItsSubclasserIsKilled) {
    SubclassBy("hang");
    for (int i = 0; i < 5; i++)
        ASSERT_TRUE(PostMessageW(a.hwnd, WM_USER + 1, i, 0));
    // The first is with B, which does not take it; the others wait behind it in A's queue.
    ASSERT_TRUE(SeesJournal("dispatch "));
    kill(b_pid, SIGKILL);
    ASSERT_TRUE(WaitForMessage(a, WM_USER + 1, 5));
    auto seen = WindowThreadSeenOf(a, WM_USER + 1);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(seen[i].w, (WPARAM)i);
    EXPECT_TRUE(WaitFor([&] { return GetWindowLongW(a.hwnd, GWL_WNDPROC) == own; }));
    EXPECT_EQ(SendMessageW(a.hwnd, PEER_DOUBLE, 0, 21), 42);
}

TEST_F(Subclassed, ASendThroughASubclasserThatTakesNothingEndsAtItsDeadline) {
    SubclassBy("hang");
    ASSERT_TRUE(Clock(p.phone, {"freeze"}));
    // SendMessageTimeout: its own limit.
    std::atomic<int> stage{0};
    LRESULT ok = -1;
    DWORD error = 0;
    DWORD_PTR result = 7;
    std::thread sender([&] {
        ok = SendMessageTimeoutW(a.hwnd, PEER_DOUBLE, 0, 21, SMTO_NORMAL, 500, &result);
        error = GetLastError();
        stage = 1;
    });
    ASSERT_TRUE(SeesJournal(" -> " + Hex(a.hwnd) + " TestWindow 0x8003 0x0 0x15"));
    ASSERT_TRUE(Clock(p.phone, {"advance", "499"}));
    EXPECT_FALSE(WaitFor([&] { return stage == 1; }, 200));
    ASSERT_TRUE(Clock(p.phone, {"advance", "1"}));
    ASSERT_TRUE(WaitFor([&] { return stage == 1; }));
    sender.join();
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(error, (DWORD)ERROR_TIMEOUT);
    EXPECT_EQ(result, 7u);

    // A plain send waits no longer than a subclass may take.
    LRESULT plain = -1;
    std::thread plain_sender([&] {
        plain = SendMessageW(a.hwnd, PEER_DOUBLE, 0, 5);
        error = GetLastError();
        stage = 2;
    });
    ASSERT_TRUE(SeesJournal(" -> " + Hex(a.hwnd) + " TestWindow 0x8003 0x0 0x5"));
    ASSERT_TRUE(Clock(p.phone, {"advance", "2000"}));
    ASSERT_TRUE(WaitFor([&] { return stage == 2; }));
    plain_sender.join();
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(error, (DWORD)ERROR_TIMEOUT);

    // B has taken nothing for 5 s: SMTO_ABORTIFHUNG does not wait at all.
    ASSERT_TRUE(Clock(p.phone, {"advance", "5000"}));
    EXPECT_EQ(SendMessageTimeoutW(a.hwnd, PEER_DOUBLE, 0, 1, SMTO_ABORTIFHUNG, 60000, &result), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);

    kill(b_pid, SIGKILL);
    EXPECT_TRUE(WaitFor([&] { return GetWindowLongW(a.hwnd, GWL_WNDPROC) == own; }));
    ok = SendMessageTimeoutW(a.hwnd, PEER_DOUBLE, 0, 21, SMTO_NORMAL, 500, &result);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(result, 42u);
}

TEST_F(Subclassed, ASubclasserThatTakesMessagesSeesPostsAndSendsInTurn) {
    SubclassBy("pump");
    ASSERT_TRUE(PostMessageW(a.hwnd, WM_USER + 2, 1, 0));
    ASSERT_TRUE(WaitForMessage(a, WM_USER + 2));
    EXPECT_EQ(WindowThreadSeenOf(a, WM_USER + 2)[0].thread, a.id);
    EXPECT_TRUE(SeesJournal("dispatch "));
    EXPECT_EQ(SendMessageW(a.hwnd, PEER_DOUBLE, 0, 21), 42);
    // Timers and paints of A meet the chain too.
    ASSERT_EQ(WindowThreadRun(a, [&] { return (LRESULT)SetTimer(a.hwnd, 4, 10, nullptr); }), 4);
    ASSERT_TRUE(WaitForMessage(a, WM_TIMER));
    WindowThreadRun(a, [&] { return (LRESULT)KillTimer(a.hwnd, 4); });
    EXPECT_TRUE(SeesJournal("TestWindow 0x113 0x4"));
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST(SubclassRestore, TakesEffectForTheNextMessageTakenEvenIfQueuedBefore) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread a;
    ASSERT_TRUE(WindowThreadStart(a, u"Restored", false, true)); // takes nothing yet
    LONG_PTR own = GetWindowLongW(a.hwnd, GWL_WNDPROC);
    int b = TestPhoneSpawn(p.phone, WINDOW_PEER, {"subclass", "TestWindow", "pump"});
    ASSERT_TRUE(WaitFor([&] { return GetWindowLongW(a.hwnd, GWL_WNDPROC) != own; }));
    // Queued while B's procedure is on top: the first makes B restore A's.
    ASSERT_TRUE(PostMessageW(a.hwnd, PEER_RESTORE, 0, 0));
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(PostMessageW(a.hwnd, WM_USER + 3, i, 0));
    WindowThreadOpen(a);
    ASSERT_TRUE(WaitForMessage(a, WM_USER + 3, 3));
    EXPECT_EQ(GetWindowLongW(a.hwnd, GWL_WNDPROC), own);
    EXPECT_TRUE(WindowThreadSeenOf(a, PEER_RESTORE).empty()); // B kept that one
    // Only the first went through B.
    std::string journal = CtlOutput(p.phone, {"journal"});
    EXPECT_EQ(Count(journal, "dispatch "), 1u) << journal;
    kill(b, SIGKILL);
    WindowThreadStop(a);
}

std::mutex g_seen_lock;
std::vector<WPARAM> g_desktop_posts;
LONG_PTR g_desktop_prev = 0;

LRESULT CALLBACK DesktopSub(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_APP + 50) {
        std::lock_guard<std::mutex> lock(g_seen_lock);
        g_desktop_posts.push_back(w);
    }
    return CallWindowProcW((WNDPROC)g_desktop_prev, hwnd, msg, w, l);
}

TEST(SubclassedPhoneWindows, WaitForABusySubclasserInOrderWithoutADeadline) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    HWND desktop = GetDesktopWindow();
    g_desktop_posts.clear();
    ASSERT_TRUE(Clock(p.phone, {"freeze"}));
    std::promise<void> subclassed, go;
    std::thread sub([&] {
        g_desktop_prev = SetWindowLongW(desktop, GWL_WNDPROC, (LONG_PTR)DesktopSub);
        subclassed.set_value();
        go.get_future().wait(); // busy: takes no message for a long while
        WaitFor([] {
            MSG m;
            while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) {
            }
            std::lock_guard<std::mutex> lock(g_seen_lock);
            return g_desktop_posts.size() >= 3;
        });
        SetWindowLongW(desktop, GWL_WNDPROC, g_desktop_prev);
    });
    subclassed.get_future().wait();
    ASSERT_NE(g_desktop_prev, 0);
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(PostMessageW(desktop, WM_APP + 50, i, 0));
    ASSERT_TRUE(Clock(p.phone, {"advance", "60000"})); // far past any deadline
    go.set_value();
    sub.join();
    std::vector<WPARAM> expected = {0, 1, 2};
    EXPECT_EQ(g_desktop_posts, expected);
}

} // namespace
