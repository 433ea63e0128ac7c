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

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    WireWriter w;
    WinPut(w, WinWireTimer{hwnd, (uint64_t)id, elapse_ms, (uint64_t)(uintptr_t)proc});
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_TIMER_SET, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    WinWireTimerSet set = WinGet<WinWireTimerSet>(r);
    uint64_t result = r.ok ? set.id : 0;
    uint32_t error = set.error;
    if (!result) {
        SetLastError(error ? error : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A window timer's WM_TIMER carries the window's id; a thread timer's, the phone's.
    UINT_PTR key = hwnd ? id : (UINT_PTR)result;
    std::lock_guard<std::mutex> lock(g_lock);
    if (proc)
        g_callbacks[{hwnd, key}] = (uint64_t)(uintptr_t)proc;
    else
        g_callbacks.erase({hwnd, key});
    return (UINT_PTR)result;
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
