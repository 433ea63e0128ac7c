// The phone's simulated programs: started, listed, brought forward, subclassed, closed
// through their procedure chains and restarted; the window table's columns.
#include "kernel/handle.h"
#include "process/process.h"
#include "process/toolhelp.h"
#include "test_messages.h"
#include "test_phone.h"
#include "text/utf.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// Drives a simulated phone from two sides, through the control tool's commands and through the
// Windows calls a program would make, and checks that both see the same programs and windows. Each
// test starts its own ScopedTestPhone, runs commands through Ctl or TestPhoneCtl, and reads the
// outcome from window calls, the process snapshot or the tool's text. Effects of posted messages
// come later, so they are polled with WaitFor. The subclass test also shares g_seen and g_former
// with its window procedure.
std::string Ctl(TestPhone& p, const std::vector<std::string>& args, int* status = nullptr) {
    std::string out;
    int s = TestPhoneCtl(p, args, &out);
    if (status) *status = s;
    return out;
}

// Gives a set, so two processes of the same program look like one; a count of 1 here means at
// least one is running.
std::set<std::string> RunningPrograms() {
    std::set<std::string> names;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return names;
    PROCESSENTRY32W pe{};
    // The size has to be filled in before the first call, which fails without it.
    pe.dwSize = sizeof pe;
    for (BOOL more = Process32First(snap, &pe); more; more = Process32Next(snap, &pe))
        names.insert(Utf16ToUtf8(pe.szExeFile));
    CloseToolhelp32Snapshot(snap);
    return names;
}

// The messages `app messages` lists for a window: message numbers with their wParam.
std::vector<std::pair<unsigned, unsigned long>> Received(TestPhone& p, const std::string& name) {
    std::vector<std::pair<unsigned, unsigned long>> out;
    std::istringstream lines(Ctl(p, {"app", "messages", name}));
    std::string tick, msg, w, l;
    // Reads four fields a line and drops the tick and the lParam. The numbers are parsed as
    // hexadecimal, so a message printed as 111 becomes 0x111, WM_COMMAND.
    while (lines >> tick >> msg >> w >> l)
        out.push_back({std::stoul(msg, nullptr, 16), std::stoul(w, nullptr, 16)});
    return out;
}

// Looks through the whole record, so a match says that the message came at some time, not when or
// how often.
bool Has(const std::vector<std::pair<unsigned, unsigned long>>& seen, unsigned msg,
         unsigned long w) {
    for (auto& [m, wp] : seen)
        if (m == msg && wp == w) return true;
    return false;
}

// The table's line of a window, split into its columns.
std::vector<std::string> TableLine(TestPhone& p, HWND hwnd) {
    std::istringstream lines(Ctl(p, {"windows"}));
    std::string line;
    char head[16];
    // The space at the end makes the handle match as a whole: "0x1a " does not fit a line that
    // begins with "0x1a0 ".
    snprintf(head, sizeof head, "0x%x ", (unsigned)(uintptr_t)hwnd);
    while (std::getline(lines, line)) {
        if (line.rfind(head, 0) != 0) continue;
        // Columns are split at white space, so a column's number holds only while no column before
        // it contains a space.
        std::istringstream f(line);
        std::vector<std::string> cols;
        for (std::string c; f >> c;)
            cols.push_back(c);
        return cols;
    }
    return {};
}

// A window procedure gets no pointer to the test's own data, so what it sees and the procedure it
// replaced are kept in globals.
std::vector<WindowMessageSeen> g_seen;
WNDPROC g_former = nullptr;

// Records first and then hands the message down; if it did not, the window's own procedure would
// never see WM_DESTROY and could not record it.
LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    g_seen.push_back({hwnd, msg, w, l});
    return CallWindowProcW(g_former, hwnd, msg, w, l);
}

