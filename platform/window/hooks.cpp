// The low-level keyboard hook: the phone keeps the chain; the hooks of this program run
// on one hook thread of its own, started with the first hook, which waits for the
// phone's calls and answers each.
#include "window/internal.h"

#include "base/errors.h"
#include "ipc/link.h"

#include <mutex>
#include <thread>

namespace {

// The hook thread serves one phone: a program pointed at another phone starts another.
std::mutex g_lock;
bool g_serving = false;
uint32_t g_served_generation = 0;
// The call the hook thread is running (for CallNextHookEx) and its hook.
thread_local uint32_t t_call = 0, t_hook = 0;

void ServeHooks(uint32_t generation) {
    WinWireHookDone done;
    for (;;) {
        WireWriter w;
        WinPutHookDone(w, done);
        std::vector<uint8_t> reply;
        WinWireHookCall call;
        if (WinCall(OP_WIN_HOOK_SERVE, w, reply)) {
            WireReader r = WireReaderOf(reply);
            call = WinGetHookCall(r);
            if (!r.ok) call.call = 0;
        }
        if (!call.call) {
            std::lock_guard<std::mutex> lock(g_lock);
            if (g_served_generation == generation) g_serving = false;
            return;
        }
        KBDLLHOOKSTRUCT k{};
        k.vkCode = call.vk;
        k.scanCode = call.scan;
        k.flags = call.flags;
        k.time = call.time;
        t_call = call.call;
        t_hook = call.hook;
        LRESULT result = ((HOOKPROC)(uintptr_t)call.proc)(HC_ACTION, call.wparam, (LPARAM)&k);
        t_call = t_hook = 0;
        done = WinWireHookDone{call.call, (int64_t)result};
    }
}

} // namespace

HHOOK SetWindowsHookExW(int type, HOOKPROC proc, HINSTANCE, DWORD tid) {
    if (type != WH_KEYBOARD_LL || !proc || tid != 0) {
        SetLastError(type != WH_KEYBOARD_LL ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return 0;
    }
    WireWriter w;
    WinPut(w, WinWireHookSet{type, (uint64_t)(uintptr_t)proc});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_HOOK_SET, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    WinWireMade made = WinGet<WinWireMade>(r);
    HHOOK hook = made.handle;
    uint32_t error = made.error;
    if (!r.ok || !hook) {
        SetLastError(r.ok ? error : ERROR_DEVICE_NOT_CONNECTED);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_serving || g_served_generation != LinkGeneration()) {
        g_serving = true;
        g_served_generation = LinkGeneration();
        std::thread(ServeHooks, g_served_generation).detach();
    }
    return hook;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wparam, LPARAM lparam) {
    // Outside a call, or a code the hook must not act on: nothing below to run.
    if (!t_call || code < 0) return 0;
    WireWriter w;
    WinPut(w, WinWireHookNext{t_call, t_hook});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_HOOK_NEXT, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    WinWireNext next = WinGet<WinWireNext>(r);
    if (!r.ok) return 0;
    if (!next.local) return (LRESULT)next.result;
    // The next hook is this program's own: it runs here, as the one below this one.
    uint32_t outer = t_hook;
    t_hook = next.hook;
    LRESULT result = ((HOOKPROC)(uintptr_t)next.proc)(code, wparam, lparam);
    t_hook = outer;
    return result;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    WireWriter w;
    WinPut(w, WinWireHandle{hook});
    return WinCallForError(OP_WIN_HOOK_REMOVE, w);
}
