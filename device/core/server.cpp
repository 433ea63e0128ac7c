// The device's event loop: accepts programs, reads their requests, answers them or
// parks them until the phone's state lets them complete.
#include "core/device.h"

#include "core/conn_io.h"
#include "core/rotating_log.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <queue>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

Device g_device;
bool (*DevicePostMessage)(uint32_t, uint32_t, uint64_t, int64_t) = nullptr;

DevOpHandler DeviceFindOp(uint32_t op);

namespace {

// The exit code of a program whose peer the device dropped: its link broke.
constexpr uint32_t EXIT_CODE_DROPPED = 0xC0000000u | SIGPIPE;

int g_listen = -1;
int g_signals = -1;
// Host descriptors other areas have the loop watch (inotify), with what to run on input.
std::vector<std::pair<int, void (*)(int)>> g_watched_fds;
// Set by DeviceKick when the phone's state may have changed. RunPendings clears it on each pass
// and goes round again if it was set meanwhile.
bool g_kicked = false;
int g_host_wake_ms = -1; // a cap on the next poll's timeout (-1: none)
uint32_t g_next_handle = 0x100;
RotatingLog g_log;

struct Scheduled {
    uint64_t tick;
    uint64_t seq;
    std::function<void()> fn;
};
// A min-heap on (tick, seq): the earliest first, in the order they were scheduled.
struct Later {
    bool operator()(const Scheduled& a, const Scheduled& b) const {
        // priority_queue puts its greatest element on top, so the later entry has to compare as
        // the smaller: of ticks 10 and 20, 10 comes out first.
        return a.tick != b.tick ? a.tick > b.tick : a.seq > b.seq;
    }
};
std::priority_queue<Scheduled, std::vector<Scheduled>, Later> g_scheduled;
uint64_t g_sched_seq = 0;

void SendReply(DevConn& c, uint32_t status, const WireWriter& out) {
    ConnQueueFrame(c, status, out.buf);
}

void EndThread(DevThread& t) {
    // A closing connection, DeviceEndThread and DeviceEndProcess can all reach the same thread;
    // this makes its end hooks run once.
    if (t.ended) return;
    t.ended = true;
    // An ended thread is served no more, whether or not its host thread lives on.
    if (t.conn) t.conn->retiring = true;
    // Cleared because CloseConn goes on to delete the connection while the thread's record may
    // remain.
    t.conn = nullptr;
    DeviceRunHook(HOOK_THREAD_END, t.tid);
    DeviceKick();
}

void CloseConn(DevConn* c) {
    // A peer the device dropped has ended as if it crashed, with every thread of it. A
    // program the device started goes on the host too, so that none runs on unseen.
    if (c->dropped && c->pid) {
        DevProcess* p = DeviceProcess(c->pid);
        if (p && p->launched && !p->ended && p->host_pid > 0) kill(p->host_pid, SIGKILL);
        DeviceEndProcess(c->pid, EXIT_CODE_DROPPED);
    }
    // For a peer that was dropped, the step above has already ended the thread and its process, so
    // this part changes nothing.
    if (c->tid) {
        if (DevThread* t = DeviceThread(c->tid)) {
            EndThread(*t);
            DevProcess* p = DeviceProcess(t->pid);
            // A program the device did not start has ended when its last thread has.
            if (p && !p->launched && !p->ended) {
                bool any = false;
                for (uint32_t tid : p->threads) {
                    DevThread* o = DeviceThread(tid);
                    if (o && !o->ended) any = true;
                }
                if (!any) DeviceEndProcess(p->pid, 0);
            }
        }
    }
    close(c->fd);
    g_device.conns.erase(std::find(g_device.conns.begin(), g_device.conns.end(), c));
    delete c;
    DevicePruneEnded();
}

// Gives the connection its thread, and a process if the host pid has no live one. A program that
// connects from three threads thus gets one pid and three tids.
uint32_t HandleHello(DevConn& c, WireReader& in, WireWriter& out) {
    LinkHello hello = LinkGetHello(in);
    if (hello.version != LINK_PROTOCOL_VERSION) {
        // Reading the rest as this version's layout would be a guess: refuse it, plainly.
        DeviceLog("refused a peer speaking protocol version %u (this phone speaks %u)",
                  hello.version, LINK_PROTOCOL_VERSION);
        LinkPutVersion(out, LinkVersion{});
        return LINK_BAD_VERSION;
    }
    // A tid already set means this connection has said hello before; it stands for one thread
    // only.
    if (!in.ok || c.tid) return LINK_BAD_REQUEST;
    int host_pid = (int)hello.host_pid;
    uint32_t host_tid = hello.host_tid;
    uint32_t kind = hello.kind;
    const std::string& module = hello.module;
    // A program the device launched already has a record from DeviceAddLaunchedProcess and joins
    // it here by host pid. An ended record is not revived, since the host may reuse its pids.
    DevProcess* p = DeviceProcessByHost(host_pid);
    if (!p || p->ended) {
        DevProcess np;
        np.pid = g_device.next_pid;
        g_device.next_pid += 4;
        np.host_pid = host_pid;
        np.module = module;
        np.kind = kind;
        g_device.processes[np.pid] = np;
        p = &g_device.processes[np.pid];
        DeviceRunHook(HOOK_PROCESS_START, p->pid);
    }
    DevThread t;
    t.tid = g_device.next_tid;
    g_device.next_tid += 4;
    t.pid = p->pid;
    t.host_tid = host_tid;
    t.conn = &c;
    g_device.threads[t.tid] = t;
    p->threads.push_back(t.tid);
    c.pid = p->pid;
    c.tid = t.tid;
    c.kind = kind;
    LinkPutHelloReply(out, LinkHelloReply{c.pid, c.tid});
    return LINK_OK;
}

void Dispatch(DevConn& c, uint32_t op, std::vector<uint8_t>& body) {
    // A request from an ended thread gets no reply; it marks the connection for closing instead.
    if (c.retiring) c.closing = true;
    if (c.closing) return;
    WireReader in = WireReaderOf(body);
    WireWriter out;
    uint32_t status;
    if (op == OP_HELLO) {
        status = HandleHello(c, in, out);
    } else if (!c.tid) {
        // Until a hello has succeeded nothing else is accepted, so handlers can count on c.tid and
        // c.pid being set.
        status = LINK_BAD_REQUEST;
    } else if (DevOpHandler h = DeviceFindOp(op)) {
        status = h(c, in, out);
    } else {
        status = LINK_UNKNOWN_OP;
    }
    // The request now waits in c.pending, and RunPendings sends the reply later.
    if (status == DEVICE_DEFERRED) return;
    SendReply(c, status, out);
}

// Sends, reads and dispatches on the connections poll reported. conns may change while
// handling; walk a copy of the pointers that were polled.
void ServePolled(const std::vector<pollfd>& fds, size_t conn_count) {
    std::vector<std::pair<DevConn*, short>> polled;
    // Slots 0 and 1 are the listener and the signals, so fds[4] belongs to conns[2]. This holds
    // only while nothing removes or reorders connections between the poll and here; conn_count
    // leaves out those accepted since.
    for (size_t i = 2; i < 2 + conn_count; i++)
        if (fds[i].revents) polled.push_back({g_device.conns[i - 2], fds[i].revents});
    for (auto [c, revents] : polled)
        if (std::find(g_device.conns.begin(), g_device.conns.end(), c) != g_device.conns.end())
            ConnService(*c, revents, Dispatch);
}

// A frame that came while its connection was parked is taken once the parked one is done.
void ServeBufferedFrames() {
    // Indexed, with the size read again each time, because dispatching may change conns.
    for (size_t i = 0; i < g_device.conns.size(); i++)
        ConnDispatchBuffered(*g_device.conns[i], Dispatch);
}

void RunScheduled() {
    // Read once, so the pass does not chase a moving clock. Work that a function schedules for
    // this tick or earlier still runs in the same pass.
    uint64_t now = DeviceTick();
    while (!g_scheduled.empty() && g_scheduled.top().tick <= now) {
        // The cast allows a move instead of a copy; tick and seq stay intact, so the heap order
        // holds for the pop. The entry is popped before the call because fn may schedule more and
        // reshuffle the heap.
        auto fn = std::move(const_cast<Scheduled&>(g_scheduled.top()).fn);
        g_scheduled.pop();
        fn();
        DeviceKick();
    }
}

// Completes parked requests whose condition holds or whose deadline passed.
void RunPendings() {
    // Answering one request can make another ready, so passes repeat until one changes nothing.
    // The limit returns control to the event loop if callbacks keep kicking without end.
    for (int round = 0; round < 1000; round++) {
        RunScheduled();
        // Cleared after the scheduled work, whose effects this pass sees anyway. Kicks from the
        // callbacks below still bring another pass.
        g_kicked = false;
        bool progress = false;
        uint64_t now = DeviceTick();
        for (size_t i = 0; i < g_device.conns.size(); i++) {
            DevConn* c = g_device.conns[i];
            if (!c->has_pending || c->closing) continue;
            WireWriter out;
            // Tried before the deadline is looked at, so a request that becomes ready on its very
            // last tick is answered as ready.
            bool done = c->pending.ready && c->pending.ready(out);
            if (!done && now >= c->pending.deadline) {
                // ready may have written part of an answer before returning false; that must not
                // end up in front of what expired writes.
                out.buf.clear();
                if (c->pending.expired) c->pending.expired(out);
                done = true;
            }
            if (done) {
                c->has_pending = false;
                c->pending = DevPending{};
                // The status is LINK_OK after a timeout too; only the body written by expired can
                // tell the program the difference.
                SendReply(*c, LINK_OK, out);
                progress = true;
            }
        }
        if (!progress && !g_kicked) break;
    }
}

// Works out how long poll may sleep: until the nearest deadline or scheduled tick, but no longer
// than the cap. With neither it returns -1, which for poll means no limit.
int PollTimeoutMs() {
    uint64_t next = UINT64_MAX;
    for (DevConn* c : g_device.conns)
        if (c->has_pending) next = std::min(next, c->pending.deadline);
    if (!g_scheduled.empty()) next = std::min(next, g_scheduled.top().tick);
    int cap = g_host_wake_ms;
    // The cap serves one poll, so whoever needs another early wake-up has to ask again.
    g_host_wake_ms = -1;
    // While the phone's clock is frozen, sleeping brings no tick nearer, so only the cap in host
    // time counts.
    if (next == UINT64_MAX || DeviceClockFrozen()) return cap;
    uint64_t now = DeviceTick();
    if (next <= now) return 0;
    // A tick counts as one millisecond, and the limit keeps the value within an int. Something due
    // in an hour just wakes the loop each minute. If it is due in 1200 ticks and the cap is 50,
    // the result is 50.
    int wait = (int)std::min<uint64_t>(next - now, 60000);
    return cap < 0 ? wait : std::min(wait, cap);
}

void Reap() {
    // Pending SIGCHLDs merge into one, so a single signal may stand for several ended children;
    // waitpid is repeated until it has no more to report.
    for (;;) {
        int status = 0;
        pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) return;
        if (DevProcess* p = DeviceProcessByHost(pid)) {
            // A normal exit keeps its own status, such as 3. Death by a signal gives 0xC0000000
            // with the signal number in the low bits: SIGKILL, 9, becomes 0xC0000009.
            uint32_t code = WIFEXITED(status) ? (uint32_t)WEXITSTATUS(status)
                                              : (uint32_t)(0xC0000000u | WTERMSIG(status));
            DeviceEndProcess(p->pid, code);
        }
    }
}