TEST(DeviceApps, StartListFrontAndActivationMessages) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    int status = 0;
    Ctl(p.phone, {"app", "start", "iexplore.exe"}, &status);
    ASSERT_EQ(status, 0);
    Ctl(p.phone,
        {"app", "start", "tmail.exe", "--class", "MailList", "--title", "Inbox", "--background"},
        &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(RunningPrograms().count("iexplore.exe"), 1u);
    EXPECT_EQ(RunningPrograms().count("tmail.exe"), 1u);

    HWND ie = FindWindowW(u"iexplore", u"iexplore");
    HWND mail = FindWindowW(u"MailList", u"Inbox");
    ASSERT_TRUE(ie && mail);
    EXPECT_EQ(GetForegroundWindow(), ie); // the background start leaves it in front
    std::string list = Ctl(p.phone, {"app", "list"});
    EXPECT_NE(list.find(" iexplore.exe 0x"), std::string::npos) << list;
    EXPECT_NE(list.find(" tmail.exe 0x"), std::string::npos) << list;
    // Running already: refused, nothing new.
    Ctl(p.phone, {"app", "start", "iexplore.exe"}, &status);
    EXPECT_EQ(status, 1);

    ASSERT_EQ(TestPhoneCtl(p.phone, {"app", "front", "tmail.exe"}), 0);
    EXPECT_EQ(GetForegroundWindow(), mail);
    // Both records are read without waiting, so the command must have delivered the activation
    // messages by the time it returns.
    auto ie_seen = Received(p.phone, "iexplore.exe");
    auto mail_seen = Received(p.phone, "tmail.exe");
    // The window that loses the front gets its pair with 0 and WA_INACTIVE, the one that gains it
    // with 1 and WA_ACTIVE.
    EXPECT_TRUE(Has(ie_seen, WM_NCACTIVATE, 0));
    EXPECT_TRUE(Has(ie_seen, WM_ACTIVATE, WA_INACTIVE));
    EXPECT_TRUE(Has(mail_seen, WM_NCACTIVATE, 1));
    EXPECT_TRUE(Has(mail_seen, WM_ACTIVATE, WA_ACTIVE));

    // A program's own messages reach the window's procedure and are recorded.
    PostMessageW(mail, WM_COMMAND, 305, 7);
    // PostMessageW returns before the message is handled, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return Has(Received(p.phone, "tmail.exe"), WM_COMMAND, 305); }));
    EXPECT_NE(TestPhoneCtl(p.phone, {"app", "front", "nothere.exe"}), 0);
    // A program is started by its bare name; one with a path is refused.
    EXPECT_NE(TestPhoneCtl(p.phone, {"app", "start", "\\Windows\\x.exe"}), 0);
}

TEST(DeviceApps, CloseGoesThroughTheSubclassFirstAndTheTableShowsIt) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"app", "start", "iexplore.exe"}), 0);
    HWND ie = FindWindowW(u"iexplore", nullptr);
    ASSERT_TRUE(ie);
    std::vector<std::string> cols = TableLine(p.phone, ie);
    ASSERT_EQ(cols.size(), 11u);
    EXPECT_EQ(cols[7], "0,0,480,800"); // RECT (the default profile's screen)
    EXPECT_EQ(cols[8], "-");           // SUBCLASS
    EXPECT_EQ(cols[9], "iexplore");

    // The list is global and may hold messages from an earlier run, which could pass for this
    // window's WM_DESTROY.
    g_seen.clear();
    // From here on the window belongs to a simulated program while its first procedure lives in
    // the test's process, so closing it needs the test's help.
    g_former = (WNDPROC)SetWindowLongW(ie, GWL_WNDPROC, (LONG_PTR)Subclass);
    ASSERT_TRUE(g_former);
    cols = TableLine(p.phone, ie);
    ASSERT_EQ(cols.size(), 11u);
    // The same column was "-" before the subclassing, so the change shows that the table follows
    // the window's procedure.
    EXPECT_NE(cols[8], "-");

    ASSERT_EQ(TestPhoneCtl(p.phone, {"app", "close", "iexplore.exe"}), 0);
    // The program lives on until the subclass has handled WM_DESTROY.
    EXPECT_EQ(RunningPrograms().count("iexplore.exe"), 1u);
    EXPECT_TRUE(WaitFor([&] {
        // Subclass runs on this thread and only when messages are pumped; waiting without the pump
        // would leave the close unfinished and the window alive.
        PumpMessages();
        return !IsWindow(ie);
    }));
    bool destroy_seen = false;
    for (const WindowMessageSeen& m : g_seen)
        if (m.msg == WM_DESTROY) destroy_seen = true;
    EXPECT_TRUE(destroy_seen);
    // The window goes first and the process after it, so the end of the process gets a wait of its
    // own.
    EXPECT_TRUE(WaitFor([&] { return RunningPrograms().count("iexplore.exe") == 0; }));
    // Handed down, it reached the window's own procedure too; the record outlives it.
    EXPECT_TRUE(Has(Received(p.phone, "iexplore.exe"), WM_DESTROY, 0));
}

