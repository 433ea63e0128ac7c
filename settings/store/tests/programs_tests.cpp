// The browser asked or started, with the paths the requests pass.
#include "store_phone.h"

#include "programs.h"

#include "registry/state.h"
#include "kernel/kernel.h"
#include "process/process.h"
#include "time/time.h"
#include "test_messages.h"

#include <filesystem>

namespace {

// Checks how the file browser is asked for a path and how the Corvel2 service is restarted. The
// browser tests either stand in a window that records the request, or let the browser start and
// read its parameters from the phone's list of started programs. The restart tests run a helper
// program under the real program names and judge the result by the device log, the message
// journal, the boxes shown and the phone's clock. Recorded messages are kept in a global, which is
// emptied before use.
std::vector<WindowMessageSeen> g_seen;

LRESULT CALLBACK Recorder(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Other messages, such as those sent while the window is created, are not recorded, so the
    // first entry is the request itself.
    if (msg == WM_BrowseMode) g_seen.push_back({w, msg, wp, lp});
    return DefWindowProcW(w, msg, wp, lp);
}

using Programs = StorePhone;

TEST_F(Programs, ARunningBrowserGetsTheRequestOnly) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = BROWSER_WINDOW;
    RegisterClassW(&wc);
    HWND browser = CreateWindowExW(0, BROWSER_WINDOW, BROWSER_WINDOW, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(browser, (HWND)0);
    g_seen.clear();
    StartBrowser(u"\\Program Files\\Veyra\\*.wav", RequestUnlockSound);
    ASSERT_TRUE(WaitFor([] {
        // The window belongs to this thread, so the request reaches Recorder only while messages
        // are pumped here.
        PumpMessages();
        return !g_seen.empty();
    }));
    EXPECT_EQ(g_seen[0].w, (WPARAM)RequestUnlockSound);
    EXPECT_EQ(g_seen[0].l, 0);
    // The flag is set even though the browser was merely asked, and the empty list below shows
    // that no program was started.
    EXPECT_EQ(g_store.BrowserLaunched, 1);
    EXPECT_EQ(Ctl({"started"}), "");
    // The next test needs a phone without this window, or its requests would go to the window and
    // start nothing.
    DestroyWindow(browser);
}

TEST_F(Programs, ANewBrowserGetsThePathOfTheRequest) {
    struct Row {
        BrowseRequest request;
        const char* parameters;
    } rows[] = {
        {RequestWallpaper, "\\Program Files\\Veyra\\gfx\\wallpaper.jpg"},
        {RequestWallpaperL, "\\Program Files\\Veyra\\gfx\\wallpaperL.jpg"},
        {RequestLockSound, "\\Program Files\\Veyra\\*.wav"},
        {RequestTheme, "\\Program Files\\Veyra\\*.veyra"},
        {RequestUnlockRunExe, "\\Program Files\\*.exe"},
        {RequestExceptionExe, "\\Program Files\\*.exec"},
    };
    // Left as if from an earlier choice; after the requests it must be empty, so that an old
    // program cannot be taken for a new answer.
    PutText(u"TempExceptionEXE", u"old.exe");
    for (const Row& r : rows) {
        RequestBrowser(r.request);
        std::string started = Ctl({"started"});
        std::string want = "\\Program Files\\Veyra\\veyrac.exe";
        EXPECT_NE(started.find(want), std::string::npos) << started;
        // The last two rows differ only in .exe and .exec, so the exception row is not satisfied
        // by the parameters of the row before it.
        EXPECT_NE(started.find(r.parameters), std::string::npos)
            << (int)r.request << ": " << started;
    }
    WCHAR temp[MAX_PATH] = {u'x'};
    RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"TempExceptionEXE", temp, MAX_PATH);
    EXPECT_EQ(std::u16string(temp), u"");
}

} // namespace

