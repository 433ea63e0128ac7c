// Thread handles: a program's new thread made waitable, its exit code, and ending a
// thread as the phone sees it when its program terminates it.
#include "core/device.h"
#include "core/handles.h"

#include "base/errors.h"
#include "kernel/kernel_ops.h"
#include "kernel/thread.h"

namespace {

// The thread behind a handle, or null when the handle is not a thread's.
DevThread* ThreadOf(uint32_t handle) {
    DevHandleKind kind;
    uint32_t tid;
    if (!HandleLookup(handle, &kind, &tid) || kind != HK_THREAD) return nullptr;
    return DeviceThread(tid);
}

uint32_t OpThreadOpen(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t tid = KernGetHandle(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevThread* t = DeviceThread(tid);
    bool ours = t && t->pid == c.pid && !t->ended;
    KernPutHandle(out, KernHandle{ours ? HandleCreate(c.pid, HK_THREAD, tid) : 0});
    return LINK_OK;
}

uint32_t OpThreadExit(DevConn& c, WireReader& in, WireWriter&) {
    uint32_t code = KernGetHandle(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    // A terminated thread keeps the code it was terminated with.
    DevThread* t = DeviceThread(c.tid);
    if (t && !t->ended) t->exit_code = code;
    return LINK_OK;
}

uint32_t OpThreadTerminate(DevConn&, WireReader& in, WireWriter& out) {
    KernHandleArg request = KernGetHandleArg(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t code = request.arg;
    DevThread* t = ThreadOf(request.handle);
    if (!t) {
        LinkPutError(out, LinkError{ERROR_INVALID_HANDLE});
        return LINK_OK;
    }
    // Its host thread lives on, but the phone treats it as ended from now on: its link
    // is closed, its handle is signalled, its windows go and its mutexes are abandoned.
    if (!t->ended) {
        t->exit_code = code;
        DeviceLog("thread %u terminated with %u", t->tid, code);
        DeviceEndThread(t->tid);
    }
    LinkPutError(out, LinkError{ERROR_SUCCESS});
    return LINK_OK;
}

uint32_t OpThreadExitCode(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t handle = KernGetHandle(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevThread* t = ThreadOf(handle);
    uint32_t error = t ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    KernPutExitCode(out, KernExitCode{error, t && t->ended ? t->exit_code : STILL_ACTIVE});
    return LINK_OK;
}

DEVICE_OP(OP_THREAD_OPEN, "thread.open", OpThreadOpen);
DEVICE_OP(OP_THREAD_EXIT, "thread.exit", OpThreadExit);
DEVICE_OP(OP_THREAD_TERMINATE, "thread.terminate", OpThreadTerminate);
DEVICE_OP(OP_THREAD_EXIT_CODE, "thread.exitcode", OpThreadExitCode);

} // namespace
