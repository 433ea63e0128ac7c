// Requests of the kernel objects area (events, mutexes, waits, threads, closing a
// phone handle). Every reply that can fail carries the error the caller reports.
#pragma once

#include "ipc/ops.h"

enum : uint32_t {
    OP_EVENT_CREATE = 100, // u32 manual, u32 initial, str16 name ("" none) -> u32 error, u32 handle
    OP_EVENT_MODIFY = 101, // u32 handle, u32 func (EVENT_PULSE/RESET/SET) -> u32 error
    OP_MUTEX_CREATE = 102, // u32 initial owner, str16 name -> u32 error, u32 handle
    OP_MUTEX_RELEASE = 103, // u32 handle -> u32 error
    OP_WAIT = 104, // u32 all, u32 timeout ms, u32 count, count x u32 -> u32 result, u32 error
    OP_HANDLE_CLOSE = 105,     // u32 handle -> u32 error
    OP_THREAD_OPEN = 106,      // u32 tid -> u32 handle (0: not a running thread of the caller)
    OP_THREAD_EXIT = 107,      // u32 exit code -> nothing; sent by a thread just before it ends
    OP_THREAD_TERMINATE = 108, // u32 handle, u32 exit code -> u32 error
    OP_THREAD_EXIT_CODE = 109, // u32 handle -> u32 error, u32 exit code
};
