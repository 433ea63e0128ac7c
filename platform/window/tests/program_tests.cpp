// Windows of two programs on one phone: this test program (B) and window_peer (A).
#include "window/window.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "peer_protocol.h"
#include "test_phone.h"
#include "window_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

std::string Journal(TestPhone& phone) {
    return CtlOutput(phone, {"journal"});
}

// Reads the journal afresh on each try, so a line that arrives after the tested call has returned
// still counts. It shows presence only; a check that a line is absent reads Journal directly.
bool JournalHas(TestPhone& phone, const std::string& text) {
    return WaitFor([&] { return Journal(phone).find(text) != std::string::npos; });
}

// Lower case and unpadded, because the tests match journal text literally: 21 gives "0x15". The
// longest result, "0xffffffff", fits the buffer with its terminator.
std::string Hex(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

class WindowPrograms : public ::testing::Test {
  protected:
    ScopedTestPhone p;
    WindowThread b;
    HWND a = 0;
    int a_pid = -1;

    void SetUp() override {
        ASSERT_TRUE(PhoneReady(p));
        // B's window must exist before the peer starts: the peer looks up TestWindow once, without
        // retrying, and posts its hello to whatever it found.
        ASSERT_TRUE(WindowThreadStart(b, u"Test B"));
        a = StartPeer("EchoA", u"EchoA", "Echo A", a_pid, true);
        ASSERT_NE(a, 0u);
    }
    void TearDown() override { WindowThreadStop(b); }

    // Returns once a window of the class can be found, or 0 if none turns up in time. cls and wcls
    // must spell the same name. The peer posts its hello after creating the window, so that
    // message may still be on its way when this returns.
    HWND StartPeer(const char* cls, const char16_t* wcls, const std::string& title, int& pid,
                   bool hello = false) {
        std::vector<std::string> args = {"echo", cls, title};
        if (hello) args.push_back("TestWindow");
        pid = TestPhoneSpawn(p.phone, WINDOW_PEER, args);
        HWND h = 0;
        WaitFor([&] { return (h = FindWindowW(wcls, nullptr)) != 0; });
        return h;
    }
};

TEST_F(WindowPrograms, FindPostAndSendBothWays) {
    // B finds A, whatever the case; A found B and said hello.
    EXPECT_EQ(FindWindowW(u"echoa", u"ECHO A"), a);
    // The hello is the first PEER_PONG B sees, so replies to pings start at index 1 and the waits
    // below ask for one more than the pings sent.
    ASSERT_TRUE(WaitForMessage(b, PEER_PONG));
    EXPECT_EQ(WindowThreadSeenOf(b, PEER_PONG)[0].w, (WPARAM)a);
    DWORD pid = 0;
    GetWindowThreadProcessId(a, &pid);
    EXPECT_NE(pid, LinkProcessId());

    ASSERT_TRUE(PostMessageW(a, PEER_PING, b.hwnd, 7));
    ASSERT_TRUE(WaitForMessage(b, PEER_PONG, 2));
    EXPECT_EQ(WindowThreadSeenOf(b, PEER_PONG)[1].l, 8);
    EXPECT_EQ(SendMessageW(a, PEER_DOUBLE, 0, 21), 42);
    // A sends to B and reports the result.
    ASSERT_TRUE(PostMessageW(a, PEER_SEND_DOUBLE, b.hwnd, 11));
    ASSERT_TRUE(WaitForMessage(b, PEER_RESULT));
    EXPECT_EQ(WindowThreadSeenOf(b, PEER_RESULT)[0].l, 22);
    // The procedure ran on B's window thread although the send came from another program.
    EXPECT_EQ(WindowThreadSeenOf(b, PEER_DOUBLE)[0].thread, b.id);

    // Every crossing is in the journal: kind, sender, receiver's class, message, w, l.
    std::string me = Hex(LinkProcessId());
    // 0x8001 is WM_APP + 1, PEER_PING; w is the reply window and l is 7. Below, 0x8003 is
    // PEER_DOUBLE with l 21 (0x15) towards A and 11 (0xb) towards B.
    EXPECT_TRUE(JournalHas(p.phone, "post " + me + " platform_window_tests -> " + Hex(a) +
                                        " EchoA 0x8001 " + Hex(b.hwnd) + " 0x7"));
    EXPECT_TRUE(JournalHas(p.phone, " -> " + Hex(a) + " EchoA 0x8003 0x0 0x15"));
    EXPECT_TRUE(JournalHas(p.phone, "send " + Hex(pid) + " window_peer -> " + Hex(b.hwnd) +
                                        " TestWindow 0x8003 0x0 0xb"));
    // Messages inside one program are not.
    EXPECT_EQ(SendMessageW(b.hwnd, PEER_ADD100, 0, 1), 101);
    EXPECT_EQ(Journal(p.phone).find("TestWindow 0x8005"), std::string::npos);
}

// Each waiting side must still handle incoming sends. First way: A asks B for 5 + 100 = 105 and
// adds 1, giving 106. Other way: B asks A for 6 + 100 and adds 1, giving 107, which A posts back.
TEST_F(WindowPrograms, SendsBetweenProgramsNeverDeadlock) {
    // B sends to A; A, to answer, sends to B, which is waiting for A.
    EXPECT_EQ(WindowThreadRun(b, [&] { return SendMessageW(a, PEER_NESTED, b.hwnd, 5); }), 106);
    // A sends to B; B, to answer, sends to A, which is waiting for B.
    ASSERT_TRUE(PostMessageW(a, PEER_SEND_NESTED, b.hwnd, 6));
    ASSERT_TRUE(WaitForMessage(b, PEER_RESULT));
    EXPECT_EQ(WindowThreadSeenOf(b, PEER_RESULT)[0].l, 107);
}

TEST_F(WindowPrograms, GoneWindowsAndProgramsAnswerNothing) {
    ASSERT_TRUE(PostMessageW(a, PEER_DESTROY, 0, 0));
    // PEER_DESTROY is only posted, so the window goes some time later. A's program keeps running,
    // unlike the killed one below.
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(a); }));
    EXPECT_FALSE(PostMessageW(a, PEER_PING, b.hwnd, 1));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);

    // A send waiting on a program that is killed returns 0.
    int c_pid = -1;
    HWND c = StartPeer("EchoC", u"EchoC", "Echo C", c_pid);
    ASSERT_NE(c, 0u);
    ASSERT_TRUE(PostMessageW(c, PEER_HANG, b.hwnd, 0));
    // C posts this from inside the handler that never returns, so from here on it cannot answer a
    // send.
    ASSERT_TRUE(WaitForMessage(b, PEER_RESULT));
    std::atomic<bool> done{false};
    LRESULT result = -1;
    DWORD error = 0;
    std::thread sender([&] {
        // The last error belongs to the calling thread, so it is cleared and read inside the
        // sender.
        SetLastError(0);
        result = SendMessageW(c, PEER_DOUBLE, 0, 21);
        error = GetLastError();
        done = true;
    });
    // The kill must wait until the send is under way; otherwise the send could find C already gone
    // and test the simpler case at the end.
    ASSERT_TRUE(JournalHas(p.phone, "EchoC 0x8003"));
    EXPECT_FALSE(done);
    kill(c_pid, SIGKILL);
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    sender.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, (DWORD)ERROR_INVALID_WINDOW_HANDLE); // not a real result of 0
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(c); }));
    SetLastError(0);
    EXPECT_EQ(SendMessageW(c, PEER_DOUBLE, 0, 21), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

LONG_PTR g_prev = 0;
// Indexed by msg - WM_APP, so PEER_DOUBLE counts in slot 3. Atomic because the procedure and the
// test body use it from different threads.
std::atomic<int> g_sub_seen[16];
// Counts, then hands every message down, so A's own procedure still gives the answers.
LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg >= WM_APP && msg < WM_APP + 16) g_sub_seen[msg - WM_APP]++;
    return CallWindowProcW((WNDPROC)g_prev, hwnd, msg, w, l);
}