void HandleSignals() {
    signalfd_siginfo si;
    while (read(g_signals, &si, sizeof si) == (ssize_t)sizeof si) {
        if (si.ssi_signo == SIGCHLD) Reap();
        if (si.ssi_signo == SIGTERM || si.ssi_signo == SIGINT) DeviceRequestStop();
    }
}

bool OpenSocket() {
    std::string run = g_device.folder + "/run";
    mkdir(run.c_str(), 0700);
    // Bind relative to the folder: socket paths are limited to 108 bytes.
    int dir = open(run.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    std::string via = "/proc/self/fd/" + std::to_string(dir) + "/device.sock.new";
    // bind fails on a name that exists, so one left by an earlier start is removed first.
    unlinkat(dir, "device.sock.new", 0);
    g_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, via.c_str(), sizeof addr.sun_path - 1);
    // The socket gets its real name only once it listens, so that a program that
    // sees it can connect at once.
    bool ok = bind(g_listen, (sockaddr*)&addr, sizeof addr) == 0 && listen(g_listen, 128) == 0 &&
              renameat(dir, "device.sock.new", dir, "device.sock") == 0;
    close(dir);
    return ok;
}

void StopPrograms() {
    for (auto& [pid, p] : g_device.processes)
        if (p.launched && !p.ended && p.host_pid > 0) kill(p.host_pid, SIGTERM);
    // Give them two seconds of real time, then kill what is left.
    for (int i = 0; i < 200; i++) {
        bool any = false;
        for (auto& [pid, p] : g_device.processes)
            if (p.launched && !p.ended) any = true;
        if (!any) break;
        usleep(10000);
        // The event loop no longer reads signals at this point, so ended children are collected
        // here directly; without it any would stay true for the full wait.
        Reap();
    }
    for (auto& [pid, p] : g_device.processes)
        if (p.launched && !p.ended && p.host_pid > 0) kill(p.host_pid, SIGKILL);
    Reap();
}

} // namespace

