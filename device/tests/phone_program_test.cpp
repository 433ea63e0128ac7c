// The phone program "cprog.exe": its windows from boot, how they follow the calls, the
// keys it takes and the commands of its bar and its main window.
#include "process/process.h"
#include "test_phone.h"
#include "text/utf.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string Ctl(TestPhone& p, const std::vector<std::string>& args, int want = 0) {
    std::string out;
    EXPECT_EQ(TestPhoneCtl(p, args, &out), want) << args[0] << " " << args[1];
    return out;
}

std::u16string Text(HWND hwnd) {
    WCHAR text[260] = {};
    GetWindowTextW(hwnd, text, 260);
    return text;
}

HWND ChildOf(HWND parent, const char16_t* cls) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        WCHAR name[64] = {};
        GetClassNameW(c, name, 64);
        if (std::u16string(name) == cls) return c;
    }
    return 0;
}

// The call's state word in `call list` ("ringing", "connected", ...), "" when gone.
std::string CallState(TestPhone& p, const std::string& id) {
    std::istringstream lines(Ctl(p, {"call", "list"}));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(id + " ", 0) == 0)
            return line.substr(id.size() + 1, line.find(' ', id.size() + 1) - id.size() - 1);
    return "";
}

std::string Ring(TestPhone& p, const std::string& number) {
    std::string id = Ctl(p, {"call", "incoming", number});
    return id.substr(0, id.find('\n'));
}

struct PhoneWindows {
    HWND main, call, info, elapsed, incoming, bar;
};

PhoneWindows Find() {
    PhoneWindows w{};
    w.main = FindWindowW(u"MSCprog", u"Phone");
    w.call = FindWindowW(u"Dialog", u"Phone");
    w.incoming = FindWindowW(u"Dialog", u"Phone - Incoming...");
    w.bar = FindWindowW(u"menu_worker", u"");
    if (w.call) {
        w.info = ChildOf(w.call, u"MS_PHONE_CALLERIDINFO");
        w.elapsed = ChildOf(w.call, u"MS_PHONE_ELAPSEDTIME");
    }
    return w;
}

} // namespace

TEST(PhoneProgram, ItsWindowsFromBootFollowARingingAnsweredAndEndedCall) {
    ScopedTestPhone s;
    ASSERT_TRUE(s.ok);
    TestPhone& p = s.phone;
    PhoneWindows w = Find();
    ASSERT_TRUE(w.main && w.call && w.info && w.elapsed && w.incoming && w.bar);
    // Made in this order, hidden, the desktop still in front.
    EXPECT_LT(w.main, w.call);
    EXPECT_LT(w.call, w.incoming);
    EXPECT_LT(w.incoming, w.bar);
    for (HWND h : {w.main, w.call, w.incoming, w.bar})
        EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_NE(GetWindow(w.incoming, GW_CHILD), 0u);
    EXPECT_EQ(GetWindowLongW(w.bar, GWL_EXSTYLE) & WS_EX_ABOVESTARTUP,
              (LONG_PTR)WS_EX_ABOVESTARTUP);
    EXPECT_EQ(GetWindowLongW(w.bar, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetForegroundWindow(), FindWindowW(u"DesktopExplorerWindow", nullptr));

    Ctl(p, {"clock", "freeze"});
    Ctl(p, {"contact", "add", "Ann Example", "5551234"});
    std::string id = Ring(p, "5551234");
    EXPECT_TRUE(IsWindowVisible(w.incoming));
    EXPECT_TRUE(IsWindowVisible(w.bar));
    EXPECT_EQ(GetWindowLongW(w.bar, GWL_EXSTYLE) & WS_EX_TOPMOST, (LONG_PTR)WS_EX_TOPMOST);
    EXPECT_EQ(GetForegroundWindow(), w.incoming);

    // The bar's answer, inside the soft-key bracket.
    SendMessageW(w.bar, 0xC001, 1, 0);
    SendMessageW(w.bar, WM_COMMAND, 1, 0);
    SendMessageW(w.bar, 0xC001, 0, 0);
    EXPECT_EQ(CallState(p, id), "connected");
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(w.incoming) && !IsWindowVisible(w.bar); }));
    EXPECT_EQ(GetWindowLongW(w.bar, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(IsWindowVisible(w.call));
    EXPECT_EQ(GetForegroundWindow(), w.call);
    EXPECT_EQ(Text(w.info), u"Ann Example\r\n5551234");
    EXPECT_EQ(Text(w.elapsed), u"0:00");
    Ctl(p, {"clock", "advance", "5000"});
    EXPECT_TRUE(WaitFor([&] { return Text(w.elapsed) == u"0:05"; }));
    Ctl(p, {"clock", "advance", "60000"});
    EXPECT_TRUE(WaitFor([&] { return Text(w.elapsed) == u"1:05"; }));

    // Digits during the call; the call log and the phone shown by the lock screen's message.
    for (char c : std::string("12#x"))
        PostMessageW(w.main, WM_APP + 0x03, (WPARAM)c, 0);
    EXPECT_TRUE(WaitFor([&] {
        return Ctl(p, {"call", "list"}).find("  digits 12#\n") != std::string::npos;
    }));
    Ctl(p, {"call", "hangup"});
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(w.call); }));
    EXPECT_EQ(Text(w.info), u"");

    PostMessageW(w.main, WM_APP + 0x1A, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == w.main; }));
    EXPECT_TRUE(IsWindowVisible(w.main));

    // An unknown caller by number alone; the bar's ignore ends it missed.
    Ring(p, "5550000");
    ASSERT_TRUE(IsWindowVisible(w.incoming));
    SendMessageW(w.bar, WM_COMMAND, 2, 0);
    EXPECT_NE(Ctl(p, {"calllog", "list"}).find(" 0 5550000 \"\" -\n"), std::string::npos);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(w.incoming); }));
}

