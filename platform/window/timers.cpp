// Timers: kept by the phone on its clock, so a frozen or stepped clock drives them.
#include "window/internal.h"

#include "base/errors.h"

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    WireWriter w;
    WirePutU32(w, hwnd);
    WirePutU64(w, (uint64_t)id);
    WirePutU32(w, elapse_ms);
    WirePutU64(w, (uint64_t)(uintptr_t)proc);
    std::vector<uint8_t> reply;
    if (!WinCall(OP_WIN_TIMER_SET, w, reply)) return 0;
    WireReader r = WireReaderOf(reply);
    uint64_t result = WireGetU64(r);
    uint32_t error = WireGetU32(r);
    if (!result) SetLastError(error ? error : ERROR_INVALID_PARAMETER);
    return (UINT_PTR)result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    WireWriter w;
    WirePutU32(w, hwnd);
    WirePutU64(w, (uint64_t)id);
    return WinCallForError(OP_WIN_TIMER_KILL, w);
}
