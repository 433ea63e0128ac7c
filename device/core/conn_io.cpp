#include "core/conn_io.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long accepting pauses when the device is out of descriptors.
constexpr int kAcceptBackoffMs = 200;
// Descriptors kept free for the device's own files, logs and program launches.
constexpr int kReservedFds = 64;
constexpr size_t kMaxConns = 4096;

int64_t g_accept_paused_until = 0;
int64_t g_last_refusal_log = -1000000;

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

size_t MaxConns() {
    rlimit rl{};
    size_t cap = kMaxConns;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        cap = std::min(cap, rl.rlim_cur > (rlim_t)kReservedFds * 2
                                ? (size_t)rl.rlim_cur - kReservedFds
                                : (size_t)16);
    return cap;
}

size_t Unsent(const DevConn& c) {
    return c.outbuf.size() - c.out_sent;
}

size_t Unread(const DevConn& c) {
    return c.inbuf.size() - c.in_used;
}

// Whether the input holds a whole frame (or a header no frame can have).
bool InputHoldsFrame(const DevConn& c) {
    if (Unread(c) < 8) return false;
    uint32_t len;
    memcpy(&len, c.inbuf.data() + c.in_used, 4);
    return len < 4 || len > WIRE_MAX_FRAME || Unread(c) >= 4 + (size_t)len;
}

void Flush(DevConn& c) {
    while (Unsent(c) && !c.closing) {
        ssize_t n =
            send(c.fd, c.outbuf.data() + c.out_sent, Unsent(c), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            c.closing = true;
            return;
        }
        c.out_sent += (size_t)n;
    }
    if (!Unsent(c)) {
        c.outbuf.clear();
        c.out_sent = 0;
    } else if (c.out_sent > (64u << 10)) {
        c.outbuf.erase(c.outbuf.begin(), c.outbuf.begin() + (std::ptrdiff_t)c.out_sent);
        c.out_sent = 0;
    }
}

void ReadInput(DevConn& c) {
    uint8_t buf[65536];
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
        c.closing = true;
        return;
    }
    if (c.in_used == c.inbuf.size()) {
        c.inbuf.clear();
        c.in_used = 0;
    }
    c.inbuf.insert(c.inbuf.end(), buf, buf + n);
}

void DispatchFrames(DevConn& c, ConnDispatchFn dispatch) {
    while (Unread(c) >= 8 && !c.has_pending && !c.closing) {
        uint32_t len, op;
        memcpy(&len, c.inbuf.data() + c.in_used, 4);
        if (len < 4 || len > WIRE_MAX_FRAME) {
            c.closing = true;
            return;
        }
        if (Unread(c) < 4 + (size_t)len) break;
        memcpy(&op, c.inbuf.data() + c.in_used + 4, 4);
        auto first = c.inbuf.begin() + (std::ptrdiff_t)c.in_used;
        std::vector<uint8_t> body(first + 8, first + 4 + len);
        c.in_used += 4 + (size_t)len;
        dispatch(c, op, body);
    }
    if (c.in_used == c.inbuf.size()) {
        c.inbuf.clear();
        c.in_used = 0;
    } else if (c.in_used > (64u << 10)) {
        c.inbuf.erase(c.inbuf.begin(), c.inbuf.begin() + (std::ptrdiff_t)c.in_used);
        c.in_used = 0;
    }
}

size_t LiveConns() {
    size_t n = 0;
    for (DevConn* c : g_device.conns)
        if (!c->closing) n++;
    return n;
}

// The oldest connection that has not said hello yet, or null.
DevConn* OldestSilent() {
    for (DevConn* c : g_device.conns)
        if (!c->closing && !c->tid) return c;
    return nullptr;
}

} // namespace

void ConnQueueFrame(DevConn& c, uint32_t status, const std::vector<uint8_t>& body) {
    if (c.closing) return;
    // A peer reads each reply before it asks again: replies piling up unread mean it
    // stopped reading, and holding them for ever would let it grow the device at will.
    if (Unsent(c) > CONN_MAX_UNREAD) {
        ConnDrop(c, "it left its replies unread");
        return;
    }
    uint32_t len = (uint32_t)(4 + body.size());
    const uint8_t* l = (const uint8_t*)&len;
    const uint8_t* s = (const uint8_t*)&status;
    c.outbuf.insert(c.outbuf.end(), l, l + 4);
    c.outbuf.insert(c.outbuf.end(), s, s + 4);
    c.outbuf.insert(c.outbuf.end(), body.begin(), body.end());
    Flush(c);
}

short ConnPollEvents(const DevConn& c) {
    short events = 0;
    // A parked request holds its input to one frame: the peer waits for its answer.
    if (!(c.has_pending && InputHoldsFrame(c))) events |= POLLIN;
    if (Unsent(c)) events |= POLLOUT;
    return events;
}

void ConnService(DevConn& c, short revents, ConnDispatchFn dispatch) {
    if (revents & POLLOUT) Flush(c);
    if (revents & POLLIN) {
        ReadInput(c);
    } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        c.closing = true;
    }
    if (!c.closing) DispatchFrames(c, dispatch);
}

void ConnDispatchBuffered(DevConn& c, ConnDispatchFn dispatch) {
    if (!c.has_pending && !c.closing && InputHoldsFrame(c)) DispatchFrames(c, dispatch);
}

void ConnDrop(DevConn& c, const char* why) {
    if (c.closing) return;
    DeviceLog("dropped the connection of thread %u of process %u: %s", c.tid, c.pid, why);
    c.closing = true;
    c.dropped = true;
}

bool ConnFinished(DevConn& c) {
    if (c.closing) return true;
    if (!c.retiring) return false;
    // One pass of the parked requests has run since: what was not answered then never is.
    if (!c.has_pending || c.retire_seen) return true;
    c.retire_seen = true;
    return false;
}

void ConnAcceptAll(int listen_fd) {
    // A burst at a time, so that the programs already connected are served between.
    for (int i = 0; i < 64; i++) {
        int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The waiting peer stays in the backlog; polling again at once would spin.
                g_accept_paused_until = NowMs() + kAcceptBackoffMs;
                DeviceLog("cannot accept a connection: %s", strerror(errno));
            }
            return;
        }
        if (LiveConns() >= MaxConns()) {
            // Make room by the oldest that never said hello; without one, refuse.
            if (DevConn* silent = OldestSilent()) {
                silent->closing = true;
            } else {
                if (NowMs() - g_last_refusal_log > 1000) {
                    DeviceLog("refused a connection: %zu are open", LiveConns());
                    g_last_refusal_log = NowMs();
                }
                close(fd);
                continue;
            }
        }
        DevConn* c = new DevConn;
        c->fd = fd;
        c->opened_ms = NowMs();
        g_device.conns.push_back(c);
    }
}

bool ConnAcceptReady() {
    return NowMs() >= g_accept_paused_until;
}

void ConnExpireHellos() {
    int64_t now = NowMs();
    for (DevConn* c : g_device.conns)
        if (!c->tid && !c->closing && now - c->opened_ms >= CONN_HELLO_MS) c->closing = true;
}

int ConnWakeMs(int timeout_ms) {
    int64_t now = NowMs();
    int64_t next = INT64_MAX;
    if (g_accept_paused_until > now) next = g_accept_paused_until;
    for (DevConn* c : g_device.conns)
        if (!c->tid && !c->closing) next = std::min(next, c->opened_ms + CONN_HELLO_MS);
    if (next == INT64_MAX) return timeout_ms;
    int wait = (int)std::max<int64_t>(0, next - now);
    return timeout_ms < 0 ? wait : std::min(timeout_ms, wait);
}