TEST_F(WindowPrograms, SubclassingSeesTheMessagesFirstUntilRestored) {
    for (auto& n : g_sub_seen)
        n = 0;
    // B's window thread does the subclassing because it goes on taking messages; the returned
    // value is kept for passing down and for restoring.
    g_prev = WindowThreadRun(
        b, [&] { return (LRESULT)SetWindowLongW(a, GWL_WNDPROC, (LONG_PTR)Subclass); });
    ASSERT_NE(g_prev, 0);
    EXPECT_NE(g_prev, (LONG_PTR)Subclass);
    EXPECT_EQ(GetWindowLongW(a, GWL_WNDPROC), (LONG_PTR)Subclass);

    // A send passes through B's procedure to A's.
    EXPECT_EQ(SendMessageW(a, PEER_DOUBLE, 0, 21), 42);
    EXPECT_EQ(g_sub_seen[PEER_DOUBLE - WM_APP], 1);
    // A posts to its own window: B sees that too, and hands it back.
    ASSERT_TRUE(PostMessageW(a, PEER_POST_SELF, b.hwnd, 30));
    ASSERT_TRUE(WaitForMessage(b, PEER_PONG, 2));
    EXPECT_EQ(WindowThreadSeenOf(b, PEER_PONG)[1].l, 31);
    // One count each: the request posted from here, then the ping A posted to itself with l 30,
    // answered with 31.
    EXPECT_EQ(g_sub_seen[PEER_POST_SELF - WM_APP], 1);
    EXPECT_EQ(g_sub_seen[PEER_PING - WM_APP], 1);
    EXPECT_TRUE(JournalHas(p.phone, "call " + Hex(LinkProcessId())));

    LONG_PTR mine =
        WindowThreadRun(b, [&] { return (LRESULT)SetWindowLongW(a, GWL_WNDPROC, g_prev); });
    EXPECT_EQ(mine, (LONG_PTR)Subclass);
    EXPECT_EQ(SendMessageW(a, PEER_DOUBLE, 0, 5), 10);
    ASSERT_TRUE(PostMessageW(a, PEER_POST_SELF, b.hwnd, 40));
    ASSERT_TRUE(WaitForMessage(b, PEER_PONG, 3));
    // Still 1 after a second send and a second self-post. The third PEER_PONG has arrived by now,
    // so that ping was already handled without passing through Subclass.
    EXPECT_EQ(g_sub_seen[PEER_DOUBLE - WM_APP], 1);
    EXPECT_EQ(g_sub_seen[PEER_PING - WM_APP], 1);
}

