// Timers: kept by the phone on its clock, so a frozen or stepped clock drives them.
// The program remembers which callback it gave each timer, so that only those run.
#include "window/internal.h"

#include "base/errors.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
std::map<std::pair<HWND, UINT_PTR>, uint64_t> g_callbacks;

} // namespace

bool WinTimerHasCallback(HWND hwnd, UINT_PTR id, uint64_t proc) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_callbacks.find({hwnd, id});
    return it != g_callbacks.end() && it->second == proc;
}

namespace {

// Sets or clears the callback of a timer; returns what it was (0: none).
uint64_t Remember(HWND hwnd, UINT_PTR id, uint64_t proc) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto key = std::make_pair(hwnd, id);
    auto it = g_callbacks.find(key);
    uint64_t was = it == g_callbacks.end() ? 0 : it->second;
    if (proc)
        g_callbacks[key] = proc;
    else if (it != g_callbacks.end())
        g_callbacks.erase(it);
    return was;
}

} // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    uint64_t callback = (uint64_t)(uintptr_t)proc;
    // A window's timer may fire in its thread before this call returns: its callback is
    // known first. A thread timer fires in this thread, once the call has returned.
    uint64_t was = hwnd ? Remember(hwnd, id, callback) : 0;
    WireWriter w;
    WinPut(w, WinWireTimer{hwnd, (uint64_t)id, elapse_ms, callback});
    std::vector<uint8_t> reply;
    WinWireTimerSet set;
    if (WinCall(OP_WIN_TIMER_SET, w, reply)) {
        WireReader r = WireReaderOf(reply);
        set = WinGet<WinWireTimerSet>(r);
        if (!r.ok) set.id = 0;
    } else {
        set.error = ERROR_DEVICE_NOT_CONNECTED;
    }
    if (!set.id) {
        if (hwnd) Remember(hwnd, id, was);
        SetLastError(set.error ? set.error : ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!hwnd) Remember(0, (UINT_PTR)set.id, callback);
    return (UINT_PTR)set.id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    WireWriter w;
    WinPut(w, WinWireTimer{hwnd, (uint64_t)id, 0, 0});
    BOOL ok = WinCallForError(OP_WIN_TIMER_KILL, w);
    if (ok) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_callbacks.erase({hwnd, id});
    }
    return ok;
}