TEST(DeviceApps, RestartComesBackAsANewProcessAndWindowOnTheClock) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    // With the clock frozen, the restart delay passes only through the advances below and not with
    // the time the test itself takes.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "freeze"}), 0);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"app", "start", "manila.exe"}), 0);
    HWND first = FindWindowW(u"Manila", u"Manila");
    ASSERT_TRUE(first);
    std::string before = Ctl(p.phone, {"app", "list"});
    ASSERT_EQ(TestPhoneCtl(p.phone, {"app", "restart", "manila.exe", "3000"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(first); }));
    // One tick short of the 3000 asked for: after 2999 there must be no window yet, and the single
    // tick that follows brings it back.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "2999"}), 0);
    EXPECT_FALSE(FindWindowW(u"Manila", nullptr));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"clock", "advance", "1"}), 0);
    EXPECT_TRUE(WaitFor([&] { return FindWindowW(u"Manila", nullptr) != 0; }));
    HWND second = FindWindowW(u"Manila", nullptr);
    // The handle must be a new one, so a program that kept the old handle cannot mistake the new
    // window for the one it knew.
    EXPECT_NE(second, first);
    EXPECT_EQ(GetForegroundWindow(), second);
    EXPECT_NE(Ctl(p.phone, {"app", "list"}), before); // another pid
}

TEST(DeviceApps, TerminateProcessEndsASimulatedProgram) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"app", "start", "iexplore.exe"}), 0);
    HWND ie = FindWindowW(u"iexplore", nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(ie, &pid);
    HANDLE h = OpenProcess(0, FALSE, pid);
    ASSERT_TRUE(h);
    EXPECT_TRUE(TerminateProcess(h, 3));
    // Checked without a wait: the window and the process must be gone once TerminateProcess has
    // returned.
    EXPECT_FALSE(IsWindow(ie));
    EXPECT_EQ(RunningPrograms().count("iexplore.exe"), 0u);
    CloseHandle(h);
}

TEST(DeviceApps, TheSixFiveStartMenuHasItsWorker) {
    ScopedTestPhone p("wm65");
    ASSERT_TRUE(p.ok);
    HWND menu = FindWindowW(u"MSSTARTMENU", nullptr);
    HWND worker = FindWindowW(u"menu_worker", nullptr);
    ASSERT_TRUE(menu && worker);
    // The handles are compared as numbers: the worker's must be the higher one.
    EXPECT_GT((uintptr_t)worker, (uintptr_t)menu);
    DWORD menu_pid = 0, worker_pid = 0;
    GetWindowThreadProcessId(menu, &menu_pid);
    GetWindowThreadProcessId(worker, &worker_pid);
    EXPECT_EQ(menu_pid, worker_pid);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"app", "start-menu", "lock"}), 0);
    // The command sent to the menu shows up in its record under the name "start-menu", not under a
    // program's file name.
    EXPECT_TRUE(WaitFor([&] { return Has(Received(p.phone, "start-menu"), WM_COMMAND, 22561); }));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"app", "start-menu", "text", "Démarrer"}), 0);
    WCHAR text[32] = {};
    GetWindowTextW(menu, text, 32);
    // The é is two bytes in the command's UTF-8 and one unit in the window's UTF-16 text, so a
    // bytewise copy on the way would fail here.
    EXPECT_EQ(Utf16ToUtf8(text), "Démarrer");
}

