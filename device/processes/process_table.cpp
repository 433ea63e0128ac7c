// The phone's process table as programs see it: lists, exit codes, termination and
// opening a program by id.
#include "core/device.h"
#include "core/handles.h"
#include "process/process.h"
#include "process/process_ops.h"
#include "processes/processes.h"

#include <csignal>
#include <map>

namespace {

// Answers requests to list, query, end and open the processes in g_device.processes. Where a
// request brings a handle, ProcessOfHandle turns it into a pid and looks that pid up afresh;
// OpOpen goes the other way and makes a handle from a pid. The map here holds only who started
// whom, filled by ProcSetParent and emptied at start. An error meant for the program travels
// inside a LINK_OK reply, while LINK_BAD_REQUEST means the arguments could not be read.
std::map<uint32_t, uint32_t> g_parents;

// The process a process handle names, or null.
DevProcess* ProcessOfHandle(uint32_t handle) {
    DevHandleKind kind;
    uint32_t pid;
    if (!HandleLookup(handle, &kind, &pid) || kind != HK_PROCESS) return nullptr;
    return DeviceProcess(pid);
}

uint32_t OpList(DevConn&, WireReader&, WireWriter& out) {
    ProcList list;
    for (auto& [pid, p] : g_device.processes) {
        // Threads that have ended or are gone from the table do not count, so a listed process can
        // show 0.
        uint32_t threads = 0;
        for (uint32_t tid : p.threads)
            if (DevThread* t = DeviceThread(tid); t && !t->ended) threads++;
        list.processes.push_back(ProcEntry{pid, ProcParent(pid), threads, p.host_pid,
                                           p.ended ? 1u : 0u, p.exit_code, p.kind,
                                           p.launched ? 1u : 0u, p.module});
    }
    ProcPutList(out, list);
    return LINK_OK;
}

uint32_t OpExitCode(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t handle = ProcGetHandleArg(in, false).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevProcess* p = ProcessOfHandle(handle);
    uint32_t error = p ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    // A program that really exits with the number STILL_ACTIVE looks as if it were still running.
    ProcPutValue(out, ProcValue{error, p ? (p->ended ? p->exit_code : STILL_ACTIVE) : 0});
    return LINK_OK;
}

uint32_t OpTerminate(DevConn&, WireReader& in, WireWriter& out) {
    ProcHandleArg request = ProcGetHandleArg(in, true);
    uint32_t handle = request.handle;
    uint32_t code = request.arg;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevProcess* p = ProcessOfHandle(handle);
    uint32_t error = ERROR_SUCCESS;
    if (!p) {
        error = ERROR_INVALID_HANDLE;
    } else if (p->simulated && !p->ended) {
        // No signal is sent for a simulated process: ending it changes the table only.
        DeviceLog("terminated process %u (%s) with %u", p->pid, p->module.c_str(), code);
        DeviceEndProcess(p->pid, code);
    } else if (p->ended || p->kind != LINK_PROGRAM || p->host_pid <= 0) {
        // Already over, or a tool driving the phone from outside: not the phone's to end.
        error = ERROR_ACCESS_DENIED;
    } else {
        uint32_t pid = p->pid;
        // host_pid is above 0 here. kill() with 0 would signal the device's own process group, and
        // with -1 everything it may signal.
        kill(p->host_pid, SIGKILL);
        DeviceLog("terminated process %u (%s) with %u", pid, p->module.c_str(), code);
        // The reaper finds it ended already and keeps this code.
        DeviceEndProcess(pid, code);
    }
    ProcPutValue(out, ProcValue{error, 0});
    return LINK_OK;
}

uint32_t OpOpen(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t pid = ProcGetHandleArg(in, false).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevProcess* p = DeviceProcess(pid);
    // An ended process cannot be opened, but a handle made earlier still reads its exit code while
    // the table holds it.
    if (!p || p->ended || p->kind != LINK_PROGRAM) {
        ProcPutValue(out, ProcValue{ERROR_INVALID_PARAMETER, 0});
    } else {
        ProcPutValue(out, ProcValue{ERROR_SUCCESS, HandleCreate(c.pid, HK_PROCESS, pid)});
    }
    return LINK_OK;
}

void Reset(uint32_t) {
    g_parents.clear();
}

DEVICE_OP(OP_PROC_LIST, "proc.list", OpList);
DEVICE_OP(OP_PROC_EXIT_CODE, "proc.exit_code", OpExitCode);
DEVICE_OP(OP_PROC_TERMINATE, "proc.terminate", OpTerminate);
DEVICE_OP(OP_PROC_OPEN, "proc.open", OpOpen);
DEVICE_HOOK(HOOK_START, 10, Reset);

} // namespace

void ProcSetParent(uint32_t pid, uint32_t parent) {
    // Programs gone from the table take their parent with them.
    for (auto it = g_parents.begin(); it != g_parents.end();)
        it = DeviceProcess(it->first) ? std::next(it) : g_parents.erase(it);
    // Stored after the sweep, so an entry survives this call even if pid is not in the table yet.
    g_parents[pid] = parent;
}

uint32_t ProcParent(uint32_t pid) {
    auto it = g_parents.find(pid);
    return it == g_parents.end() ? 0 : it->second;
}