void DeviceLog(const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // Opened on first use, once the folder is known; lines logged before that are dropped.
    if (!g_log.file && !g_device.folder.empty())
        RotatingLogOpen(g_log, g_device.folder + "/run/device.log", false);
    RotatingLogWrite(g_log, "[" + std::to_string(DeviceTick()) + "] " + buf);
}

// A request handler returns this function's result, which tells Dispatch not to reply. A
// connection has a single slot for a parked request, so a second call would overwrite the first.
uint32_t DeviceDefer(DevConn& conn, DevPending pending) {
    conn.has_pending = true;
    conn.pending = std::move(pending);
    DeviceKick();
    return DEVICE_DEFERRED;
}

void DeviceKick() {
    g_kicked = true;
}

void DeviceSchedule(uint64_t tick, std::function<void()> fn) {
    g_scheduled.push(Scheduled{tick, g_sched_seq++, std::move(fn)});
}

uint64_t DeviceNextScheduledTick() {
    return g_scheduled.empty() ? UINT64_MAX : g_scheduled.top().tick;
}

void DeviceWakeWithinHostMs(int ms) {
    // The shortest wish before a poll wins: 500, then 50, then 200 leaves 50.
    if (g_host_wake_ms < 0 || ms < g_host_wake_ms) g_host_wake_ms = ms;
}

