// No peer can stall the phone or take its folder: peers that stop reading, flood it,
// never say hello or were terminated, and a second device on the same folder.
#include "ipc/link.h"
#include "test_phone.h"

#include "base/errors.h"
#include "kernel/handle.h"
#include "kernel/kernel_ops.h"
#include "kernel/sync.h"
#include "kernel/thread.h"
#include "window/window.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The terminated host thread of that test runs on after it returns.
struct Worker {
    // A manual-reset event that starts unset and is never set by the test, so the worker's endless
    // wait is cut short by its termination and not by a signal.
    HANDLE go = 0;
    // 1 once the worker has its mutex and first window, 2 once it has tried to make the second.
    // The test polls it from its own thread, hence the atomic.
    std::atomic<int> stage{0};
    // Each is stored before the stage that announces it, so the test may read before from stage 1
    // on and after from stage 2 on.
    std::atomic<HWND> before{0}, after{0};
};
// Tests that declare a WireWriter w of their own hide this one.
Worker w;

// Runs a built tool with the folder and args; its exit status, err what it wrote.
int RunTool(const char* tool, const std::string& folder, const std::string& args,
            std::string& err) {
    // The folder is quoted and stays one word, while args is left bare for the shell to split into
    // several. Joining stderr to stdout means err holds both streams.
    std::string cmd = "'" + TestBinDir() + "/" + tool + "' '" + folder + "' " + args + " 2>&1";
    return RunShellCommand(cmd, &err);
}

// Opens a bare connection without a hello, so that a test can break the protocol in its own way.
// The caller owns the descriptor; -1 means that nobody accepted it.
int RawConnect(const std::string& folder) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = folder + "/run/device.sock";
    // Copying at most one byte less than the array keeps the final zero of the cleared struct as
    // terminator.
    strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, (sockaddr*)&addr, sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Builds the bytes of one frame without sending them, for tests that need their own send flags or
// partial writes.
std::vector<uint8_t> Frame(uint32_t op, const WireWriter& body) {
    WireWriter f;
    // The length counts the op and the body but not itself: a status request with an empty body
    // has length 4 and takes 8 bytes on the wire.
    WirePutU32(f, (uint32_t)(4 + body.buf.size()));
    WirePutU32(f, op);
    f.buf.insert(f.buf.end(), body.buf.begin(), body.buf.end());
    return f.buf;
}

// Says hello as a program of its own and reads the answer.
bool RawHello(int fd) {
    LinkHello hello;
    // Moved away from this process's real pid, so that the peer does not pass for the test
    // program, which is a peer of the same phone.
    hello.host_pid = (uint32_t)getpid() + 100000;
    hello.host_tid = 1;
    hello.module = "raw-peer";
    WireWriter w;
    LinkPutHello(w, hello);
    uint32_t status = 1;
    std::vector<uint8_t> reply;
    return WireSendFrame(fd, OP_HELLO, w.buf) && WireRecvFrame(fd, status, reply) &&
           status == LINK_OK;
}

