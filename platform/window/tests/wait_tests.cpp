// Messages to threads, notifications, registered message numbers, waits on objects
// and messages together, timer callbacks and the limits of one program.
#include "window/window.h"

#include "base/errors.h"
#include "kernel/handle.h"
#include "kernel/sync.h"
#include "kernel/thread.h"
#include "peer_protocol.h"
#include "test_phone.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <future>

namespace {

TEST(ThreadMessages, PostThreadMessageReachesTheThreadsQueue) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    std::promise<DWORD> id;
    MSG first{}, second{};
    BOOL first_got = -1, second_got = -1;
    std::promise<void> posted;
    std::thread worker([&] {
        PeekMessageW(&first, 0, 0, 0, PM_NOREMOVE); // on the phone before its id is known
        id.set_value(GetCurrentThreadId());
        posted.get_future().wait();
        first_got = GetMessageW(&first, 0, 0, 0);
        second_got = GetMessageW(&second, 0, 0, 0);
    });
    DWORD tid = id.get_future().get();
    EXPECT_TRUE(PostThreadMessageW(tid, WM_APP + 40, 9, 0));
    // WM_QUIT posted to a thread ends its loop, as PostQuitMessage would.
    EXPECT_TRUE(PostThreadMessageW(tid, WM_QUIT, 4, 0));
    posted.set_value();
    worker.join();
    EXPECT_EQ(first_got, TRUE);
    EXPECT_EQ(first.message, (UINT)WM_APP + 40);
    EXPECT_EQ(first.hwnd, 0u);
    EXPECT_EQ(first.wParam, 9u);
    EXPECT_EQ(second_got, FALSE);
    EXPECT_EQ(second.message, (UINT)WM_QUIT);
    EXPECT_EQ(second.wParam, 4u);
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_THREAD_ID);
}

TEST(ThreadMessages, SendNotifyDoesNotWaitForTheReceiver) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Notified", false, true)); // takes nothing yet
    EXPECT_TRUE(SendNotifyMessageW(w.hwnd, WM_APP + 41, 1, 0));
    WindowThreadOpen(w);
    ASSERT_TRUE(WaitForMessage(w, WM_APP + 41));
    // From the window's own thread the procedure runs inside the call.
    EXPECT_EQ(WindowThreadRun(w,
                              [&] {
                                  SendNotifyMessageW(w.hwnd, WM_APP + 42, 2, 0);
                                  return (LRESULT)WindowThreadSeenOf(w, WM_APP + 42).size();
                              }),
              1);
    EXPECT_FALSE(SendNotifyMessageW(0x7FFFFFF0, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    WindowThreadStop(w);
}

TEST(ThreadMessages, RegisteredMessagesAreOneTablePerPhone) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    UINT a = RegisterWindowMessageW(u"Veyra.Test.Ping");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(u"VEYRA.test.PING"), a);
    EXPECT_NE(RegisterWindowMessageW(u"Veyra.Test.Pong"), a);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
    // Another program gets the same number.
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Atoms"));
    TestPhoneSpawn(p.phone, WINDOW_PEER, {"atom", "veyra.test.ping"});
    ASSERT_TRUE(WaitForMessage(w, PEER_RESULT));
    EXPECT_EQ(WindowThreadSeenOf(w, PEER_RESULT)[0].l, (LPARAM)a);
    WindowThreadStop(w);
}

LRESULT CALLBACK QuietProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

HWND QuietWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = QuietProc;
    wc.lpszClassName = u"QuietWait";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"QuietWait", u"", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
}

TEST(ThreadMessages, MsgWaitEndsOnAnObjectOrAMessageOfTheKindsAskedFor) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    HWND h = QuietWindow();
    ASSERT_NE(h, 0u);
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(ev, 0u);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(ev));
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    // Auto-reset: taken by the wait.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);

    ASSERT_TRUE(PostMessageW(h, WM_APP + 43, 0, 0));
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_TIMER), WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_POSTMESSAGE),
              WAIT_OBJECT_0 + 1);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_APP + 43);

    // A timer set from another thread, before or while this one waits, ends the wait
    // when it comes due.
    std::thread setter([&] { SetTimer(h, 5, 20, nullptr); });
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_TIMER, 0), WAIT_OBJECT_0);
    setter.join();
    ASSERT_TRUE(PeekMessageW(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
    KillTimer(h, 5);
    // Messages sent to the waiting thread are handled inside the wait.
    std::atomic<LRESULT> sent{0};
    std::thread sender([&] { sent = SendMessageW(h, WM_APP + 44, 0, 0); });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE),
              WAIT_OBJECT_0);
    sender.join();
    CloseHandle(ev);
    DestroyWindow(h);
}

