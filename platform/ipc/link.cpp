/*
 * Carries requests from a program to its phone over a Unix socket, with a separate connection for
 * each thread, so requests and replies pair up without a lock. A call goes through Connect, which
 * opens the socket and exchanges hellos if the thread has no live connection, then sends one frame
 * and blocks for one reply. The folder and its generation are shared by the process: a new folder
 * bumps the generation, and each thread drops its old socket at its next use.
 */
#include "ipc/link.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Function-local and never destroyed: usable before main and after it returns.
std::mutex& FolderLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::string& Folder() {
    static std::string* s = new std::string;
    return *s;
}
// Tells a folder deliberately set to empty from one not yet looked up; guarded by FolderLock like
// the folder itself.
bool g_folder_set = false;
std::atomic<uint32_t> g_kind{LINK_PROGRAM};
std::atomic<uint32_t> g_process_id{0};
// Bumped when the folder changes, so every thread reconnects to the new phone.
std::atomic<uint32_t> g_generation{1};

// With fd at -1, failed decides what the next call does: true gives up at once, false tries to
// connect. A change of generation clears it.
struct ThreadLink {
    int fd = -1;
    bool failed = false;
    uint32_t tid = 0;
    uint32_t generation = 0;
    ~ThreadLink() {
        // Calls after this (from destructors of the program's globals) fail at once.
        if (fd >= 0) close(fd);
        fd = -1;
        failed = true;
    }
};

thread_local ThreadLink t_link;

std::string ModuleName() {
    if (const char* m = getenv("VEYRA_MODULE")) return m;
    char buf[4096];
    // readlink writes no terminator, so one byte of the buffer is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "program";
    buf[n] = 0;
    const char* slash = strrchr(buf, '/');
    return slash ? slash + 1 : buf;
}

// Leaves the thread connected and greeted, or returns false. No folder or a refused version sets
// failed and stops further tries under this generation; a socket, connect or other hello failure
// leaves it clear, so the next call tries again.
bool Connect(ThreadLink& link) {
    uint32_t generation = g_generation.load();
    if (link.generation != generation) {
        if (link.fd >= 0) close(link.fd);
        link.fd = -1;
        link.failed = false;
        link.generation = generation;
    }
    if (link.fd >= 0) return true;
    if (link.failed) return false;
    std::string folder = LinkDeviceFolder();
    if (folder.empty()) {
        link.failed = true;
        return false;
    }
    std::string path = folder + "/run/device.sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Equality counts as too long because the terminating zero needs a place: with 108 bytes in
    // sun_path, a path of 107 fits and one of 108 takes the detour.
    if (path.size() >= sizeof addr.sun_path) {
        // Long folders: connect through a path relative to the folder.
        path = "run/device.sock";
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int rc;
    if (path[0] != '/' && path.compare(0, 4, "run/") == 0) {
        // Resolve through /proc/self/fd so an over-long folder still works.
        int dir = open(folder.c_str(), O_PATH | O_CLOEXEC);
        // If the folder could not be opened, dir is -1, the path names nothing and connect reports
        // the failure.
        std::string via = "/proc/self/fd/" + std::to_string(dir) + "/run/device.sock";
        strncpy(addr.sun_path, via.c_str(), sizeof addr.sun_path - 1);
        rc = connect(fd, (sockaddr*)&addr, sizeof addr);
        if (dir >= 0) close(dir);
    } else {
        strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        rc = connect(fd, (sockaddr*)&addr, sizeof addr);
    }
    if (rc != 0) {
        close(fd);
        return false;
    }
    LinkHello hello;
    hello.host_pid = (uint32_t)getpid();
    hello.host_tid = (uint32_t)syscall(SYS_gettid);
    hello.kind = g_kind.load();
    hello.module = ModuleName();
    WireWriter w;
    LinkPutHello(w, hello);
    uint32_t status = 0;
    std::vector<uint8_t> reply;
    // In a reply the frame's second word is the status, so it lands where a request would carry
    // its op.
    bool answered = WireSendFrame(fd, OP_HELLO, w.buf) && WireRecvFrame(fd, status, reply);
    if (answered && status == LINK_BAD_VERSION) {
        // Said once: every later call of every thread fails the same way.
        static std::atomic<bool> told{false};
        WireReader r = WireReaderOf(reply);
        uint32_t theirs = LinkGetVersion(r).version;
        if (!told.exchange(true))
            fprintf(stderr,
                    "%s: the phone in %s speaks protocol version %u, this program %u: not "
                    "connected\n",
                    hello.module.c_str(), folder.c_str(), theirs, LINK_PROTOCOL_VERSION);
        link.failed = true;
    }
    if (!answered || status != LINK_OK) {
        close(fd);
        return false;
    }
    WireReader r = WireReaderOf(reply);
    LinkHelloReply ids = LinkGetHelloReply(r);
    g_process_id = ids.pid;
    // The thread id belongs to this connection, while the process id above is shared by all
    // threads.
    link.tid = ids.tid;
    link.fd = fd;
    return true;
}

} // namespace

std::string LinkDeviceFolder() {
    std::lock_guard<std::mutex> lock(FolderLock());
    if (!g_folder_set) {
        const char* env = getenv("VEYRA_DEVICE");
        Folder() = env ? env : "";
        g_folder_set = true;
    }
    return Folder();
}

void LinkSetDeviceFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(FolderLock());
    Folder() = folder;
    g_folder_set = true;
    // Bumped after the folder is stored and still under the lock, so a thread that sees the new
    // number and asks for the folder gets the new one.
    g_generation++;
}

void LinkSetKind(LinkKind kind) {
    g_kind = kind;
}

bool LinkCall(uint32_t op, const WireWriter& request, std::vector<uint8_t>& reply) {
    reply.clear();
    ThreadLink& link = t_link;
    if (!Connect(link)) return false;
    uint32_t status = 0;
    if (!WireSendFrame(link.fd, op, request.buf) || !WireRecvFrame(link.fd, status, reply)) {
        // The phone went away: every later call of this thread fails at once.
        close(link.fd);
        link.fd = -1;
        link.failed = true;
        reply.clear();
        return false;
    }
    // A refused request leaves the connection open, because the whole reply was read and the
    // stream stands at a frame boundary.
    if (status != LINK_OK) {
        reply.clear();
        return false;
    }
    return true;
}

bool LinkCall(uint32_t op, const WireWriter& request) {
    std::vector<uint8_t> reply;
    return LinkCall(op, request, reply);
}

bool LinkAvailable() {
    return Connect(t_link);
}

uint32_t LinkProcessId() {
    // The result is ignored on purpose: the id stays 0 until some hello has succeeded.
    Connect(t_link);
    return g_process_id;
}

uint32_t LinkThreadId() {
    Connect(t_link);
    return t_link.tid;
}

// Does not set failed, so a later call from this thread may open a new connection and be given its
// ids afresh.
void LinkCloseThread() {
    if (t_link.fd >= 0) close(t_link.fd);
    t_link.fd = -1;
}

uint32_t LinkGeneration() {
    return g_generation.load(std::memory_order_relaxed);
}