// The player publishes what it plays; a start of its path runs it once installed.
TEST(DeviceApps, ThePlayerPublishesAndTakesItsCommands) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    // Cuts the bare value out of the tool's printed line. For "dword 13 (0xd)" the next space
    // after position 6 is at 8, so two characters are taken: "13".
    auto reg = [&](const char* name) {
        std::string out = Ctl(p.phone, {"reg", "get", "HKCU\\Software\\Kestrin\\Pavo", name});
        // "sz \"TEXT\0\"" or "dword N (0xN)"
        if (out.rfind("dword ", 0) == 0) return out.substr(6, out.find(' ', 6) - 6);
        // In sz "One\0" the opening quote is at 3 and the printed \0 at 7, which leaves the three
        // characters between them. An empty text gives an empty string.
        size_t a = out.find('"'), b = out.rfind("\\0\"");
        // Output of another shape comes back whole, so a failed comparison shows what the tool
        // really printed.
        return a == std::string::npos || b == std::string::npos || b <= a
                   ? out
                   : out.substr(a + 1, b - a - 1);
    };
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpFile = u"\\Program Files\\Pavo\\pavo.exe";
    // The same structure is used again after the install, so the different result comes from the
    // installation alone.
    EXPECT_FALSE(ShellExecuteEx(&info)); // not installed
    EXPECT_NE(TestPhoneCtl(p.phone, {"pavo", "start"}), 0);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"pavo", "install"}), 0);
    ASSERT_TRUE(ShellExecuteEx(&info));
    HWND pavo = FindWindowW(u"Pavo", u"Pavo");
    ASSERT_TRUE(pavo);
    EXPECT_EQ(GetForegroundWindow(), pavo);
    EXPECT_EQ(RunningPrograms().count("pavo.exe"), 1u);
    std::string started = Ctl(p.phone, {"started"});
    EXPECT_NE(started.find("pavo.exe"), std::string::npos) << started; // still recorded
    // A second start brings the running one forward.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"app", "start", "iexplore.exe"}), 0);
    ASSERT_TRUE(ShellExecuteEx(&info));
    EXPECT_EQ(GetForegroundWindow(), pavo);
    // The first and the last place of the name are the same, so the second start has added no
    // second line to the list.
    EXPECT_EQ(Ctl(p.phone, {"app", "list"}).find("pavo.exe"),
              Ctl(p.phone, {"app", "list"}).rfind("pavo.exe"));

    EXPECT_NE(TestPhoneCtl(p.phone, {"pavo", "play"}), 0); // nothing loaded
    ASSERT_EQ(TestPhoneCtl(p.phone, {"pavo", "load", "One", "Two", "--artist", "Band", "--album",
                                     "First", "--art", "\\My Music\\a.jpg"}),
              0);
    EXPECT_EQ(reg("CurrentTitle"), "One");
    EXPECT_EQ(reg("CurrentArtist"), "Band");
    EXPECT_EQ(reg("CurrentAlbumName"), "First");
    EXPECT_EQ(reg("CurrentAlbum"), "\\\\My Music\\\\a.jpg"); // as the tool quotes it
    EXPECT_EQ(reg("Status"), "2");

    // The rows depend on their order, each starting from the state the one before left. 301
    // switches Status between 0 and 1, and 302 goes from One to Two and then round to One again.
    // 303 steps back from One, which wraps to Two. 304 takes the volume from the lParam and limits
    // it to 0 through 100, so 150 gives 100 and -3 gives 0.
    struct Row {
        WPARAM command;
        LPARAM l;
        const char* value;
        const char* expect;
    } rows[] = {
        {301, 0, "Status", "0"},         {301, 0, "Status", "1"},
        {302, 0, "CurrentTitle", "Two"}, {302, 0, "CurrentTitle", "One"},
        {303, 0, "CurrentTitle", "Two"}, {304, 150, "MusicVolume", "100"},
        {304, -3, "MusicVolume", "0"},   {304, 42, "MusicVolume", "42"},
        {305, 0, "MusicVolume", "42"},
    };
    for (const Row& r : rows) {
        PostMessageW(pavo, WM_COMMAND, r.command, r.l);
        // Waiting for each result before the next post keeps a row from reading the state of a
        // later one.
        EXPECT_TRUE(WaitFor([&] { return reg(r.value) == r.expect; }))
            << r.command << " " << r.value << " " << reg(r.value);
    }
    // The last row expects the volume to stay at 42, which is true before its message is handled,
    // so the record is what proves that 305 arrived.
    EXPECT_TRUE(WaitFor([&] { return Has(Received(p.phone, "pavo.exe"), WM_COMMAND, 305); }));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"pavo", "play"}), 0);
    EXPECT_NE(Ctl(p.phone, {"pavo"}).find("status playing"), std::string::npos);
    PostMessageW(pavo, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(pavo); }));
    // Read without a wait, so the player must have published its last status by the time its
    // window is gone. It is the same 2 as after loading.
    EXPECT_EQ(reg("Status"), "2");
    EXPECT_TRUE(WaitFor([&] { return RunningPrograms().count("pavo.exe") == 0; }));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"pavo", "uninstall"}), 0);
    EXPECT_NE(TestPhoneCtl(p.phone, {"pavo", "start"}), 0);
}