DevProcess* DeviceProcess(uint32_t pid) {
    auto it = g_device.processes.find(pid);
    return it == g_device.processes.end() ? nullptr : &it->second;
}

DevThread* DeviceThread(uint32_t tid) {
    auto it = g_device.threads.find(tid);
    return it == g_device.threads.end() ? nullptr : &it->second;
}

DevProcess* DeviceProcessByHost(int host_pid) {
    DevProcess* found = nullptr;
    // Several records may carry the same host pid once the host has reused it. A live one replaces
    // an ended one; if all have ended, the first stays.
    for (auto& [pid, p] : g_device.processes)
        if (p.host_pid == host_pid && (!found || !p.ended)) found = &p;
    return found;
}

uint32_t DeviceAddLaunchedProcess(int host_pid, const std::string& module,
                                  const std::string& command_line) {
    DevProcess p;
    p.pid = g_device.next_pid;
    g_device.next_pid += 4;
    p.host_pid = host_pid;
    p.module = module;
    p.command_line = command_line;
    p.launched = true;
    g_device.processes[p.pid] = p;
    DeviceRunHook(HOOK_PROCESS_START, p.pid);
    return p.pid;
}

void DeviceEndThread(uint32_t tid) {
    if (DevThread* t = DeviceThread(tid)) EndThread(*t);
}

