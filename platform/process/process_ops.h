// Requests of the processes area: starting programs, the phone's process table, process
// handles and the record of started outside programs. Every reply begins with a u32
// error (ERROR_SUCCESS or the ERROR_* the caller reports).
#pragma once

#include "ipc/ops.h"

#include <string>
#include <vector>

// Defines the requests for starting and inspecting programs, and the code that turns their
// structures into wire data and back. Each Put function writes its fields one after another and
// its Get partner reads them in the same order, so a field added or moved in one has to change in
// the other as well. The Get functions return a structure even from bad input; the caller must
// test r.ok before relying on it. Request numbers are offsets in a range shared with
// OP_APP_COMMAND, which sits at 50.
enum : uint32_t {
    OP_PROC_START = OP_RANGE_PROCESSES + 0,     // ProcStart -> ProcStartResult
    OP_PROC_LIST = OP_RANGE_PROCESSES + 1,      // -> ProcList
    OP_PROC_EXIT_CODE = OP_RANGE_PROCESSES + 2, // ProcHandleArg (process handle) -> ProcValue
                                                // (the exit code, STILL_ACTIVE while it runs)
    OP_PROC_TERMINATE = OP_RANGE_PROCESSES + 3, // ProcHandleArg (handle, exit code) -> ProcValue
    OP_PROC_OPEN = OP_RANGE_PROCESSES + 4,      // ProcHandleArg (pid) -> ProcValue (a handle)
    OP_PROC_STARTED = OP_RANGE_PROCESSES + 5,   // -> ProcStartedList
};

enum ProcStartHow : uint32_t {
    PROC_CREATE_PROCESS = 0,
    PROC_SHELL_EXECUTE = 1,
};

struct ProcStart {
    // Held as a plain number and not checked when read, so the receiver can meet values outside
    // ProcStartHow.
    uint32_t how = PROC_CREATE_PROCESS; // ProcStartHow
    std::u16string file, parameters, verb;
    uint32_t show = 1;
    uint32_t want_handles = 0;
};

inline void ProcPutStart(WireWriter& w, const ProcStart& s) {
    WirePutU32(w, s.how);
    WirePutStr16(w, s.file);
    WirePutStr16(w, s.parameters);
    WirePutStr16(w, s.verb);
    WirePutU32(w, s.show);
    WirePutU32(w, s.want_handles);
}

inline ProcStart ProcGetStart(WireReader& r) {
    ProcStart s;
    s.how = WireGetU32(r);
    s.file = WireGetStr16(r);
    s.parameters = WireGetStr16(r);
    s.verb = WireGetStr16(r);
    s.show = WireGetU32(r);
    s.want_handles = WireGetU32(r);
    return s;
}

// Success is error 0 alone, not a nonzero pid or handle: a target that is only recorded, such as
// tmail.exe, has error 0 and zeros in the other fields.
struct ProcStartResult {
    uint32_t error = 0;
    uint32_t launched = 0; // 0: recorded only
    uint32_t pid = 0;
    uint32_t process = 0; // handles; 0 when not asked for or not launched
    uint32_t thread = 0;
};

inline void ProcPutStartResult(WireWriter& w, const ProcStartResult& s) {
    WirePutU32(w, s.error);
    WirePutU32(w, s.launched);
    WirePutU32(w, s.pid);
    WirePutU32(w, s.process);
    WirePutU32(w, s.thread);
}

inline ProcStartResult ProcGetStartResult(WireReader& r) {
    ProcStartResult s;
    s.error = WireGetU32(r);
    s.launched = WireGetU32(r);
    s.pid = WireGetU32(r);
    s.process = WireGetU32(r);
    s.thread = WireGetU32(r);
    return s;
}

struct ProcEntry {
    uint32_t pid = 0, parent = 0, threads = 0;
    // Signed, unlike its neighbours, so it travels through the I32 calls.
    int32_t host_pid = 0;
    // exit_code starts at 0, which is also a real exit code, so ended has to be read first to tell
    // a running program from one that ended with 0.
    uint32_t ended = 0, exit_code = 0;
    uint32_t kind = LINK_PROGRAM; // LinkKind
    uint32_t launched = 0;
    std::string module;
};

struct ProcList {
    uint32_t error = 0;
    std::vector<ProcEntry> processes;
};

