// Messages in one program: sends and posts between threads, peeking, the order of
// retrieval, timers on the phone's clock, painting and broadcasts.
#include "window/window.h"

#include "base/errors.h"
#include "peer_protocol.h"
#include "test_phone.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

bool Clock(TestPhone& phone, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"clock"};
    all.insert(all.end(), args.begin(), args.end());
    return TestPhoneCtl(phone, all) == 0;
}

// Keeps the order and any repeats, and drops other messages so that they cannot upset a comparison
// of sequences.
std::vector<UINT> Numbers(const std::vector<SeenMessage>& seen, const std::vector<UINT>& keep) {
    std::vector<UINT> out;
    for (auto& s : seen)
        if (std::find(keep.begin(), keep.end(), s.msg) != keep.end()) out.push_back(s.msg);
    return out;
}

TEST(WindowMessages, SendsAndPostsBetweenThreads) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Receiver"));
    // The window answers PEER_DOUBLE with twice its lparam, so 42 shows that both the argument and
    // the result crossed between the threads.
    EXPECT_EQ(SendMessageW(w.hwnd, PEER_DOUBLE, 0, 21), 42);
    // From the window's own thread the procedure is called directly.
    EXPECT_EQ(WindowThreadRun(w, [&] { return SendMessageW(w.hwnd, PEER_DOUBLE, 0, 5); }), 10);
    // The negative lparam checks that the sign survives the widening to 64 bits on the wire.
    ASSERT_TRUE(PostMessageW(w.hwnd, WM_USER + 1, 3, -4));
    ASSERT_TRUE(WaitForMessage(w, WM_USER + 1));
    auto seen = WindowThreadSeenOf(w, WM_USER + 1)[0];
    EXPECT_EQ(seen.w, 3u);
    EXPECT_EQ(seen.l, -4);
    EXPECT_EQ(seen.thread, w.id);
    WindowThreadStop(w);
}

TEST(WindowMessages, AQueueNobodyReadsStopsGrowing) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread w;
    // The last argument keeps the window's thread from reading its queue until WindowThreadOpen.
    ASSERT_TRUE(WindowThreadStart(w, u"Stuck", false, true));
    int accepted = 0;
    // The bound of 20000 ends the loop even if the queue never refuses a message.
    while (accepted < 20000 && PostMessageW(w.hwnd, WM_USER, accepted, 0))
        accepted++;
    EXPECT_EQ(accepted, 10000);
    EXPECT_EQ(GetLastError(), 1816u);
    WindowThreadOpen(w);
    // Once all 10000 have been handled there is room again, so the next post is accepted.
    ASSERT_TRUE(WaitForMessage(w, WM_USER, 10000));
    EXPECT_TRUE(PostMessageW(w.hwnd, WM_USER, 0, 0));
    WindowThreadStop(w);
}

LRESULT CALLBACK QuietProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

