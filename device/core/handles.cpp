/*
 * Maps handle numbers to objects and leaves the meaning of a wait to callbacks registered per
 * kind. Creating and closing handles change one shared table, g_handles; how many handles an
 * object has is found by scanning that table, not stored. The thread and process kinds are
 * registered here at HOOK_START, and a hook closes the handles of a process that ends.
 */
#include "core/handles.h"

#include "core/device.h"

#include <map>
#include <string>

namespace {

struct Entry {
    DevHandleKind kind;
    uint32_t obj;
    // The owner, compared only in CloseProcessHandles; lookups ignore it.
    uint32_t pid;
};

DevHandleKindOps g_kinds[HK_COUNT];
std::map<uint32_t, Entry> g_handles;

void CloseProcessHandles(uint32_t pid) {
    for (auto it = g_handles.begin(); it != g_handles.end();) {
        // HandleClose erases the current entry, so the next iterator is taken first; erasing from
        // a std::map leaves the others valid.
        auto next = std::next(it);
        if (it->second.pid == pid) HandleClose(it->first);
        it = next;
    }
}

// Handles die with their process, after the areas have seen it end.
DEVICE_HOOK(HOOK_PROCESS_END, 100, CloseProcessHandles);

// `devicectl status`: "handles N", every handle the programs hold (tests find leaks by it).
std::string HandlesStatus() {
    return "handles " + std::to_string(g_handles.size()) + "\n";
}
DEVICE_STATUS(HandlesStatus);

} // namespace

void HandleRegisterKind(DevHandleKind kind, DevHandleKindOps ops) {
    g_kinds[kind] = ops;
}

uint32_t HandleCreate(uint32_t pid, DevHandleKind kind, uint32_t obj) {
    uint32_t h = DeviceNewHandleValue();
    g_handles[h] = Entry{kind, obj, pid};
    return h;
}

bool HandleLookup(uint32_t handle, DevHandleKind* kind, uint32_t* obj) {
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) return false;
    if (kind) *kind = it->second.kind;
    if (obj) *obj = it->second.obj;
    return true;
}

int HandleCount(DevHandleKind kind, uint32_t obj) {
    int n = 0;
    for (auto& [h, e] : g_handles)
        if (e.kind == kind && e.obj == obj) n++;
    return n;
}

bool HandleClose(uint32_t handle) {
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) return false;
    // Copied and erased before the count, which must no longer include this handle, and before
    // released runs, which may use the table itself.
    Entry e = it->second;
    g_handles.erase(it);
    if (HandleCount(e.kind, e.obj) == 0 && g_kinds[e.kind].released)
        g_kinds[e.kind].released(e.obj);
    DeviceKick();
    return true;
}

bool HandleSignaled(uint32_t handle, uint32_t tid) {
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) return false;
    auto& ops = g_kinds[it->second.kind];
    // A kind without a signaled callback reports false, the same as an unknown handle.
    return ops.signaled && ops.signaled(it->second.obj, tid);
}

void HandleAcquire(uint32_t handle, uint32_t tid) {
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) return;
    auto& ops = g_kinds[it->second.kind];
    if (ops.acquire) ops.acquire(it->second.obj, tid);
}

// Threads and processes are signalled once they have ended.
static bool ThreadSignaled(uint32_t tid, uint32_t) {
    DevThread* t = DeviceThread(tid);
    // A thread whose record is gone counts as ended, so a wait on an old handle is satisfied
    // rather than left hanging. Processes work the same way.
    return !t || t->ended;
}
static bool ProcessSignaled(uint32_t pid, uint32_t) {
    DevProcess* p = DeviceProcess(pid);
    return !p || p->ended;
}
static void RegisterCoreKinds(uint32_t) {
    DevHandleKindOps t;
    t.signaled = ThreadSignaled;
    HandleRegisterKind(HK_THREAD, t);
    DevHandleKindOps p;
    p.signaled = ProcessSignaled;
    HandleRegisterKind(HK_PROCESS, p);
}
DEVICE_HOOK(HOOK_START, 0, RegisterCoreKinds);
