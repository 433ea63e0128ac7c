// Requests of the kernel objects area (events, mutexes, waits, threads, closing a
// phone handle). Every reply that can fail carries the error the caller reports.
#pragma once

#include "ipc/ops.h"

#include <string>
#include <vector>

enum : uint32_t {
    OP_EVENT_CREATE = 100,     // KernEventCreate -> KernCreated
    OP_EVENT_MODIFY = 101,     // KernHandleArg (arg: EVENT_PULSE/RESET/SET) -> LinkError
    OP_MUTEX_CREATE = 102,     // KernMutexCreate -> KernCreated
    OP_MUTEX_RELEASE = 103,    // KernHandle -> LinkError
    OP_WAIT = 104,             // KernWait -> KernWaitResult
    OP_HANDLE_CLOSE = 105,     // KernHandle -> LinkError
    OP_THREAD_OPEN = 106,      // KernHandle (a tid) -> KernHandle (0: not a running thread of
                               // the caller)
    OP_THREAD_EXIT = 107,      // KernHandle (the exit code) -> nothing; sent just before it ends
    OP_THREAD_TERMINATE = 108, // KernHandleArg (arg: exit code) -> LinkError
    OP_THREAD_EXIT_CODE = 109, // KernHandle -> KernExitCode
};

// One number: a handle, a thread id or an exit code.
struct KernHandle {
    uint32_t handle = 0;
};

inline void KernPutHandle(WireWriter& w, const KernHandle& h) {
    WirePutU32(w, h.handle);
}

inline KernHandle KernGetHandle(WireReader& r) {
    KernHandle h;
    h.handle = WireGetU32(r);
    return h;
}

// A handle and what to do with it.
struct KernHandleArg {
    uint32_t handle = 0;
    uint32_t arg = 0;
};

inline void KernPutHandleArg(WireWriter& w, const KernHandleArg& h) {
    WirePutU32(w, h.handle);
    WirePutU32(w, h.arg);
}

inline KernHandleArg KernGetHandleArg(WireReader& r) {
    KernHandleArg h;
    h.handle = WireGetU32(r);
    h.arg = WireGetU32(r);
    return h;
}

struct KernEventCreate {
    uint32_t manual = 0;
    uint32_t initial = 0;
    std::u16string name; // empty: none
};

inline void KernPutEventCreate(WireWriter& w, const KernEventCreate& e) {
    WirePutU32(w, e.manual);
    WirePutU32(w, e.initial);
    WirePutStr16(w, e.name);
}

inline KernEventCreate KernGetEventCreate(WireReader& r) {
    KernEventCreate e;
    e.manual = WireGetU32(r);
    e.initial = WireGetU32(r);
    e.name = WireGetStr16(r);
    return e;
}

struct KernMutexCreate {
    uint32_t owned = 0; // the caller owns it from the start
    std::u16string name;
};

inline void KernPutMutexCreate(WireWriter& w, const KernMutexCreate& m) {
    WirePutU32(w, m.owned);
    WirePutStr16(w, m.name);
}

inline KernMutexCreate KernGetMutexCreate(WireReader& r) {
    KernMutexCreate m;
    m.owned = WireGetU32(r);
    m.name = WireGetStr16(r);
    return m;
}

// The answer to a create: ERROR_ALREADY_EXISTS with a handle when the name was taken.
struct KernCreated {
    uint32_t error = 0;
    uint32_t handle = 0;
};

inline void KernPutCreated(WireWriter& w, const KernCreated& c) {
    WirePutU32(w, c.error);
    WirePutU32(w, c.handle);
}

inline KernCreated KernGetCreated(WireReader& r) {
    KernCreated c;
    c.error = WireGetU32(r);
    c.handle = WireGetU32(r);
    return c;
}

struct KernWait {
    uint32_t all = 0;
    uint32_t timeout_ms = 0;
    std::vector<uint32_t> handles;
};

inline void KernPutWait(WireWriter& w, const KernWait& k) {
    WirePutU32(w, k.all);
    WirePutU32(w, k.timeout_ms);
    WirePutU32(w, (uint32_t)k.handles.size());
    for (uint32_t h : k.handles)
        WirePutU32(w, h);
}

inline KernWait KernGetWait(WireReader& r) {
    KernWait k;
    k.all = WireGetU32(r);
    k.timeout_ms = WireGetU32(r);
    uint32_t n = WireGetU32(r);
    // Never more than the message holds, whatever n says.
    for (uint32_t i = 0; i < n && r.ok && r.n >= 4; i++)
        k.handles.push_back(WireGetU32(r));
    if (k.handles.size() != n) r.ok = false;
    return k;
}

struct KernWaitResult {
    uint32_t result = 0; // WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_TIMEOUT, WAIT_FAILED
    uint32_t error = 0;
};

inline void KernPutWaitResult(WireWriter& w, const KernWaitResult& k) {
    WirePutU32(w, k.result);
    WirePutU32(w, k.error);
}

inline KernWaitResult KernGetWaitResult(WireReader& r) {
    KernWaitResult k;
    k.result = WireGetU32(r);
    k.error = WireGetU32(r);
    return k;
}

struct KernExitCode {
    uint32_t error = 0;
    uint32_t code = 0;
};

inline void KernPutExitCode(WireWriter& w, const KernExitCode& k) {
    WirePutU32(w, k.error);
    WirePutU32(w, k.code);
}

inline KernExitCode KernGetExitCode(WireReader& r) {
    KernExitCode k;
    k.error = WireGetU32(r);
    k.code = WireGetU32(r);
    return k;
}
