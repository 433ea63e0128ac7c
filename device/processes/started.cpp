// The record of programs the phone was asked to start but that do not run here.
#include "core/device.h"
#include "processes/processes.h"
#include "process/process_ops.h"

#include <deque>

namespace {

struct Started {
    uint64_t tick;
    std::u16string file, parameters, verb;
    uint32_t how;
    uint32_t result;
};

// A program that starts something in a loop must not grow the device without bound.
constexpr size_t kMaxRecords = 1000;
std::deque<Started> g_started;

uint32_t OpStarted(DevConn&, WireReader&, WireWriter& out) {
    ProcStartedList list;
    for (auto& s : g_started)
        list.records.push_back(
            ProcStartRecord{s.tick, s.file, s.parameters, s.verb, s.how, s.result});
    ProcPutStartedList(out, list);
    return LINK_OK;
}

void Reset(uint32_t) {
    g_started.clear();
}

DEVICE_OP(OP_PROC_STARTED, "proc.started", OpStarted);
DEVICE_HOOK(HOOK_START, 10, Reset);

} // namespace

void ProcRecordStarted(uint32_t how, const std::u16string& file, const std::u16string& parameters,
                       const std::u16string& verb, uint32_t result) {
    g_started.push_back(Started{DeviceTick(), file, parameters, verb, how, result});
    while (g_started.size() > kMaxRecords)
        g_started.pop_front();
    DeviceKick();
}
