// CloseHandle: each range of handle values goes to whoever made it.
#include "kernel/handle.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "kernel/kernel_ops.h"
#include "kernel/local_objects.h"
#include "kernel/thread.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Never destroyed: programs use these from the destructors of their own globals.
std::mutex& g_lock = *new std::mutex;
std::vector<bool (*)(HANDLE)>& g_closers = *new std::vector<bool (*)(HANDLE)>;

} // namespace

void PlatformRegisterLocalCloser(bool (*closer)(HANDLE handle)) {
    std::lock_guard<std::mutex> lock(g_lock);
    // Null is dropped here, so CloseHandle can call each entry unchecked.
    if (closer && std::find(g_closers.begin(), g_closers.end(), closer) == g_closers.end())
        g_closers.push_back(closer);
}

BOOL CloseHandle(HANDLE handle) {
    // Tested before the ranges, so this value succeeds without reaching a closer or the phone.
    if (handle == GetCurrentThread()) return TRUE;
    if (handle >= LOCAL_HANDLE_BASE) {
        std::vector<bool (*)(HANDLE)> closers;
        {
            // Copy the list and drop the lock before calling out: a closer may then register
            // another one or call CloseHandle itself without deadlocking on g_lock.
            std::lock_guard<std::mutex> lock(g_lock);
            closers = g_closers;
        }
        for (auto closer : closers)
            if (closer(handle)) return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (LocalIsObject(handle)) return LocalClose(handle);
    std::vector<uint8_t> reply;
    WireWriter w;
    KernPutHandle(w, KernHandle{handle});
    // Stands unless a reply replaces it, so a zero handle, which is not sent, and a failed call
    // both report ERROR_INVALID_HANDLE.
    DWORD error = ERROR_INVALID_HANDLE;
    if (handle != 0 && LinkCall(OP_HANDLE_CLOSE, w, reply)) {
        WireReader r = WireReaderOf(reply);
        error = LinkGetError(r).error;
    }
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}