void DeviceEndProcess(uint32_t pid, uint32_t exit_code) {
    DevProcess* p = DeviceProcess(pid);
    // The first exit code stands: a dropped program that CloseConn killed keeps EXIT_CODE_DROPPED
    // when Reap later meets its real status.
    if (!p || p->ended) return;
    for (uint32_t tid : p->threads)
        if (DevThread* t = DeviceThread(tid)) EndThread(*t);
    // Looked up again, because the thread-end hooks have run since and may have changed the table.
    p = DeviceProcess(pid);
    p->ended = true;
    p->exit_code = exit_code;
    DeviceLog("process %u (%s) ended with %u", pid, p->module.c_str(), exit_code);
    DeviceRunHook(HOOK_PROCESS_END, pid);
    DeviceKick();
}

uint32_t DeviceNewHandleValue() {
    // Values run 0x100, 0x104, 0x108. Closing a handle does not give its value back, so a stale
    // handle does not come to name a new object.
    uint32_t h = g_next_handle;
    g_next_handle += 4;
    return h;
}

void DeviceWatchFd(int fd, void (*on_input)(int fd)) {
    // A descriptor has one entry, so watching it again replaces its callback.
    DeviceUnwatchFd(fd);
    g_watched_fds.push_back({fd, on_input});
}

void DeviceUnwatchFd(int fd) {
    std::erase_if(g_watched_fds, [fd](const auto& w) { return w.first == fd; });
}

void DeviceRequestStop() {
    g_device.stopping = true;
}

bool DeviceServe(const std::string& folder) {
    g_device.folder = folder;
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGCHLD);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    // Blocked signals arrive as input on g_signals; left unblocked, SIGTERM would end the device
    // before StopPrograms could run. Blocking before the start hooks also catches a child that
    // ends early.
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    g_signals = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    // A write to a program that has gone then fails with EPIPE instead of killing the device.
    signal(SIGPIPE, SIG_IGN);

    // The areas are ready (registry, screen, system windows) before any program can connect.
    DeviceRunHook(HOOK_START, 0);
    if (!OpenSocket()) {
        fprintf(stderr, "device: cannot open the socket in %s/run\n", folder.c_str());
        return false;
    }
    DeviceLog("device ready in %s", folder.c_str());

    std::vector<pollfd> fds;
    while (!g_device.stopping) {
        // Parked requests go first, since answering one frees its connection for the next buffered
        // frame. Those frames have already been read, so poll would not report them.
        RunPendings();
        ServeBufferedFrames();
        fds.clear();
        // poll skips a negative descriptor, so the slot stays in place and the offsets used below
        // hold even while no connection is being accepted.
        fds.push_back({ConnAcceptReady() ? g_listen : -1, POLLIN, 0});
        fds.push_back({g_signals, POLLIN, 0});
        for (DevConn* c : g_device.conns)
            fds.push_back({c->fd, ConnPollEvents(*c), 0});
        size_t conn_count = g_device.conns.size();
        // Results are matched to this copy by position, and a callback may watch or unwatch
        // descriptors while they are handled.
        auto watched = g_watched_fds;
        for (auto& [fd, fn] : watched)
            fds.push_back({fd, POLLIN, 0});
        int rc = poll(fds.data(), fds.size(), ConnWakeMs(PollTimeoutMs()));
        if (rc < 0 && errno != EINTR) break;
        if (fds[1].revents) HandleSignals();
        if (fds[0].revents & POLLIN) ConnAcceptAll(g_listen);
        ServePolled(fds, conn_count);
        for (size_t i = 0; i < watched.size(); i++)
            if (fds[2 + conn_count + i].revents) {
                watched[i].second(watched[i].first);
                DeviceKick();
            }
        ConnExpireHellos();
        // Finished connections are closed here, after the handlers have returned, so none loses
        // its connection in mid-request. CloseConn erases the entry, which is why i advances only
        // when nothing was closed.
        for (size_t i = 0; i < g_device.conns.size();) {
            DevConn* c = g_device.conns[i];
            if (ConnFinished(*c)) {
                CloseConn(c);
                continue;
            }
            i++;
        }
    }
    DeviceLog("device stopping");
    StopPrograms();
    DeviceRunHook(HOOK_STOP, 0);
    // CloseConn erases from g_device.conns, so a copy is walked.
    for (DevConn* c : std::vector<DevConn*>(g_device.conns))
        CloseConn(c);
    close(g_listen);
    unlink((folder + "/run/device.sock").c_str());
    return true;
}