TEST(WindowMessages, PeekHonoursFiltersAndRemoval) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WNDCLASSW wc{};
    wc.lpfnWndProc = QuietProc;
    wc.lpszClassName = u"Quiet";
    RegisterClassW(&wc);
    // This thread owns the window and retrieves its messages itself. The window is not made
    // visible, so no paint falls due to disturb the peeks that must find nothing.
    HWND h = CreateWindowExW(0, u"Quiet", u"", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(PostMessageW(h, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessageW(h, WM_USER + 5, 5, 0));
    ASSERT_TRUE(PostMessageW(0, WM_USER + 9, 9, 0)); // to the thread itself
    MSG m;
    // Found ahead of the older WM_USER + 1 because of the filter, and left in the queue, so the
    // next peek finds it again.
    ASSERT_TRUE(PeekMessageW(&m, 0, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 5u);
    ASSERT_TRUE(PeekMessageW(&m, h, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(m.hwnd, h);
    EXPECT_FALSE(PeekMessageW(&m, 0, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    // A range of 0 to 0 means no filter, so what is left comes in the order it was posted: + 1,
    // then + 9.
    ASSERT_TRUE(PeekMessageW(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 1);
    ASSERT_TRUE(PeekMessageW(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 9);
    EXPECT_EQ(m.hwnd, 0u);
    EXPECT_FALSE(PeekMessageW(&m, 0, 0, 0, PM_REMOVE));
    PostQuitMessage(3);
    // GetMessageW returns FALSE for WM_QUIT, and the exit code travels in wParam.
    EXPECT_EQ(GetMessageW(&m, 0, 0, 0), FALSE);
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST(WindowMessages, TimersFollowTheFrozenClock) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    ASSERT_TRUE(Clock(p.phone, {"freeze"}));
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Timed"));
    ASSERT_EQ(WindowThreadRun(w, [&] { return (LRESULT)SetTimer(w.hwnd, 1, 1000, nullptr); }), 1);
    // Real time passes during this wait while the phone's clock stands still, so a timer running
    // on real time would not be caught here but a paused one must stay silent.
    EXPECT_FALSE(WaitForMessage(w, WM_TIMER, 1, 300));
    ASSERT_TRUE(Clock(p.phone, {"advance", "999"}));
    EXPECT_FALSE(WaitForMessage(w, WM_TIMER, 1, 100));
    // 999 and 1 make up the full period of 1000, so the timer falls due exactly here.
    ASSERT_TRUE(Clock(p.phone, {"advance", "1"}));
    ASSERT_TRUE(WaitForMessage(w, WM_TIMER));
    EXPECT_FALSE(WaitForMessage(w, WM_TIMER, 2, 200)); // once, not again while frozen
    EXPECT_EQ(WindowThreadSeenOf(w, WM_TIMER)[0].w, 1u);
    // Late by three periods: still one message.
    ASSERT_TRUE(Clock(p.phone, {"advance", "3000"}));
    ASSERT_TRUE(WaitForMessage(w, WM_TIMER, 2));
    EXPECT_FALSE(WaitForMessage(w, WM_TIMER, 3, 200));
    ASSERT_TRUE(WindowThreadRun(w, [&] { return (LRESULT)KillTimer(w.hwnd, 1); }));
    ASSERT_TRUE(Clock(p.phone, {"advance", "5000"}));
    // Five more periods have gone by, yet the count stays at two because the timer was killed
    // first.
    EXPECT_FALSE(WaitForMessage(w, WM_TIMER, 3, 200));
    WindowThreadStop(w);
}

std::atomic<int> g_timer_calls{0};
std::thread::id g_timer_thread;
// The thread id is stored before the atomic count goes up, so a test that has seen the count reach
// 1 can read the id without a race.
void CALLBACK CountingTimer(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER && id == 8) {
        g_timer_thread = std::this_thread::get_id();
        g_timer_calls++;
    }
}

TEST(WindowMessages, TimerFromAWorkerThreadFiresInTheWindowsThread) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    ASSERT_TRUE(Clock(p.phone, {"freeze"}));
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Interface"));
    g_timer_calls = 0;
    // This thread plays the worker.
    EXPECT_EQ(SetTimer(w.hwnd, 7, 0, nullptr), 7u);
    EXPECT_EQ(SetTimer(w.hwnd, 8, 0, CountingTimer), 8u);
    ASSERT_TRUE(WaitForMessage(w, WM_TIMER));
    // Only timer 7 has no callback, so its message reaches the window's procedure; timer 8 goes to
    // CountingTimer instead.
    EXPECT_EQ(WindowThreadSeenOf(w, WM_TIMER)[0].w, 7u);
    EXPECT_EQ(WindowThreadSeenOf(w, WM_TIMER)[0].thread, w.id);
    ASSERT_TRUE(WaitFor([] { return g_timer_calls == 1; }));
    EXPECT_EQ(g_timer_thread, w.id);
    EXPECT_TRUE(KillTimer(w.hwnd, 7));
    EXPECT_TRUE(KillTimer(w.hwnd, 8));
    // The timer is already gone, so killing it again fails.
    EXPECT_FALSE(KillTimer(w.hwnd, 8));
    WindowThreadStop(w);
}

TEST(WindowMessages, SentBeforePostedBeforeTimerBeforePaint) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    ASSERT_TRUE(Clock(p.phone, {"freeze"}));
    WindowThread w;
    // The thread does not read its queue yet, so all four kinds of message can pile up before the
    // first one is retrieved.
    ASSERT_TRUE(WindowThreadStart(w, u"Queue", true, true)); // visible: a paint is due
    ASSERT_EQ(SetTimer(w.hwnd, 3, 10, nullptr), 3u);
    ASSERT_TRUE(Clock(p.phone, {"advance", "10"}));
    ASSERT_TRUE(PostMessageW(w.hwnd, WM_USER + 20, 0, 0));
    LRESULT sent = 0;
    // The send blocks until the window's thread handles it, so it needs a thread of its own.
    std::thread sender([&] { sent = SendMessageW(w.hwnd, PEER_DOUBLE, 0, 4); });
    // The post is already queued; the count of 2 shows that the send has arrived as well. Opening
    // the queue earlier could let the posted message go first.
    ASSERT_TRUE(WaitFor([&] {
        return CtlOutput(p.phone, {"status"}).find("messages waiting 2") != std::string::npos;
    }));
    WindowThreadOpen(w);
    sender.join();
    EXPECT_EQ(sent, 8);
    // The paint is expected last, so once it has been seen the other three should be in the list.
    ASSERT_TRUE(WaitForMessage(w, WM_PAINT));
    std::vector<UINT> order =
        Numbers(WindowThreadSeen(w), {PEER_DOUBLE, WM_USER + 20, WM_TIMER, WM_PAINT});
    std::vector<UINT> expected = {PEER_DOUBLE, WM_USER + 20, WM_TIMER, WM_PAINT};
    EXPECT_EQ(order, expected);
    KillTimer(w.hwnd, 3);
    WindowThreadStop(w);
}

TEST(WindowMessages, PaintingValidatesAndErasesOnce) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Painted", true));
    ASSERT_TRUE(WaitForMessage(w, WM_PAINT)); // shown: painted once
    ASSERT_TRUE(WaitForMessage(w, WM_ERASEBKGND));
    EXPECT_FALSE(WaitForMessage(w, WM_PAINT, 2, 200));
    // Without the erase flag the window is painted again, but the count of WM_ERASEBKGND stays at
    // one.
    ASSERT_TRUE(InvalidateRect(w.hwnd, nullptr, FALSE));
    ASSERT_TRUE(WaitForMessage(w, WM_PAINT, 2));
    EXPECT_FALSE(WaitForMessage(w, WM_ERASEBKGND, 2, 200));
    // UpdateWindow paints at once, inside the call.
    ASSERT_TRUE(InvalidateRect(w.hwnd, nullptr, TRUE));
    WindowThreadRun(w, [&] { return (LRESULT)UpdateWindow(w.hwnd); });
    // Checked without waiting, since the paint must be over when UpdateWindow returns: paints go
    // from 2 to 3 and erases from 1 to 2.
    EXPECT_EQ(WindowThreadSeenOf(w, WM_PAINT).size(), 3u);
    EXPECT_EQ(WindowThreadSeenOf(w, WM_ERASEBKGND).size(), 2u);
    // The paint inside UpdateWindow has cleared the invalid flag, so the queue yields no further
    // WM_PAINT.
    EXPECT_FALSE(WaitForMessage(w, WM_PAINT, 4, 200));
    WindowThreadStop(w);
}

TEST(WindowMessages, BroadcastReachesEveryTopLevelWindow) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread one, two;
    ASSERT_TRUE(WindowThreadStart(one, u"One"));
    ASSERT_TRUE(WindowThreadStart(two, u"Two"));
    // The two broadcasts carry different wparams, 0x3002 for the post and 0x3003 for the send, so
    // the checks can tell them apart. Each window must receive both.
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, 0x3002, 0));
    EXPECT_EQ(SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, 0x3003, 0), 0);
    ASSERT_TRUE(WaitForMessage(one, WM_SETTINGCHANGE, 2));
    ASSERT_TRUE(WaitForMessage(two, WM_SETTINGCHANGE, 2));
    EXPECT_EQ(WindowThreadSeenOf(one, WM_SETTINGCHANGE)[0].w, 0x3002u);
    EXPECT_EQ(WindowThreadSeenOf(two, WM_SETTINGCHANGE)[1].w, 0x3003u);
    WindowThreadStop(one);
    WindowThreadStop(two);
}

} // namespace
