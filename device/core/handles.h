// The phone's table of kernel handles. A handle names one object of one kind and
// means the same object in every program; each area registers the kinds it owns.
#pragma once

#include <cstdint>

enum DevHandleKind : uint32_t {
    HK_NONE = 0,
    HK_EVENT,
    HK_MUTEX,
    HK_SEMAPHORE,
    HK_THREAD,
    HK_PROCESS,
    HK_MSGQUEUE,
    HK_NOTIFICATION,
    HK_OTHER,
    HK_COUNT
};

struct DevHandleKindOps {
    // Whether a wait by thread tid on object obj would be satisfied now.
    bool (*signaled)(uint32_t obj, uint32_t tid) = nullptr;
    // The wait by tid was satisfied: consume (auto-reset events, mutex ownership).
    void (*acquire)(uint32_t obj, uint32_t tid) = nullptr;
    // The last handle to obj was closed.
    void (*released)(uint32_t obj) = nullptr;
};

void HandleRegisterKind(DevHandleKind kind, DevHandleKindOps ops);
// A new handle to obj, owned by process pid (closed when it ends).
uint32_t HandleCreate(uint32_t pid, DevHandleKind kind, uint32_t obj);
bool HandleLookup(uint32_t handle, DevHandleKind* kind, uint32_t* obj);
bool HandleClose(uint32_t handle);
// How many handles refer to obj of kind.
int HandleCount(DevHandleKind kind, uint32_t obj);
bool HandleSignaled(uint32_t handle, uint32_t tid);
void HandleAcquire(uint32_t handle, uint32_t tid);
