// Snapshots of the phone's process table, private to the program.
#include "process/toolhelp.h"

#include "base/errors.h"
#include "file/local_table.h"
#include "ipc/link.h"
#include "kernel/handle.h"
#include "process/process_ops.h"
#include "text/utf.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The list is copied when the snapshot is made, so programs that start or end later do not change
// a walk. next is the index of the entry the following step hands out.
struct Snapshot {
    std::vector<PROCESSENTRY32W> entries;
    size_t next = 0;
};

LocalTable<Snapshot>& Snapshots() {
    // Never destroyed: programs close handles from the destructors of their globals.
    static LocalTable<Snapshot>& table = *new LocalTable<Snapshot>(LOCAL_RANGE_SNAPSHOTS);
    return table;
}

// False means that h is no open snapshot. No last error is set here; CloseToolhelp32Snapshot does
// that for its own callers.
bool CloseSnapshot(HANDLE h) {
    auto& t = Snapshots();
    std::lock_guard<std::mutex> lock(t.lock);
    return t.items.erase(h) != 0;
}

// Accepts both kinds of slash: \Program Files\Veyra\Corvel2.exe gives Corvel2.exe, and a name
// without a slash is kept whole.
std::u16string FileNameOf(const std::string& module) {
    size_t cut = module.find_last_of("\\/");
    return Utf8ToUtf16(cut == std::string::npos ? module : module.substr(cut + 1));
}

BOOL Step(HANDLE h, LPPROCESSENTRY32 pe, bool first) {
    if (!pe || pe->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& t = Snapshots();
    // Held until the entry is copied, so that a close on another thread cannot free the list in
    // between.
    std::lock_guard<std::mutex> lock(t.lock);
    Snapshot* s = LocalTableFindLocked(t, h);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // First rewinds, so one snapshot can be walked again.
    if (first) s->next = 0;
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    // Copying the entry overwrites dwSize as well; the caller's own value, which may be larger, is
    // put back.
    DWORD size = pe->dwSize;
    *pe = s->entries[s->next++];
    pe->dwSize = size;
    return TRUE;
}

} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PROC_LIST, WireWriter{}, reply)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return INVALID_HANDLE_VALUE;
    }
    WireReader r = WireReaderOf(reply);
    Snapshot snap;
    ProcList list = ProcGetList(r);
    DWORD error = list.error;
    for (const ProcEntry& p : list.processes) {
        PROCESSENTRY32W e{};
        e.dwSize = sizeof e;
        e.cntUsage = 1;
        e.th32ProcessID = p.pid;
        e.th32ParentProcessID = p.parent;
        e.cntThreads = p.threads;
        std::u16string name = FileNameOf(p.module);
        // Ended processes stay in the phone's table, and other kinds of connection are in it too;
        // neither is listed.
        if (p.ended || p.kind != LINK_PROGRAM) continue;
        e.pcPriClassBase = 3;
        // Stopping at MAX_PATH - 1 leaves the last character zero from the initialisation, so a
        // long name is cut but terminated.
        size_t n = std::min(name.size(), (size_t)MAX_PATH - 1);
        std::copy(name.begin(), name.begin() + (long)n, e.szExeFile);
        // Without this flag the snapshot is valid but empty, and the first step reports
        // ERROR_NO_MORE_FILES.
        if (dwFlags & TH32CS_SNAPPROCESS) snap.entries.push_back(e);
    }
    // A reply that breaks off midway gives no snapshot at all, not a shortened list.
    if (!r.ok || error != ERROR_SUCCESS) {
        SetLastError(r.ok ? error : (DWORD)ERROR_INVALID_FUNCTION);
        return INVALID_HANDLE_VALUE;
    }
    static std::once_flag once;
    // Registered once, before the first handle is given out, so that CloseHandle can close it.
    std::call_once(once, [] { PlatformRegisterLocalCloser(CloseSnapshot); });
    auto& t = Snapshots();
    std::lock_guard<std::mutex> lock(t.lock);
    return LocalTableAddLocked(t, std::move(snap));
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) {
    return Step(hSnapshot, lppe, true);
}

BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) {
    return Step(hSnapshot, lppe, false);
}

BOOL CloseToolhelp32Snapshot(HANDLE hSnapshot) {
    if (CloseSnapshot(hSnapshot)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