// Whether the device closed fd: reads until end of file, without blocking.
bool ClosedByPeer(int fd) {
    char buf[65536];
    for (;;) {
        // Replies still queued are read and thrown away, since end of file shows only behind them.
        // EAGAIN means open with nothing to read; an interrupted read also counts as open and is
        // left to the next poll. Other errors, such as a reset, count as closed.
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
}

std::string DeviceLogText(const TestPhone& phone) {
    std::ifstream in(phone.folder + "/run/device.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Asks over a different connection than the misbehaving one, so a true result shows the phone
// still serves others.
bool StatusAnswers(TestPhone& phone) {
    std::string out;
    return TestPhoneCtl(phone, {"status"}, &out) == 0 && out.rfind("tick ", 0) == 0;
}

TEST(DevicePeers, OneThatStopsReadingIsDroppedWhileOthersAreServed) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    int fd = RawConnect(p.phone.folder);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(RawHello(fd));
    // It owns a mutex this test holds a handle to.
    WireWriter create;
    KernPutMutexCreate(create, KernMutexCreate{1, u"DroppedPeerMutex"});
    uint32_t status = 1;
    std::vector<uint8_t> reply;
    ASSERT_TRUE(WireSendFrame(fd, OP_MUTEX_CREATE, create.buf) &&
                WireRecvFrame(fd, status, reply) && status == LINK_OK);
    // This handle keeps the named mutex in being after the peer is dropped. ERROR_ALREADY_EXISTS
    // proves that it is the peer's mutex and not a fresh one, without which the abandoned wait
    // below would mean nothing.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"DroppedPeerMutex");
    ASSERT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // Ask for status over and over without reading a single answer.
    std::vector<uint8_t> ask = Frame(OP_STATUS, WireWriter{});
    bool dropped = WaitFor(
        [&] {
            // A full socket gives EAGAIN, which ends this round and lets WaitFor try again; any
            // other error means the device has closed the connection. MSG_NOSIGNAL turns the
            // broken pipe into an error instead of a signal that would end the test.
            for (int i = 0; i < 200; i++)
                if (send(fd, ask.data(), ask.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0)
                    return errno != EAGAIN;
            return false;
        },
        20000);
    EXPECT_TRUE(dropped) << "the device kept the peer";
    EXPECT_TRUE(StatusAnswers(p.phone));
    EXPECT_NE(DeviceLogText(p.phone).find("it left its replies unread"), std::string::npos);
    EXPECT_TRUE(WaitFor([&] {
        return DeviceLogText(p.phone).find("(raw-peer) ended") != std::string::npos;
    })) << "its program is treated as ended";
    // An abandoned wait still hands over ownership, which is why the mutex is released before it
    // is closed.
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED_0) << "as for a crash";
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    close(fd);
}

// The flood program ignores SIGPIPE and pauses forever once its sends fail, so it does not exit by
// itself when dropped. Its host process can vanish only if something ends it.
TEST(DevicePeers, ADroppedProgramTheDeviceStartedDoesNotRunOn) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    std::filesystem::create_symlink(FLOOD_PEER, p.phone.folder + "/fs/flood.exe");
    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"start", "\\flood.exe"}, &out), 0) << out;
    // Its line of `devicectl processes`: pid, host pid, state, module.
    auto listed = [&] {
        // Matches on the last nine characters, the length of flood.exe, and gives an empty string
        // while no such line is listed.
        std::string list;
        TestPhoneCtl(p.phone, {"processes"}, &list);
        std::istringstream in(list);
        std::string line;
        while (std::getline(in, line))
            if (line.size() > 9 && line.compare(line.size() - 9, 9, "flood.exe") == 0) return line;
        return std::string();
    };
    ASSERT_TRUE(WaitFor([&] { return listed().find("\tended ") != std::string::npos; }, 20000))
        << listed();
    std::string line = listed();
    // The number after the first tab is the host pid; stoi stops at the tab that follows. Signal
    // 0, used below, delivers nothing and only tests whether the pid exists.
    int host = std::stoi(line.substr(line.find('\t') + 1));
    // The phone has reaped it: no host process of that pid is left, not even a zombie.
    EXPECT_TRUE(WaitFor([&] { return kill(host, 0) != 0; })) << "host pid " << host;
}

TEST(DevicePeers, AHelloOfAnotherProtocolVersionIsRefusedAndLogged) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    int fd = RawConnect(p.phone.folder);
    ASSERT_GE(fd, 0);
    LinkHello hello;
    hello.version = LINK_PROTOCOL_VERSION + 1;
    hello.module = "newer-peer";
    WireWriter w;
    LinkPutHello(w, hello);
    // Starts as the value that must not come back, so the check cannot pass on a status that was
    // never filled in.
    uint32_t status = LINK_OK;
    std::vector<uint8_t> reply;
    ASSERT_TRUE(WireSendFrame(fd, OP_HELLO, w.buf) && WireRecvFrame(fd, status, reply));
    EXPECT_EQ(status, LINK_BAD_VERSION);
    WireReader r = WireReaderOf(reply);
    EXPECT_EQ(LinkGetVersion(r).version, LINK_PROTOCOL_VERSION) << "the phone says which it speaks";
    // The log is read once, without polling, so the device has to write this line before its
    // refusal reaches the peer.
    EXPECT_NE(DeviceLogText(p.phone).find("refused a peer speaking protocol version " +
                                          std::to_string(LINK_PROTOCOL_VERSION + 1) +
                                          " (this phone speaks " +
                                          std::to_string(LINK_PROTOCOL_VERSION) + ")"),
              std::string::npos);
    close(fd);
}