inline void ProcPutList(WireWriter& w, const ProcList& l) {
    WirePutU32(w, l.error);
    // The count goes ahead of the entries because the reader has no other way to know where the
    // list stops.
    WirePutU32(w, (uint32_t)l.processes.size());
    for (const ProcEntry& e : l.processes) {
        WirePutU32(w, e.pid);
        WirePutU32(w, e.parent);
        WirePutU32(w, e.threads);
        WirePutI32(w, e.host_pid);
        WirePutU32(w, e.ended);
        WirePutU32(w, e.exit_code);
        WirePutU32(w, e.kind);
        WirePutU32(w, e.launched);
        WirePutStr8(w, e.module);
    }
}

inline ProcList ProcGetList(WireReader& r) {
    ProcList l;
    l.error = WireGetU32(r);
    uint32_t n = WireGetU32(r);
    // The count comes off the wire, so the loop also stops at the first failed read, and the
    // vector grows only by entries read whole. If 3 are announced and the data ends inside the
    // third, two are returned and r.ok is false.
    for (uint32_t i = 0; i < n && r.ok; i++) {
        ProcEntry e;
        e.pid = WireGetU32(r);
        e.parent = WireGetU32(r);
        e.threads = WireGetU32(r);
        e.host_pid = WireGetI32(r);
        e.ended = WireGetU32(r);
        e.exit_code = WireGetU32(r);
        e.kind = WireGetU32(r);
        e.launched = WireGetU32(r);
        e.module = WireGetStr8(r);
        if (r.ok) l.processes.push_back(e);
    }
    return l;
}

// A handle or pid, and an exit code where the request takes one.
struct ProcHandleArg {
    uint32_t handle = 0;
    uint32_t arg = 0;
};

// with_arg is not sent itself, so both sides must choose it by the request: true for
// OP_PROC_TERMINATE, which carries an exit code, and false for OP_PROC_EXIT_CODE and OP_PROC_OPEN.
inline void ProcPutHandleArg(WireWriter& w, const ProcHandleArg& h, bool with_arg) {
    WirePutU32(w, h.handle);
    if (with_arg) WirePutU32(w, h.arg);
}

inline ProcHandleArg ProcGetHandleArg(WireReader& r, bool with_arg) {
    ProcHandleArg h;
    h.handle = WireGetU32(r);
    if (with_arg) h.arg = WireGetU32(r);
    return h;
}

// An error and, on success, one value (an exit code, a handle).
struct ProcValue {
    uint32_t error = 0;
    uint32_t value = 0;
};

// The value is written even beside an error, because ProcGetValue reads both numbers in either
// case.
inline void ProcPutValue(WireWriter& w, const ProcValue& v) {
    WirePutU32(w, v.error);
    WirePutU32(w, v.value);
}

inline ProcValue ProcGetValue(WireReader& r) {
    ProcValue v;
    v.error = WireGetU32(r);
    v.value = WireGetU32(r);
    return v;
}

struct ProcStartRecord {
    uint64_t tick = 0;
    std::u16string file, parameters, verb;
    uint32_t how = 0;
    // Failed starts are kept too: a missing file leaves a record with ERROR_FILE_NOT_FOUND, 2.
    uint32_t result = 0; // the error the caller got
};

struct ProcStartedList {
    uint32_t error = 0;
    std::vector<ProcStartRecord> records;
};

inline void ProcPutStartedList(WireWriter& w, const ProcStartedList& l) {
    WirePutU32(w, l.error);
    WirePutU32(w, (uint32_t)l.records.size());
    for (const ProcStartRecord& s : l.records) {
        WirePutU64(w, s.tick);
        WirePutStr16(w, s.file);
        WirePutStr16(w, s.parameters);
        WirePutStr16(w, s.verb);
        WirePutU32(w, s.how);
        WirePutU32(w, s.result);
    }
}

inline ProcStartedList ProcGetStartedList(WireReader& r) {
    ProcStartedList l;
    l.error = WireGetU32(r);
    uint32_t n = WireGetU32(r);
    // Stops and drops a half-read record in the same way as ProcGetList, so a short list must be
    // told from a complete one by r.ok.
    for (uint32_t i = 0; i < n && r.ok; i++) {
        ProcStartRecord s;
        s.tick = WireGetU64(r);
        s.file = WireGetStr16(r);
        s.parameters = WireGetStr16(r);
        s.verb = WireGetStr16(r);
        s.how = WireGetU32(r);
        s.result = WireGetU32(r);
        if (r.ok) l.records.push_back(s);
    }
    return l;
}
