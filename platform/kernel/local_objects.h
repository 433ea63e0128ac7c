// The kernel objects of a program that runs without a phone: events, mutexes and threads
// inside this process only. Used for every object created while no phone is reachable;
// a handle made here stays served here. Each call sets the last error as the public one.
#pragma once

#include "base/types.h"
#include "kernel/thread.h"

// Handle values of this table: below LOCAL_HANDLE_BASE, far above what a phone hands out.
constexpr HANDLE LOCAL_OBJECT_HANDLE_BASE = 0x3F000000u;

bool LocalIsObject(HANDLE h);
HANDLE LocalCreateEvent(BOOL manual, BOOL initial, LPCWSTR name);
BOOL LocalEventModify(HANDLE h, DWORD func);
HANDLE LocalCreateMutex(BOOL initial_owner, LPCWSTR name);
BOOL LocalReleaseMutex(HANDLE h);
DWORD LocalWait(DWORD count, const HANDLE* handles, BOOL all, DWORD ms);
BOOL LocalClose(HANDLE h);

HANDLE LocalCreateThread(LPTHREAD_START_ROUTINE start, LPVOID param, LPDWORD thread_id);
BOOL LocalTerminateThread(HANDLE h, DWORD exit_code);
BOOL LocalGetExitCodeThread(HANDLE h, LPDWORD exit_code);
DWORD LocalThreadId();

// How many threads are blocked in a wait right now (tests wait for waiters to park).
int LocalParkedWaits();