TEST(DevicePeers, AParkedRequestHoldsItsInputToAFrame) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    int fd = RawConnect(p.phone.folder);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(RawHello(fd));
    WireWriter sleep;
    // 2^62 ms of phone time: the sleep does not end during the test, and the request stays parked
    // while more input arrives behind it.
    LinkPutSleep(sleep, LinkSleep{1ull << 62});
    std::vector<uint8_t> frame = Frame(OP_SLEEP, sleep);
    ASSERT_EQ(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), (ssize_t)frame.size());
    // Then write as much as the device takes: it must stop taking.
    std::vector<uint8_t> junk(1 << 20, 0);
    memcpy(junk.data(), "\x00\x00\x00\x01", 4); // a 16 MiB frame header
    size_t written = 0;
    int idle = 0;
    // Gives up after 50 refused writes in a row, about 100 ms without progress, and any accepted
    // byte starts that count again. The 300 MiB bound ends the loop if the device never stops
    // taking.
    while (written < (300u << 20) && idle < 50) {
        ssize_t n = send(fd, junk.data(), junk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            written += (size_t)n;
            idle = 0;
        } else {
            idle++;
            usleep(2000);
        }
    }
    // Leaves 24 MiB beyond the one 16 MiB frame for what the socket buffers hold, yet stays far
    // below the 300 MiB the loop would otherwise reach.
    EXPECT_LT(written, 40u << 20) << "the device read on while the request was parked";
    EXPECT_TRUE(StatusAnswers(p.phone));
    close(fd);
}

TEST(DevicePeers, SilentConnectionsAreClosedAndDoNotExhaustTheDevice) {
    TestPhone phone;
    char tmpl[] = "/tmp/veyra-phone-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    phone.folder = tmpl;
    // The device under a low descriptor limit, more idle connections than it may open.
    std::string device = TestBinDir() + "/device";
    phone.device_pid = fork();
    if (phone.device_pid == 0) {
        // Set in the child between fork and exec, so it carries over to the device and leaves the
        // test's own limit alone.
        rlimit rl{1024, 1024};
        setrlimit(RLIMIT_NOFILE, &rl);
        execl(device.c_str(), device.c_str(), phone.folder.c_str(), (char*)nullptr);
        // Reached only if exec failed. Leaving with _exit keeps the forked copy of the test from
        // running exit handlers or flushing output that belong to the parent.
        _exit(127);
    }
    struct stat st;
    ASSERT_TRUE(WaitFor([&] { return stat((phone.folder + "/run/device.sock").c_str(), &st) == 0; },
                        10000));
    LinkSetDeviceFolder(phone.folder);
    std::vector<int> idle;
    for (int i = 0; i < 1100; i++) {
        int fd = RawConnect(phone.folder);
        // Connections that fail are skipped, as it is enough that the device is pressed to its
        // limit.
        if (fd >= 0) idle.push_back(fd);
    }
    EXPECT_TRUE(StatusAnswers(phone));
    // Connections that never say hello are closed within a few seconds.
    EXPECT_TRUE(WaitFor(
        [&] {
            // Starts again from the first descriptor on each poll, which works because a closed
            // connection goes on reading as closed.
            for (int fd : idle)
                if (!ClosedByPeer(fd)) return false;
            return true;
        },
        10000));
    for (int fd : idle)
        close(fd);
    EXPECT_TRUE(StatusAnswers(phone));
    TestPhoneStop(phone);
}

TEST(DevicePeers, ATerminatedThreadIsRefusedAndItsObjectsCleanedUp) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    w.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PeersWorker";
    RegisterClassW(&wc);
    // It captures nothing, so that it converts to the plain function pointer CreateThread takes;
    // all it shares with the test goes through the global w.
    auto body = [](LPVOID) -> DWORD {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, u"PeersWorkerMutex");
        (void)mutex;
        w.before = CreateWindowExW(0, u"PeersWorker", u"before", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        w.stage = 1;
        // Parks the thread on the phone, so that it is terminated in the middle of a request.
        WaitForSingleObject(w.go, INFINITE);
        w.after = CreateWindowExW(0, u"PeersWorker", u"after", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        w.stage = 2;
        return 0;
    };
    HANDLE t = CreateThread(nullptr, 0, body, nullptr, 0, nullptr);
    ASSERT_TRUE(WaitFor([&] { return w.stage.load() == 1; }));
    ASSERT_NE(w.before.load(), 0u);
    // Ends the thread as the phone sees it, while the host thread runs on and tries to make its
    // second window. Waiting for stage 2 makes sure that attempt is over before its result is
    // read.
    ASSERT_TRUE(TerminateThread(t, 5));
    ASSERT_TRUE(WaitFor([&] { return w.stage.load() == 2; }));
    EXPECT_EQ(w.after.load(), 0u) << "a terminated thread was still served";
    EXPECT_FALSE(IsWindow(w.before.load())) << "its window outlived it";
    std::string out;
    ASSERT_EQ(TestPhoneCtl(p.phone, {"windows"}, &out), 0);
    EXPECT_EQ(out.find("PeersWorker"), std::string::npos) << out;
    // The worker never closed its handle, so the name still leads to the mutex it owned. Had a new
    // mutex been made here, the wait would give WAIT_OBJECT_0 instead.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"PeersWorkerMutex");
    EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED_0);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    CloseHandle(t);
    CloseHandle(w.go);
}