// Talk and End as the shell keeps them, and the soft keys through the bar of the
// program in front.
TEST(PhoneProgram, TheKeysAnswerEndRejectAndTakeAWaitingCall) {
    ScopedTestPhone s;
    ASSERT_TRUE(s.ok);
    TestPhone& p = s.phone;
    PhoneWindows w = Find();
    ASSERT_TRUE(w.incoming && w.bar && w.call);

    std::string first = Ring(p, "5551111");
    Ctl(p, {"key", "talk"});
    EXPECT_TRUE(WaitFor([&] { return CallState(p, first) == "connected"; }));
    // A waiting call: Talk holds the first and takes the second.
    std::string second = Ring(p, "5552222");
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == w.incoming; }));
    Ctl(p, {"key", "talk"});
    EXPECT_TRUE(WaitFor([&] { return CallState(p, second) == "connected"; }));
    EXPECT_EQ(CallState(p, first), "held");
    // End ends the connected call; the held one stays held.
    Ctl(p, {"key", "end"});
    EXPECT_TRUE(WaitFor([&] { return CallState(p, second).empty(); }));
    EXPECT_EQ(CallState(p, first), "held");
    Ctl(p, {"call", "resume"});
    // While one is connected a waiting call rings on after End ends the connected one.
    std::string third = Ring(p, "5553333");
    Ctl(p, {"key", "end"});
    EXPECT_TRUE(WaitFor([&] { return CallState(p, first).empty(); }));
    EXPECT_EQ(CallState(p, third), "ringing");
    // Ringing alone: End rejects it.
    Ctl(p, {"key", "end"});
    EXPECT_TRUE(WaitFor([&] { return CallState(p, third).empty(); }));

    // The soft keys go to the bar of the program in front: the incoming dialog's.
    std::string fourth = Ring(p, "5554444");
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == w.incoming; }));
    Ctl(p, {"key", "soft2"});
    EXPECT_TRUE(WaitFor([&] { return CallState(p, fourth).empty(); }));
    std::string fifth = Ring(p, "5555555");
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == w.incoming; }));
    Ctl(p, {"key", "soft1"});
    EXPECT_TRUE(WaitFor([&] { return CallState(p, fifth) == "connected"; }));
    Ctl(p, {"key", "end"});
    EXPECT_TRUE(WaitFor([&] { return CallState(p, fifth).empty(); }));

    // A dialled call: the call dialog shows the number and no time; End ends it.
    Ctl(p, {"call", "dial", "5556666", "--after", "600000"});
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == w.call; }));
    EXPECT_EQ(Text(w.info), u"5556666");
    EXPECT_EQ(Text(w.elapsed), u"");
    Ctl(p, {"key", "end"});
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(w.call); }));
    EXPECT_EQ(Ctl(p, {"call", "list"}).find("dialing"), std::string::npos);
}

// Starting the phone program again shows it; a restart makes new windows.
TEST(PhoneProgram, StartingItAgainShowsItAndARestartMakesNewWindows) {
    ScopedTestPhone s;
    ASSERT_TRUE(s.ok);
    TestPhone& p = s.phone;
    PhoneWindows before = Find();
    ASSERT_TRUE(before.main);
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpFile = u"\\Windows\\cprog.exe";
    ASSERT_TRUE(ShellExecuteEx(&info));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == before.main; }));
    EXPECT_NE(Ctl(p, {"started"}).find("cprog.exe"), std::string::npos);

    Ctl(p, {"app", "restart", "cprog.exe", "100"});
    PhoneWindows after{};
    EXPECT_TRUE(WaitFor([&] {
        after = Find();
        return after.bar && after.bar != before.bar && after.incoming &&
               after.incoming != before.incoming;
    }));
    EXPECT_FALSE(IsWindow(before.incoming));
    Ring(p, "5551234");
    EXPECT_TRUE(IsWindowVisible(after.incoming));
}

// The vendor's skinned phone: its skin window while ringing, its shortcut and its value.
TEST(PhoneProgram, ASkinnedPhoneShowsItsSkinWhileRinging) {
    ScopedTestPhone s("htc");
    ASSERT_TRUE(s.ok);
    TestPhone& p = s.phone;
    EXPECT_EQ(Ctl(p, {"reg", "get", "HKLM\\Security\\Phone\\Skin", "Enabled"}), "dword 1 (0x1)\n");
    std::ifstream shortcut(p.folder + "/fs/Windows/long_send.lnk", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(shortcut)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "#\"\\Windows\\cprog.exe\" -longsend");
    PhoneWindows w = Find();
    HWND skin = FindWindowW(u"Dialog", u"");
    ASSERT_TRUE(skin && w.bar);
    EXPECT_GT(skin, w.bar);
    EXPECT_EQ(GetWindow(skin, GW_CHILD), 0u);
    EXPECT_FALSE(IsWindowVisible(skin));

    Ctl(p, {"clock", "freeze"});
    Ring(p, "5551234");
    EXPECT_TRUE(IsWindowVisible(skin));
    EXPECT_EQ(GetWindowLongW(skin, GWL_EXSTYLE) & WS_EX_TOPMOST, (LONG_PTR)WS_EX_TOPMOST);
    char name[16];
    snprintf(name, sizeof name, "0x%x", (unsigned)skin);
    Ctl(p, {"clock", "advance", "1000"});
    EXPECT_TRUE(WaitFor([&] {
        std::string seen = Ctl(p, {"app", "messages", name});
        return seen.find(" 0x14 ") != std::string::npos &&
               seen.find(" 0x113 0x1 ") != std::string::npos;
    }));
    Ctl(p, {"call", "hangup"});
    EXPECT_FALSE(IsWindowVisible(skin));
}
