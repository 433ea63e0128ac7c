// The phone's low-level keyboard hook chain. Every key passes through it, newest hook
// first, before it reaches a window. A hook runs on a hook thread of its program,
// which parks in OP_WIN_HOOK_SERVE for its calls; the chain waits at most
// HOOK_TIMEOUT_MS of phone time for each hook and then passes over it. Keys stay in
// order: the next one enters the chain when the one before has left it.
#include "windows/win_state.h"

#include "base/errors.h"
#include "window/window.h"

#include <memory>

namespace {

constexpr uint64_t HOOK_TIMEOUT_MS = 2000;

struct Hook {
    uint32_t handle = 0;
    uint64_t seq = 0; // the order they were set: higher runs first
    uint32_t pid = 0, tid = 0;
    uint64_t proc = 0;
    uint64_t calls = 0, timeouts = 0, swallowed = 0;
};

struct Key {
    uint32_t vk = 0;
    bool down = false, injected = false;
    uint32_t time = 0;
    std::function<void(bool passed)> deliver;
};

typedef std::function<void(bool answered, int64_t result)> CallDone;

struct Call {
    uint32_t id = 0, hook = 0, pid = 0;
    WinWireHookCall wire;
    CallDone done;
};

// A program's hook thread and the calls waiting for it.
struct Server {
    uint32_t tid = 0;
    std::deque<uint32_t> calls;
    uint64_t gen = 0;
};

std::vector<Hook> g_hooks;
uint64_t g_next_seq = 1;
std::deque<Key> g_keys;
bool g_running = false;
uint32_t g_swallower = 0; // the program whose hook kept the key being delivered
std::map<uint32_t, Call> g_calls;
uint32_t g_next_call = 1;
std::map<uint32_t, Server> g_servers; // by pid
bool g_fail_set = false;              // `devicectl hooks fail on`

Hook* FindHook(uint32_t handle) {
    for (Hook& h : g_hooks)
        if (h.handle == handle) return &h;
    return nullptr;
}

// The next hook to run below seq (UINT64_MAX: the top).
Hook* Below(uint64_t seq) {
    Hook* best = nullptr;
    for (Hook& h : g_hooks)
        if (h.seq < seq && (!best || h.seq > best->seq)) best = &h;
    return best;
}

WinWireHookCall WireOf(const Hook& h, const Key& k) {
    WinWireHookCall c;
    c.hook = h.handle;
    c.proc = h.proc;
    c.wparam = k.down ? WM_KEYDOWN : WM_KEYUP;
    c.vk = k.vk;
    c.flags = (k.down ? 0u : LLKHF_UP) | (k.injected ? LLKHF_INJECTED : 0u);
    c.time = k.time;
    return c;
}

void Finish(uint32_t id, bool answered, int64_t result) {
    auto it = g_calls.find(id);
    if (it == g_calls.end()) return;
    CallDone done = std::move(it->second.done);
    g_calls.erase(it);
    if (done) done(answered, result);
}

// Hands the call to the hook's program; done runs with its answer or at the deadline.
void CallHook(Hook& h, const Key& k, CallDone done) {
    Call c;
    c.id = g_next_call++;
    c.hook = h.handle;
    c.pid = h.pid;
    c.wire = WireOf(h, k);
    c.wire.call = c.id;
    c.done = std::move(done);
    h.calls++;
    uint32_t id = c.id, handle = h.handle;
    g_calls[id] = std::move(c);
    Server& s = g_servers[h.pid];
    s.calls.push_back(id);
    s.gen++;
    DeviceKick();
    DeviceSchedule(DeviceTick() + HOOK_TIMEOUT_MS, [id, handle] {
        if (!g_calls.count(id)) return;
        if (Hook* slow = FindHook(handle)) slow->timeouts++;
        Finish(id, false, 0);
    });
}

// Runs the chain below seq for k: done gets the first answer (0 when nobody answers).
void RunBelow(uint64_t seq, std::shared_ptr<Key> k, std::function<void(int64_t)> done) {
    Hook* h = Below(seq);
    if (!h) {
        done(0);
        return;
    }
    uint64_t at = h->seq;
    uint32_t handle = h->handle, pid = h->pid;
    CallHook(*h, *k, [at, handle, pid, k, done](bool answered, int64_t result) {
        if (answered && result != 0) {
            if (Hook* swallower = FindHook(handle)) swallower->swallowed++;
            g_swallower = pid;
        }
        if (answered)
            done(result);
        else
            RunBelow(at, k, done); // too slow or gone: the next one decides
    });
}

void Pump() {
    if (g_running || g_keys.empty()) return;
    g_running = true;
    auto k = std::make_shared<Key>(g_keys.front());
    g_swallower = 0;
    RunBelow(UINT64_MAX, k, [k](int64_t result) {
        g_keys.pop_front();
        g_running = false;
        k->deliver(result == 0);
        DeviceSchedule(DeviceTick(), Pump);
    });
}

uint32_t OpHookSet(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireHookSet rq = WinGet<WinWireHookSet>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    int32_t type = rq.type;
    uint64_t proc = rq.proc;
    if (type != WH_KEYBOARD_LL || !proc) {
        uint32_t error = type != WH_KEYBOARD_LL ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER;
        WinPut(out, WinWireMade{0, error});
        return LINK_OK;
    }
    if (g_fail_set) {
        WinPut(out, WinWireMade{0, ERROR_NOT_ENOUGH_MEMORY});
        return LINK_OK;
    }
    Hook h;
    h.handle = DeviceNewHandleValue();
    h.seq = g_next_seq++;
    h.pid = c.pid;
    h.tid = c.tid;
    h.proc = proc;
    g_hooks.push_back(h);
    char line[96];
    snprintf(line, sizeof line, "hook 0x%x %s set 0x%x", c.pid, JournalModule(c.pid).c_str(),
             h.handle);
    JournalWrite(line);
    WinPut(out, WinWireMade{h.handle, 0});
    return LINK_OK;
}

uint32_t OpHookRemove(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t handle = WinGet<WinWireHandle>(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    Hook* h = FindHook(handle);
    if (!h || h->pid != c.pid) {
        WinPut(out, WinWireError{ERROR_INVALID_HANDLE});
        return LINK_OK;
    }
    g_hooks.erase(g_hooks.begin() + (h - g_hooks.data()));
    WinPut(out, WinWireError{0});
    return LINK_OK;
}

bool TakeCall(uint32_t pid, WireWriter& out) {
    Server& s = g_servers[pid];
    while (!s.calls.empty()) {
        uint32_t id = s.calls.front();
        s.calls.pop_front();
        auto it = g_calls.find(id);
        if (it == g_calls.end()) continue; // passed over meanwhile
        WinPutHookCall(out, it->second.wire);
        return true;
    }
    return false;
}

uint32_t OpHookServe(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireHookDone d = WinGetHookDone(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    Server& s = g_servers[c.pid];
    if (s.tid && s.tid != c.tid && !WinThreadGone(s.tid)) {
        WinPutHookCall(out, WinWireHookCall{}); // one hook thread per program
        return LINK_OK;
    }
    s.tid = c.tid;
    auto it = g_calls.find(d.call);
    if (d.call && it != g_calls.end() && it->second.pid == c.pid) Finish(d.call, true, d.result);
    if (TakeCall(c.pid, out)) return LINK_OK;
    uint32_t pid = c.pid;
    DevPending p;
    p.ready = [pid](WireWriter& o) { return TakeCall(pid, o); };
    return DeviceDefer(c, std::move(p));
}

// The hooks below seq for a CallNextHookEx of program pid: the next one, when it is
// pid's own, runs in place on the calling thread (which is the one that would run it);
// one of another program is called and waited for, and passed over when too slow.
void RunNext(uint32_t pid, uint64_t seq, std::shared_ptr<Key> k,
             std::function<void(const WinWireNext&)> done) {
    Hook* n = Below(seq);
    if (!n) {
        done(WinWireNext{});
        return;
    }
    if (n->pid == pid) {
        n->calls++;
        done(WinWireNext{1, n->handle, n->proc, 0});
        return;
    }
    uint64_t at = n->seq;
    CallHook(*n, *k, [pid, at, k, done](bool answered, int64_t result) {
        if (!answered) return RunNext(pid, at, k, done);
        done(WinWireNext{0, 0, 0, result});
    });
}

uint32_t OpHookNext(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireHookNext rq = WinGet<WinWireHookNext>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = g_calls.find(rq.call);
    Hook* h = FindHook(rq.hook);
    if (it == g_calls.end() || it->second.pid != c.pid || !h) {
        WinPut(out, WinWireNext{});
        return LINK_OK;
    }
    const WinWireHookCall& w = it->second.wire;
    auto k = std::make_shared<Key>();
    k->vk = w.vk;
    k->down = w.wparam == WM_KEYDOWN;
    k->injected = (w.flags & LLKHF_INJECTED) != 0;
    k->time = w.time;
    struct Answer {
        bool done = false;
        WinWireNext next;
    };
    auto answer = std::make_shared<Answer>();
    RunNext(c.pid, h->seq, k, [answer](const WinWireNext& n) {
        answer->done = true;
        answer->next = n;
        DeviceKick();
    });
    auto reply = [answer](WireWriter& o) {
        if (!answer->done) return false;
        WinPut(o, answer->next);
        return true;
    };
    if (reply(out)) return LINK_OK;
    DevPending p;
    p.ready = reply;
    return DeviceDefer(c, std::move(p));
}

std::string Status() {
    return "hooks " + std::to_string(g_hooks.size()) + "\n";
}

uint32_t OpHookReport(DevConn&, WireReader&, WireWriter& out) {
    std::vector<const Hook*> order;
    for (const Hook& h : g_hooks)
        order.push_back(&h);
    std::sort(order.begin(), order.end(),
              [](const Hook* a, const Hook* b) { return a->seq > b->seq; });
    std::string text;
    for (const Hook* h : order) {
        char line[160];
        uint64_t passed = h->calls - std::min(h->calls, h->swallowed + h->timeouts);
        snprintf(line, sizeof line, "0x%x %s passed %llu swallowed %llu timed-out %llu\n",
                 h->handle, JournalModule(h->pid).c_str(), (unsigned long long)passed,
                 (unsigned long long)h->swallowed, (unsigned long long)h->timeouts);
        text += line;
    }
    LinkPutText(out, LinkText{text});
    return LINK_OK;
}

uint32_t OpHookFail(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t on = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    g_fail_set = on != 0;
    WirePutU32(out, 0);
    return LINK_OK;
}

void ResetFail(uint32_t) {
    g_fail_set = false;
}

DEVICE_HOOK(HOOK_START, 50, ResetFail);
DEVICE_OP(OP_WIN_HOOK_REPORT, "win.hook_report", OpHookReport);
DEVICE_OP(OP_WIN_HOOK_FAIL, "win.hook_fail", OpHookFail);
DEVICE_OP(OP_WIN_HOOK_SET, "win.hook_set", OpHookSet);
DEVICE_OP(OP_WIN_HOOK_REMOVE, "win.hook_remove", OpHookRemove);
DEVICE_OP(OP_WIN_HOOK_SERVE, "win.hook_serve", OpHookServe);
DEVICE_OP(OP_WIN_HOOK_NEXT, "win.hook_next", OpHookNext);
DEVICE_STATUS(Status);

} // namespace

void WinKeyThroughHooks(uint32_t vk, bool down, bool injected,
                        std::function<void(bool passed)> deliver) {
    if (g_hooks.empty() && !g_running && g_keys.empty()) {
        deliver(true);
        return;
    }
    Key k;
    k.vk = vk;
    k.down = down;
    k.injected = injected;
    k.time = (uint32_t)DeviceTick();
    k.deliver = std::move(deliver);
    g_keys.push_back(std::move(k));
    Pump();
}

uint32_t WinKeySwallower() {
    return g_swallower;
}

void WinHookCounts(uint32_t handle, uint64_t& calls, uint64_t& timeouts) {
    Hook* h = FindHook(handle);
    calls = h ? h->calls : 0;
    timeouts = h ? h->timeouts : 0;
}

void WinHooksThreadEnded(uint32_t tid) {
    // The hooks the thread set, and every hook of a program whose hook thread ended.
    uint32_t server_of = 0;
    for (auto& [pid, s] : g_servers)
        if (s.tid == tid) server_of = pid;
    g_hooks.erase(std::remove_if(g_hooks.begin(), g_hooks.end(),
                                 [&](const Hook& h) {
                                     return h.tid == tid || (server_of && h.pid == server_of);
                                 }),
                  g_hooks.end());
    if (!server_of) return;
    std::vector<uint32_t> open(g_servers[server_of].calls.begin(),
                               g_servers[server_of].calls.end());
    for (auto& [id, call] : g_calls)
        if (call.pid == server_of) open.push_back(id);
    g_servers.erase(server_of);
    for (uint32_t id : open)
        Finish(id, false, 0);
}