std::atomic<int> g_callback_calls{0};
void CALLBACK OwnTimer(HWND, UINT, UINT_PTR, DWORD) {
    g_callback_calls++;
}

TEST(TimerCallbacks, OnlyThoseThisProgramSetAreCalled) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    g_callback_calls = 0;
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Timers"));
    // A posted WM_TIMER with an address in lParam is a plain message, not a call.
    ASSERT_TRUE(PostMessageW(w.hwnd, WM_TIMER, 6, 0x1234));
    ASSERT_TRUE(WaitForMessage(w, WM_TIMER));
    EXPECT_EQ(WindowThreadSeenOf(w, WM_TIMER)[0].l, 0x1234);
    // Not even with a callback of this program, for a timer it did not set so.
    ASSERT_TRUE(PostMessageW(w.hwnd, WM_TIMER, 6, (LPARAM)OwnTimer));
    ASSERT_TRUE(WaitForMessage(w, WM_TIMER, 2));
    EXPECT_EQ(g_callback_calls, 0);
    ASSERT_EQ(SetTimer(w.hwnd, 6, 10, OwnTimer), 6u);
    EXPECT_TRUE(WaitFor([] { return g_callback_calls > 0; }));
    KillTimer(w.hwnd, 6);
    WindowThreadStop(w);
}

TEST(ProgramLimits, TimersPerProgramAreCapped) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    HWND h = QuietWindow();
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(TestPhoneCtl(p.phone, {"clock", "freeze"}) == 0);
    UINT_PTR id = 1;
    while (id <= 2000 && SetTimer(h, id, 60000, nullptr) == id)
        id++;
    EXPECT_EQ(id, 1025u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(SetTimer(h, 1, 1000, nullptr), 1u); // setting one again takes no room
    ASSERT_TRUE(KillTimer(h, 1));
    EXPECT_EQ(SetTimer(h, 5000, 1000, nullptr), 5000u);
    // The window's timers go with it.
    DestroyWindow(h);
    h = QuietWindow();
    EXPECT_EQ(SetTimer(h, 7, 1000, nullptr), 7u);
    DestroyWindow(h);
}

size_t WindowCount(TestPhone& phone) {
    std::string status = CtlOutput(phone, {"status"});
    size_t at = status.find("windows ");
    return at == std::string::npos ? SIZE_MAX : std::stoul(status.substr(at + 8));
}

TEST(ProgramLimits, FiveProgramsAtTheWindowCapEndAtOnce) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    WindowThread w;
    ASSERT_TRUE(WindowThreadStart(w, u"Counter"));
    size_t before = WindowCount(p.phone);
    std::vector<int> pids;
    for (int i = 0; i < 5; i++)
        pids.push_back(TestPhoneSpawn(p.phone, WINDOW_PEER, {"windows"}));
    ASSERT_TRUE(WaitForMessage(w, PEER_RESULT, 5, 60000));
    for (auto& r : WindowThreadSeenOf(w, PEER_RESULT)) {
        EXPECT_EQ(r.w, 4096u);
        EXPECT_EQ(r.l, (LPARAM)ERROR_NOT_ENOUGH_MEMORY);
    }
    EXPECT_EQ(WindowCount(p.phone), before + 5 * 4096);
    for (int pid : pids)
        kill(pid, SIGKILL);
    // Their 20,480 windows go at once: the phone answers with them gone within a second.
    EXPECT_TRUE(WaitFor([&] { return WindowCount(p.phone) == before; }, 1000));
    WindowThreadStop(w);
}

} // namespace
