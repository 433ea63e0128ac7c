// Requests of the processes area: starting programs, the phone's process table, process
// handles and the record of started outside programs. Every reply begins with a u32
// error (ERROR_SUCCESS or the ERROR_* the caller reports).
#pragma once

#include "ipc/ops.h"

enum : uint32_t {
    // u32 how (ProcStartHow), str16 file, str16 parameters, str16 verb, u32 show,
    // u32 want_handles -> u32 error, u32 launched (0: recorded only), u32 pid,
    // u32 process handle, u32 thread handle (0 when not asked for or not launched)
    OP_PROC_START = OP_RANGE_PROCESSES + 0,
    // -> u32 error, u32 count, then per process: u32 pid, u32 parent pid, u32 threads,
    //    i32 host pid, u32 ended, u32 exit code, u32 kind, u32 launched, str8 module
    OP_PROC_LIST = OP_RANGE_PROCESSES + 1,
    // u32 process handle -> u32 error, u32 exit code (STILL_ACTIVE while it runs)
    OP_PROC_EXIT_CODE = OP_RANGE_PROCESSES + 2,
    // u32 process handle, u32 exit code -> u32 error
    OP_PROC_TERMINATE = OP_RANGE_PROCESSES + 3,
    // u32 pid -> u32 error, u32 process handle
    OP_PROC_OPEN = OP_RANGE_PROCESSES + 4,
    // -> u32 error, u32 count, then per record: u64 tick, str16 file, str16 parameters,
    //    str16 verb, u32 how, u32 result (the error the caller got)
    OP_PROC_STARTED = OP_RANGE_PROCESSES + 5,
};

enum ProcStartHow : uint32_t {
    PROC_CREATE_PROCESS = 0,
    PROC_SHELL_EXECUTE = 1,
};
