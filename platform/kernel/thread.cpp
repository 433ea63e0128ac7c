// Threads and Sleep. A thread of a program with a phone opens its own link before its
// start routine runs, so the phone knows it (its id, its waits, its mutexes), and reports
// its exit code before closing that link; the phone treats the closed link as its end.
#include "kernel/thread.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "kernel/kernel_ops.h"
#include "kernel/local_objects.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr HANDLE CURRENT_THREAD = 0xFFFFFFFEu;

struct Start {
    LPTHREAD_START_ROUTINE routine;
    LPVOID param;
    std::mutex lock;
    std::condition_variable changed;
    bool linked = false; // the new thread has asked the phone for its id
    DWORD tid = 0;
    int go = 0; // 1 run, -1 give up
};

void RunOnPhone(std::shared_ptr<Start> s) {
    DWORD tid = LinkThreadId();
    {
        std::unique_lock<std::mutex> lock(s->lock);
        s->tid = tid;
        s->linked = true;
        s->changed.notify_all();
        s->changed.wait(lock, [&] { return s->go != 0; });
        if (s->go < 0) {
            LinkCloseThread();
            return;
        }
    }
    DWORD code = s->routine(s->param);
    WireWriter w;
    KernPutHandle(w, KernHandle{code});
    LinkCall(OP_THREAD_EXIT, w);
    LinkCloseThread();
}

// Sends a request about a thread handle whose reply starts with an error.
bool ThreadCall(uint32_t op, const WireWriter& w, WireReader& r, std::vector<uint8_t>& reply) {
    if (!LinkCall(op, w, reply)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // r stays at the start: every reply of these begins with its error.
    r = WireReaderOf(reply);
    WireReader peek = r;
    DWORD error = LinkGetError(peek).error;
    if (error == ERROR_SUCCESS) return true;
    SetLastError(error);
    return false;
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, LPDWORD thread_id) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & CREATE_SUSPENDED) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    if (!LinkAvailable()) return LocalCreateThread(start, param, thread_id);
    auto s = std::make_shared<Start>();
    s->routine = start;
    s->param = param;
    try {
        std::thread(RunOnPhone, s).detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    std::unique_lock<std::mutex> lock(s->lock);
    s->changed.wait(lock, [&] { return s->linked; });
    HANDLE h = 0;
    if (s->tid) {
        WireWriter w;
        KernPutHandle(w, KernHandle{s->tid});
        std::vector<uint8_t> reply;
        if (LinkCall(OP_THREAD_OPEN, w, reply)) {
            WireReader r = WireReaderOf(reply);
            h = KernGetHandle(r).handle;
        }
    }
    s->go = h ? 1 : -1;
    s->changed.notify_all();
    if (!h) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return 0;
    }
    if (thread_id) *thread_id = s->tid;
    return h;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
    if (!exit_code) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread == CURRENT_THREAD) {
        *exit_code = STILL_ACTIVE;
        return TRUE;
    }
    if (LocalIsObject(thread)) return LocalGetExitCodeThread(thread, exit_code);
    WireWriter w;
    KernPutHandle(w, KernHandle{thread});
    std::vector<uint8_t> reply;
    WireReader r;
    if (!ThreadCall(OP_THREAD_EXIT_CODE, w, r, reply)) return FALSE;
    *exit_code = KernGetExitCode(r).code;
    return TRUE;
}

BOOL TerminateThread(HANDLE thread, DWORD exit_code) {
    if (thread == CURRENT_THREAD) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (LocalIsObject(thread)) return LocalTerminateThread(thread, exit_code);
    WireWriter w;
    KernPutHandleArg(w, KernHandleArg{thread, exit_code});
    std::vector<uint8_t> reply;
    WireReader r;
    return ThreadCall(OP_THREAD_TERMINATE, w, r, reply) ? TRUE : FALSE;
}

DWORD GetCurrentThreadId() {
    return LinkAvailable() ? LinkThreadId() : LocalThreadId();
}

HANDLE GetCurrentThread() {
    return CURRENT_THREAD;
}

void Sleep(DWORD ms) {
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    // INFINITE as a span that cannot overflow the phone's deadline.
    uint64_t span = ms == INFINITE ? (1ull << 62) : ms;
    WireWriter w;
    LinkPutSleep(w, LinkSleep{span});
    if (LinkCall(OP_SLEEP, w)) return;
    // No phone (or it went away): sleep on the host's clock.
    if (ms == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