TEST(ProgramEntry, CommandLineAndShowCommandReachWinMain) {
    ScopedTestPhone p;
    ASSERT_TRUE(PhoneReady(p));
    // Set only around the first spawn, so the second peer gets its command line from its
    // arguments. "ignored" alone would make the peer exit with 2; finding the window shows the
    // variable took its place. The peer cuts at the first space only, which keeps the double space
    // in the title.
    setenv("VEYRA_CMDLINE", "cmdline -hide  twice", 1);
    setenv("VEYRA_SHOWCMD", "0", 1);
    TestPhoneSpawn(p.phone, WINDOW_PEER, {"ignored"});
    unsetenv("VEYRA_CMDLINE");
    unsetenv("VEYRA_SHOWCMD");
    HWND hidden = 0;
    ASSERT_TRUE(WaitFor([&] { return (hidden = FindWindowW(u"CmdLine", u"-hide  twice")) != 0; }));
    EXPECT_FALSE(IsWindowVisible(hidden));

    // The argument containing a space reaches WinMain in quotes, and the title keeps them.
    TestPhoneSpawn(p.phone, WINDOW_PEER, {"cmdline", "two words", "x"});
    HWND shown = 0;
    ASSERT_TRUE(
        WaitFor([&] { return (shown = FindWindowW(u"CmdLine", u"\"two words\" x")) != 0; }));
    // Polled because the peer creates the window hidden and calls ShowWindow afterwards, so it can
    // be found before it is visible.
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(shown) != 0; }));
}

} // namespace
