// Threads of a program and Sleep. With a phone, each thread has its own link and a
// phone thread id; its handle is a phone handle any program can wait on.
#pragma once

#include "base/types.h"

#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID param);

// Runs start(param) on a new host thread. The handle is signalled when the thread ends;
// start's return value becomes its exit code. The stack size is the host's default;
// CREATE_SUSPENDED is not supported (ERROR_NOT_SUPPORTED).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, DWORD stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID param, DWORD flags, LPDWORD thread_id);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
// A host thread cannot be killed safely, so this ends the thread only as the phone sees
// it: the handle is signalled with exit_code, the mutexes it holds are abandoned, and every
// wait it makes from now on fails. The host thread itself runs on until it returns.
BOOL TerminateThread(HANDLE thread, DWORD exit_code);

DWORD GetCurrentThreadId();
// A stand-in that means the calling thread to GetExitCodeThread and CloseHandle; it cannot
// be waited on.
HANDLE GetCurrentThread();

// Sleeps for that many phone milliseconds; Sleep(0) only yields.
void Sleep(DWORD ms);
