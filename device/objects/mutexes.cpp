// Mutexes: owned by a phone thread, recursive, abandoned when their owner ends.
#include "objects/objects.h"

#include "base/errors.h"
#include "core/device.h"
#include "kernel/kernel_ops.h"

#include <map>

namespace {

// Tracks which thread holds each mutex and how deeply. A wait asks MutexSignaled whether the
// thread may take it, and MutexAcquire then records the taking; Release undoes one level, and
// AbandonOwnedBy frees whatever an ending thread still holds. Throughout, owner is 0 exactly when
// count is 0.
struct Mutex {
    uint32_t owner = 0; // phone thread id, 0 when free
    // How many releases the owner still owes before the mutex is free.
    uint32_t count = 0;
    // Set by AbandonOwnedBy and cleared by the next MutexAcquire.
    bool abandoned = false;
};
std::map<uint32_t, Mutex> g_mutexes;
uint32_t g_next_mutex = 1;

// The owner may take its own mutex again, so a second wait by the same thread does not block on
// itself.
bool MutexSignaled(uint32_t obj, uint32_t tid) {
    auto it = g_mutexes.find(obj);
    return it != g_mutexes.end() && (it->second.owner == 0 || it->second.owner == tid);
}

void MutexAcquire(uint32_t obj, uint32_t tid) {
    auto it = g_mutexes.find(obj);
    if (it == g_mutexes.end()) return;
    Mutex& m = it->second;
    // Thread 7 taking a free mutex gets count 1, and taking it again gets count 2; it then needs
    // two releases.
    if (m.owner == tid) {
        m.count++;
    } else {
        m.owner = tid;
        m.count = 1;
    }
    // MutexAbandoned has to be asked before this point if the taker is to be told.
    m.abandoned = false;
}

// State and name go together, so a later create of the same name starts a new mutex.
void MutexReleased(uint32_t obj) {
    g_mutexes.erase(obj);
    NameRemove(HK_MUTEX, obj);
}

uint32_t OpMutexCreate(DevConn& c, WireReader& in, WireWriter& out) {
    KernMutexCreate request = KernGetMutexCreate(in);
    bool owned = request.owned != 0;
    const std::u16string& name = request.name;
    if (!in.ok) return LINK_BAD_REQUEST;
    // An existing mutex is only opened: who owns it does not change.
    if (!name.empty() && NameOpenExisting(c.pid, HK_MUTEX, name, out)) return LINK_OK;
    uint32_t obj = g_next_mutex++;
    Mutex m;
    // Counts as one taking by the creating thread, which must release it once.
    if (owned) {
        m.owner = c.tid;
        m.count = 1;
    }
    g_mutexes[obj] = m;
    if (!name.empty()) NameAdd(name, HK_MUTEX, obj);
    KernPutCreated(out, KernCreated{ERROR_SUCCESS, HandleCreate(c.pid, HK_MUTEX, obj)});
    return LINK_OK;
}

uint32_t Release(uint32_t handle, uint32_t tid) {
    DevHandleKind kind;
    uint32_t obj;
    if (!HandleLookup(handle, &kind, &obj) || kind != HK_MUTEX) return ERROR_INVALID_HANDLE;
    Mutex& m = g_mutexes[obj];
    // The test for 0 keeps a free mutex from being released, which would wrap its unsigned count
    // below zero.
    if (m.owner == 0 || m.owner != tid) return ERROR_NOT_OWNER;
    // Only the last release frees the mutex, so inner ones wake nobody.
    if (--m.count == 0) {
        m.owner = 0;
        DeviceKick();
    }
    return ERROR_SUCCESS;
}

uint32_t OpMutexRelease(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t handle = KernGetHandle(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    LinkPutError(out, LinkError{Release(handle, c.tid)});
    return LINK_OK;
}

// Drops every level at once: a mutex held with count 3 goes straight to free.
void AbandonOwnedBy(uint32_t tid) {
    for (auto& [obj, m] : g_mutexes) {
        if (m.owner != tid) continue;
        m.owner = 0;
        m.count = 0;
        m.abandoned = true;
        DeviceKick();
    }
}

void RegisterMutexes(uint32_t) {
    DevHandleKindOps ops;
    ops.signaled = MutexSignaled;
    ops.acquire = MutexAcquire;
    ops.released = MutexReleased;
    HandleRegisterKind(HK_MUTEX, ops);
}

std::string MutexesStatus() {
    return "mutexes " + std::to_string(g_mutexes.size()) + "\n";
}

DEVICE_HOOK(HOOK_START, 10, RegisterMutexes);
DEVICE_HOOK(HOOK_THREAD_END, 10, AbandonOwnedBy);
DEVICE_OP(OP_MUTEX_CREATE, "mutex.create", OpMutexCreate);
DEVICE_OP(OP_MUTEX_RELEASE, "mutex.release", OpMutexRelease);
DEVICE_STATUS(MutexesStatus);

} // namespace

// Only reads the flag, so asking twice gives the same answer; an unknown object gives false.
bool MutexAbandoned(uint32_t obj) {
    auto it = g_mutexes.find(obj);
    return it != g_mutexes.end() && it->second.abandoned;
}
