// Ended programs and threads leave the tables, so that a long run does not grow them
// without limit. The last few ended programs stay for `devicectl processes`, and
// anything a handle still names stays until the handle is closed.
#include "core/device.h"
#include "core/handles.h"

#include <algorithm>

namespace {

constexpr size_t kEndedProcessesKept = 64;

bool HasConn(uint32_t tid) {
    for (DevConn* c : g_device.conns)
        if (c->tid == tid) return true;
    return false;
}

void PruneThreads() {
    for (auto it = g_device.threads.begin(); it != g_device.threads.end();) {
        DevThread& t = it->second;
        if (!t.ended || HasConn(t.tid) || HandleCount(HK_THREAD, t.tid) > 0) {
            ++it;
            continue;
        }
        if (DevProcess* p = DeviceProcess(t.pid)) {
            auto& list = p->threads;
            list.erase(std::remove(list.begin(), list.end(), t.tid), list.end());
        }
        it = g_device.threads.erase(it);
    }
}

// Keeps the newest kEndedProcessesKept ended processes of each kind, so that the many
// short connections of tools (devicectl, tests) never push an ended program out of the
// list before anyone has looked for it.
void PruneProcessesOfKind(bool programs) {
    auto ofKind = [programs](const DevProcess& p) { return (p.kind == LINK_PROGRAM) == programs; };
    size_t ended = 0;
    for (auto& [pid, p] : g_device.processes)
        if (p.ended && ofKind(p)) ended++;
    // pids grow: the map's order is the order of start, oldest first.
    for (auto it = g_device.processes.begin();
         it != g_device.processes.end() && ended > kEndedProcessesKept;) {
        DevProcess& p = it->second;
        if (!ofKind(p) || !p.ended || !p.threads.empty() || HandleCount(HK_PROCESS, p.pid) > 0) {
            ++it;
            continue;
        }
        it = g_device.processes.erase(it);
        ended--;
    }
}

void PruneProcesses() {
    PruneProcessesOfKind(true);
    PruneProcessesOfKind(false);
}

} // namespace

void DevicePruneEnded() {
    PruneThreads();
    PruneProcesses();
}
