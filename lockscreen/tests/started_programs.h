// The programs the phone was asked to start (ShellExecuteEx, CreateProcess), in order.
#pragma once

#include "ipc/link.h"
#include "process/process_ops.h"

#include <string>
#include <vector>

struct StartedProgram {
    std::u16string file, parameters;
};

inline std::vector<StartedProgram> StartedPrograms() {
    std::vector<StartedProgram> out;
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_PROC_STARTED, WireWriter{}, reply)) return out;
    WireReader r = WireReaderOf(reply);
    ProcStartedList list = ProcGetStartedList(r);
    for (const ProcStartRecord& s : list.records)
        out.push_back({s.file, s.parameters});
    return out;
}
