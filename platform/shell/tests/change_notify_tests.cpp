// Change notification of a folder on a real phone: what is refused, which changes are
// announced, and that a window never holds more than one unread message.
#include "shell/shell.h"

#include "base/errors.h"
#include "file/files.h"
#include "ipc/link.h"
#include "kernel/handle.h"
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace {

constexpr UINT kFileChange = 0x8000 + 0x101; // WM_FILECHANGEINFO

// A window that is never shown; its messages are peeked straight from the queue. The class is
// registered again at the second call and the result is ignored, since the class name is then
// already known. A failed creation gives 0, which SetUp checks.
HWND MakeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WatchTest";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"WatchTest", u"", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

// Asks for the three events the tests expect. The entry lives on the stack, for the length of the
// call; the cast is there because its folder field is not const.
BOOL Register(HWND hwnd, const char16_t* folder, BOOL recursive = FALSE) {
    SHCHANGENOTIFYENTRY e{SHCNE_RENAMEITEM | SHCNE_CREATE | SHCNE_DELETE,
                          const_cast<LPWSTR>(folder), recursive};
    return SHChangeNotifyRegister(hwnd, &e);
}

// Takes the window's next change message within timeout_ms; its event, or 0.
LPARAM TakeChange(HWND hwnd, int timeout_ms = 20000) {
    MSG m{};
    bool got =
        WaitFor([&] { return PeekMessageW(&m, hwnd, kFileChange, kFileChange, PM_REMOVE) != 0; },
                timeout_ms);
    if (!got) return 0;
    EXPECT_EQ(m.wParam, 0u);
    return m.lParam;
}

// Empties the queue of change messages while counting, so a later check starts from nothing.
int CountQueued(HWND hwnd) {
    MSG m{};
    int n = 0;
    while (PeekMessageW(&m, hwnd, kFileChange, kFileChange, PM_REMOVE))
        n++;
    return n;
}

// The temporary stream closes at the end of the statement. That matters because a new file is
// announced when it is closed, not while it is still being written.
void WriteHostFile(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "data";
}

// Two windows watch two folders: hwnd is the one under test, and sentinel tells when the phone has
// caught up. Without it, "no message" could just mean "not yet".
struct WatchFixture : ::testing::Test {
    ScopedTestPhone p;
    std::string fs;
    HWND hwnd = 0, sentinel = 0;
    void SetUp() override {
        ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
        fs = p.phone.folder + "/fs";
        std::filesystem::create_directories(fs + "/Watched/Sub");
        std::filesystem::create_directories(fs + "/Other");
        hwnd = MakeWindow();
        sentinel = MakeWindow();
        ASSERT_TRUE(hwnd && sentinel);
        // The folder on disk is "Watched": the registration has to find it whatever the case of
        // the letters.
        ASSERT_TRUE(Register(hwnd, u"\\watched"));
        ASSERT_TRUE(Register(sentinel, u"\\Other"));
    }
    // The phone reads every watch's changes in order: once a file written into "\Other"
    // is announced, everything written before it has been seen.
    void Settle(const char* name) {
        // Callers pass a name not yet used in the test, so that the write creates a file. Taking
        // the message also leaves the sentinel's queue free for the next call.
        WriteHostFile(fs + "/Other/" + name);
        ASSERT_EQ(TakeChange(sentinel), (LPARAM)SHCNE_CREATE);
    }
};

TEST_F(WatchFixture, RefusesWhatItCannotWatch) {
    struct Case {
        const char* what;
        HWND hwnd;
        const char16_t* folder;
        BOOL recursive;
        DWORD error;
    } cases[] = {
        {"recursive", hwnd, u"\\Watched", TRUE, ERROR_NOT_SUPPORTED},
        {"a missing folder", hwnd, u"\\Nowhere", FALSE, ERROR_PATH_NOT_FOUND},
        {"a file", hwnd, u"\\Other\\..\\Watched\\f.txt", FALSE, ERROR_PATH_NOT_FOUND},
        {"outside the phone", hwnd, u"\\..\\..", FALSE, ERROR_PATH_NOT_FOUND},
        {"no such window", (HWND)0x7FFFFFF0, u"\\Watched", FALSE, ERROR_INVALID_WINDOW_HANDLE},
        {"an empty folder name", hwnd, u"", FALSE, ERROR_INVALID_PARAMETER},
    };
    // The file must exist before the cases run: the path with ".." leads to it, so that case is
    // refused for being a file and not for being missing. The write also queues a message for
    // hwnd, taken further down.
    WriteHostFile(fs + "/Watched/f.txt");
    for (const Case& c : cases) {
        // Cleared so that the error of the case before cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(Register(c.hwnd, c.folder, c.recursive)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    SetLastError(0);
    EXPECT_FALSE(SHChangeNotifyRegister(hwnd, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // A refused registration leaves the one held in place.
    Settle("s1");
    // Left unread, this message would hold back the one for the deletion, as a window has at most
    // one waiting.
    CountQueued(hwnd); // f.txt's arrival
    DeleteFileW(u"\\Watched\\f.txt");
    EXPECT_EQ(TakeChange(hwnd), (LPARAM)SHCNE_DELETE);
}

TEST_F(WatchFixture, AnnouncesEntriesOfTheFolderItself) {
    std::string w = fs + "/Watched/";
    // A file still open for writing is not announced; closing it is.
    FILE* f = fopen((w + "a.jpg").c_str(), "wb");
    ASSERT_TRUE(f);
    fputs("half", f);
    // Pushes the bytes out of the C buffer, so the file has really been written to while it is
    // still open.
    fflush(f);
    Settle("s1");
    EXPECT_EQ(CountQueued(hwnd), 0);
    fclose(f);
    EXPECT_EQ(TakeChange(hwnd), (LPARAM)SHCNE_CREATE);

    // The steps build on one another and must keep their order: a.jpg from above becomes b.jpg,
    // which is deleted later; m.jpg is moved in and then out again; Sub/x.jpg is made and then
    // rewritten; c.png is made and then deleted.
    struct Step {
        const char* what;
        std::function<void()> act;
        LPARAM event; // 0: nothing
    } steps[] = {
        {"rename inside", [&] { std::filesystem::rename(w + "a.jpg", w + "b.jpg"); },
         SHCNE_RENAMEITEM},
        {"moved in",
         [&] {
             // Written next to the watched folder, not in it, so the rename is the one change the
             // window can hear of.
             WriteHostFile(fs + "/m.jpg");
             std::filesystem::rename(fs + "/m.jpg", w + "m.jpg");
         },
         SHCNE_CREATE},
        {"moved out", [&] { std::filesystem::rename(w + "m.jpg", fs + "/m.jpg"); }, SHCNE_DELETE},
        {"deleted", [&] { std::filesystem::remove(w + "b.jpg"); }, SHCNE_DELETE},
        {"a folder made", [&] { std::filesystem::create_directory(w + "New"); }, SHCNE_CREATE},
        {"a file in a sub-folder", [&] { WriteHostFile(w + "Sub/x.jpg"); }, 0},
        {"an existing file rewritten", [&] { WriteHostFile(w + "Sub/x.jpg"); }, 0},
        {"made through the layer",
         [&] {
             HANDLE h = CreateFileW(u"\\Watched\\c.png", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, 0);
             // A failed assertion leaves just the lambda; the loop below goes on and reports the
             // missing event too.
             ASSERT_NE(h, INVALID_HANDLE_VALUE);
             CloseHandle(h);
         },
         SHCNE_CREATE},
        {"deleted through the layer", [&] { ASSERT_TRUE(DeleteFileW(u"\\Watched\\c.png")); },
         SHCNE_DELETE},
    };
    int n = 0;
    for (const Step& s : steps) {
        s.act();
        // Writes t0 to t8, one new name for each step. After it the phone has passed the step's
        // change, so a single peek without waiting is enough, also for the steps that expect
        // nothing.
        Settle(("t" + std::to_string(n++)).c_str());
        MSG m{};
        bool got = PeekMessageW(&m, hwnd, kFileChange, kFileChange, PM_REMOVE) != 0;
        EXPECT_EQ(got ? m.lParam : 0, s.event) << s.what;
        // The first message was taken just above; a second would mean that one change was
        // announced twice.
        EXPECT_EQ(CountQueued(hwnd), 0) << s.what;
    }
}

TEST_F(WatchFixture, OneUnreadMessageForManyChanges) {
    // Nothing is read during the loop, so the message of the first file stays unread and the other
    // 99 files add none.
    for (int i = 0; i < 100; i++)
        WriteHostFile(fs + "/Watched/p" + std::to_string(i) + ".jpg");
    Settle("s1");
    EXPECT_EQ(CountQueued(hwnd), 1);
    // Once read, the next change is announced again.
    std::filesystem::remove(fs + "/Watched/p0.jpg");
    EXPECT_EQ(TakeChange(hwnd), (LPARAM)SHCNE_DELETE);
}

TEST_F(WatchFixture, DeregisterAndReplace) {
    // Registered again on the same folder, the window still hears of it.
    ASSERT_TRUE(Register(hwnd, u"\\Watched"));
    WriteHostFile(fs + "/Watched/same.jpg");
    Settle("s0");
    EXPECT_EQ(CountQueued(hwnd), 1);
    // A second registration of the window replaces the first.
    ASSERT_TRUE(Register(hwnd, u"\\Watched\\Sub"));
    // With the watch moved to Sub, a.jpg lies outside it and b.jpg directly inside. While
    // "\Watched" was watched, a file in Sub went unannounced.
    WriteHostFile(fs + "/Watched/a.jpg");
    WriteHostFile(fs + "/Watched/Sub/b.jpg");
    Settle("s1");
    EXPECT_EQ(CountQueued(hwnd), 1);

    EXPECT_TRUE(SHChangeNotifyDeregister(hwnd));
    WriteHostFile(fs + "/Watched/Sub/c.jpg");
    Settle("s2");
    EXPECT_EQ(CountQueued(hwnd), 0);
    SetLastError(0);
    // The window holds no registration any more, so taking it back a second time is an error.
    EXPECT_FALSE(SHChangeNotifyDeregister(hwnd));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

} // namespace