TEST(DevicePeers, EventsPerProgramAreCappedAsThePhoneWould) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok);
    std::vector<HANDLE> events;
    // Runs past the expected 4096 so that a missing cap fails the count below instead of looping
    // without end.
    for (int i = 0; i < 5000; i++) {
        HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!e) break;
        events.push_back(e);
    }
    EXPECT_EQ(events.size(), 4096u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    CloseHandle(events.back());
    events.pop_back();
    HANDLE again = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_NE(again, 0u) << "a closed event makes room";
    events.push_back(again);
    for (HANDLE e : events)
        CloseHandle(e);
}

// Runs the device on folder and returns its exit status and what it wrote to stderr.
int RunDevice(const std::string& folder, std::string& err) {
    // Returns only when the device exits, so it suits folders on which the device must refuse to
    // start.
    return RunTool("device", folder, "", err);
}

TEST(DevicePeers, AProgramOfAnotherProtocolVersionSaysWhyItIsNotConnected) {
    // A phone that speaks another version: it answers every hello with its own.
    char tmpl[] = "/tmp/veyra-phone-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string folder = tmpl;
    std::filesystem::create_directories(folder + "/run");
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sock = folder + "/run/device.sock";
    strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    // Bound and listening before the thread and the tool start, so the tool's connect finds a
    // socket even if accept has not been called yet.
    ASSERT_EQ(bind(listener, (sockaddr*)&addr, sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    // Serves a single connection and answers its first frame with the refusal, whatever that frame
    // holds. The join below therefore relies on the tool having connected.
    std::thread phone([&] {
        int fd = accept(listener, nullptr, nullptr);
        uint32_t op = 0;
        std::vector<uint8_t> body;
        if (fd >= 0 && WireRecvFrame(fd, op, body)) {
            WireWriter w;
            LinkPutVersion(w, LinkVersion{LINK_PROTOCOL_VERSION + 7});
            WireSendFrame(fd, LINK_BAD_VERSION, w.buf);
        }
        if (fd >= 0) close(fd);
    });
    std::string err;
    EXPECT_EQ(RunTool("devicectl", folder, "status", err), 1);
    phone.join();
    close(listener);
    EXPECT_NE(err.find("the phone in " + folder + " speaks protocol version " +
                       std::to_string(LINK_PROTOCOL_VERSION + 7) + ", this program " +
                       std::to_string(LINK_PROTOCOL_VERSION) + ": not connected"),
              std::string::npos)
        << err;
    std::filesystem::remove_all(folder);
}

TEST(DeviceFolder, ASecondDeviceOnAFolderExitsAndAStaleLockIsTakenOver) {
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone));
    std::string err;
    // The message must name the pid of the first device, which shows that the second one learned
    // who holds the folder.
    EXPECT_EQ(RunDevice(phone.folder, err), 1);
    EXPECT_NE(err.find("a phone is already running on " + phone.folder + " (pid " +
                       std::to_string(phone.device_pid) + ")"),
              std::string::npos)
        << err;
    EXPECT_TRUE(StatusAnswers(phone)) << "the first device is untouched";
    // A device that died leaves its lock file; the next one takes it.
    TestPhoneKill(phone);
    ASSERT_TRUE(TestPhoneRestart(phone));
    EXPECT_TRUE(StatusAnswers(phone));
    TestPhoneStop(phone);
}

TEST(DeviceFolder, AnExistingFolderOthersCanEnterIsRefusedAndLeftAsItWas) {
    char tmpl[] = "/tmp/veyra-shared-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string folder = tmpl;
    // mkdtemp makes the folder with mode 0700, so it has to be opened to everyone by hand; the
    // leading 1 is the sticky bit, as on a shared temporary folder.
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    std::string err;
    EXPECT_EQ(RunDevice(folder, err), 1);
    EXPECT_NE(err.find("can be entered by other users (mode 1777)"), std::string::npos) << err;
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Masked with 07777 and not 0777, so that losing the sticky bit would also count as a change.
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing was made in it";
    std::filesystem::remove_all(folder);
}

} // namespace