// The bubble pops only for a class whose "Options" has the bit of 8 (seeded 0x0D).
TEST(DeviceApps, TheBubblePopsByItsClassOptions) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    // The bubble's window is there before any pop-up, so the test goes by its visibility and not
    // by its existence.
    HWND bubble = FindWindowW(u"WinCENotify", u"WinCENotify");
    ASSERT_TRUE(bubble);
    HWND front = GetForegroundWindow();
    const std::string sms_key =
        "HKCU\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}";
    // 13 is 8 + 4 + 1, so the bubble's bit is set at first.
    EXPECT_EQ(Ctl(p.phone, {"reg", "get", sms_key, "Options"}), "dword 13 (0xd)\n");

    ASSERT_EQ(TestPhoneCtl(p.phone, {"notify", "popup", "sms"}), 0);
    EXPECT_TRUE(IsWindowVisible(bubble));
    EXPECT_EQ(GetForegroundWindow(), front); // shown, not activated
    EXPECT_TRUE(WaitFor([&] { return Has(Received(p.phone, "bubble"), WM_NOTIFY, 1); }));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"notify", "tap"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(bubble); }));
    EXPECT_TRUE(Has(Received(p.phone, "bubble"), WM_COMMAND, 1));
    EXPECT_NE(TestPhoneCtl(p.phone, {"notify", "tap"}), 0); // nothing shown

    // 5 is 4 + 1 and lacks the 8. The pop-up command still succeeds; it is the window that stays
    // hidden.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"reg", "set", sms_key, "Options", "dword", "5"}), 0);
    ASSERT_EQ(TestPhoneCtl(p.phone, {"notify", "popup", "sms"}), 0);
    EXPECT_FALSE(IsWindowVisible(bubble));
    // Options belong to one class each: this class still has its seeded 13, so it pops although
    // the SMS class is now silenced.
    ASSERT_EQ(TestPhoneCtl(p.phone, {"notify", "popup", "missed-call"}), 0);
    EXPECT_TRUE(WaitFor([&] { return Has(Received(p.phone, "bubble"), WM_NOTIFY, 4); }));
    ASSERT_EQ(TestPhoneCtl(p.phone, {"notify", "dismiss"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(bubble); }));
    EXPECT_NE(TestPhoneCtl(p.phone, {"notify", "popup", "fax"}), 0);

    std::istringstream lines(Ctl(p.phone, {"notify", "popups"}));
    std::vector<std::string> seen;
    for (std::string tick, cls, what; lines >> tick >> cls >> what;)
        seen.push_back(cls + " " + what);
    // The list keeps the order of the requests and includes the suppressed one, while the refused
    // "fax" leaves no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"sms shown", "sms suppressed", "missed-call shown"}));
}

// The vendor's phone runs its home screen from boot and has the vendor's values.
TEST(DeviceApps, TheVendorProfileRunsItsHomeScreen) {
    ScopedTestPhone p("htc");
    ASSERT_TRUE(p.ok);
    HWND manila = FindWindowW(u"Manila", u"Manila");
    ASSERT_TRUE(manila);
    EXPECT_EQ(GetForegroundWindow(), manila);
    EXPECT_EQ(RunningPrograms().count("manila.exe"), 1u);
    // These two values come from the rows marked SEED_HTC, with their defaults of 1 and 0, so they
    // also show that the profile's vendor flag reached the seeding.
    EXPECT_EQ(Ctl(p.phone, {"reg", "get", "HKCU\\Software\\HTC\\LongPressEndKey", "AutoExecute"}),
              "dword 1 (0x1)\n");
    EXPECT_EQ(Ctl(p.phone,
                  {"reg", "get", "HKLM\\Software\\HTC\\AudioManager_Eng\\information", "status"}),
              "dword 0 (0x0)\n");
}

} // namespace