namespace {

struct Restart : StorePhone {
    void Peer(const std::string& as, const std::vector<std::string>& args) {
        std::error_code ec;
        // The link gives the helper the name and folder of a real phone program, which is how the
        // restart code and the log see it. A failed assertion here leaves only Peer, and the
        // calling test goes on.
        std::filesystem::create_symlink(TestBinDir() + "/../tests/store_peer", Install() + as, ec);
        ASSERT_FALSE(ec) << ec.message();
        std::vector<std::string> start = {"start", "\\Program Files\\Veyra\\" + as};
        start.insert(start.end(), args.begin(), args.end());
        ASSERT_EQ(TestPhoneCtl(phone.phone, start), 0);
    }
    std::string DeviceLog() {
        std::ifstream f(phone.phone.folder + "/run/device.log");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    size_t ServiceStarts() {
        std::string log = DeviceLog();
        size_t n = 0;
        // Each search begins one character past the last match. The start made by Peer counts too,
        // so a successful restart brings the total to two.
        for (size_t at = 0; (at = log.find("started \\Program Files\\Veyra\\Corvel2.exe", at)) !=
                            std::string::npos;
             at++)
            n++;
        return n;
    }
    // WM_CLOSE posts of this program to windows of a class, as the journal has them.
    size_t ClosePosts(const std::string& cls) {
        std::istringstream in(Ctl({"journal"}));
        std::string line;
        size_t n = 0;
        // 0x10 is WM_CLOSE, with both parameters zero. The spaces around the class name keep a
        // longer name from matching.
        while (std::getline(in, line))
            if (line.find(" post ") != std::string::npos &&
                line.find(" " + cls + " 0x10 0x0 0x0") != std::string::npos)
                n++;
        return n;
    }
    // Runs RestartCorvel2 on a frozen clock, stepping it while the restart waits; the
    // phone milliseconds it took and the boxes it showed.
    DWORD RestartOnFrozenClock(std::vector<std::string>* boxes) {
        Ctl({"clock", "freeze"});
        std::atomic<bool> done{false};
        BoxAnswerer answer(phone.phone);
        std::thread stepper([&] {
            // Time stops moving once a box is up, so the measured duration covers the wait and not
            // the time the box was open. When no box comes, the flag set after the restart ends
            // the loop.
            while (!done && answer.Boxes().empty())
                Ctl({"clock", "advance", "100"});
        });
        DWORD start = GetTickCount();
        RestartCorvel2();
        DWORD took = GetTickCount() - start;
        done = true;
        // The thread uses the locals of this method, so it must end before they go.
        stepper.join();
        *boxes = answer.Boxes();
        return took;
    }
};

TEST_F(Restart, WaitsForTheServiceToEndThenStartsItPlain) {
    Peer("Corvel2.exe", {"-ends-after", "1100"});
    // The window must exist before the restart begins, since that is where WM_CLOSE is posted.
    ASSERT_TRUE(WaitFor([] { return FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW) != 0; }));
    DWORD start = GetTickCount();
    RestartCorvel2();
    DWORD took = GetTickCount() - start;
    // The old service ends 1.1 s after WM_CLOSE: the third check, 1.5 s in, finds it gone
    // (a busy machine may need one check more).
    EXPECT_GE(took, 1500u);
    EXPECT_LE(took, 2500u);
    EXPECT_EQ(ClosePosts("Corvel2"), 1u);
    ASSERT_TRUE(WaitFor([&] { return ServiceStarts() == 2; }));
    EXPECT_NE(DeviceLog().find("Corvel2.exe (pid"), std::string::npos);
    std::string log = DeviceLog();
    // The last start in the log is the new service. Its line must show empty parameters, whereas
    // the helper was started with -ends-after.
    size_t second = log.rfind("started \\Program Files\\Veyra\\Corvel2.exe");
    std::string line = log.substr(second, log.find('\n', second) - second);
    EXPECT_NE(line.find("with \"\""), std::string::npos) << line;
}

TEST_F(Restart, ProgramsThatDoNotEndGetTheBoxAndNoNewService) {
    struct Row {
        const char* as;
        const char* arg;
        // Neither row posts WM_CLOSE to the service: in the first it runs without a window, and in
        // the second it does not run at all, as veyra.exe is the program that stays.
        size_t service_closes;
    } rows[] = {
        {"Corvel2.exe", "-windowless", 0},
        {"veyra.exe", "-stays", 0},
    };
    for (const Row& r : rows) {
        Peer(r.as, {r.arg});
        ASSERT_TRUE(WaitFor([&] { return Ctl({"processes"}).find(r.as) != std::string::npos; }));
        if (std::string(r.as) == "veyra.exe") {
            // This helper has a window, and the restart must find it in place.
            ASSERT_TRUE(WaitFor([] { return FindWindowW(LOCK_WINDOW, LOCK_WINDOW) != 0; }));
        }
        // The helper of the first row is already in the count, so the number is compared with
        // itself and not with a fixed value.
        size_t starts = ServiceStarts();
        std::vector<std::string> boxes;
        DWORD took = RestartOnFrozenClock(&boxes);
        // Twenty checks 500 ms apart make 10000 ms of phone time, which the stepped clock passes
        // without a real wait.
        EXPECT_GE(took, 20u * 500u) << r.as << ": twenty checks";
        ASSERT_EQ(boxes.size(), 1u) << r.as;
        EXPECT_NE(boxes[0].find("\"Veyra\" \"Cannot restart Corvel2, please soft-reset your "
                                "device.\""),
                  std::string::npos)
            << boxes[0];
        EXPECT_EQ(ClosePosts("Corvel2"), r.service_closes) << r.as;
        EXPECT_EQ(ServiceStarts(), starts) << r.as;
        Ctl({"clock", "run"});
        std::filesystem::remove(Install() + r.as);
        // Ends the peer as a task manager would.
        std::istringstream procs(Ctl({"processes"}));
        std::string line;
        while (std::getline(procs, line))
            if (line.find("running\t\\Program Files\\Veyra\\" + std::string(r.as)) !=
                std::string::npos) {
                // The line begins with the process id, and stoul stops at the first character that
                // is not a digit.
                HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, (DWORD)std::stoul(line));
                TerminateProcess(h, 0);
                CloseHandle(h);
            }
        // A helper still running would be in the way of the next row's restart, so its end is
        // awaited.
        ASSERT_TRUE(WaitFor([&] {
            return Ctl({"processes"})
                       .find("running\t\\Program Files\\Veyra\\" + std::string(r.as)) ==
                   std::string::npos;
        }));
    }
}

} // namespace
