// Events, mutexes and waits. Objects live on the phone and are shared by every program
// (named ones by name); without a phone they live in this process only.
#pragma once

#include "base/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

// Functions of EventModify.
#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3

// A named object that exists already is opened (its state and kind of reset kept) and
// GetLastError() is ERROR_ALREADY_EXISTS; otherwise it is 0. A name held by an object of
// another kind fails with ERROR_INVALID_HANDLE. Security attributes are ignored.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL bManualReset, BOOL bInitialState, LPCWSTR name);
BOOL EventModify(HANDLE event, DWORD func);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting right now (all for manual reset, one for auto reset) and
// leaves the event reset.
BOOL PulseEvent(HANDLE event);

// A mutex belongs to the thread that holds it and counts its recursive waits. When its
// owner ends without releasing it, the next wait that takes it returns WAIT_ABANDONED_0+n.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL bInitialOwner, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not hold it.
BOOL ReleaseMutex(HANDLE mutex);

// Timeouts are in the phone's milliseconds: a frozen clock holds a timed wait until it is
// advanced. Waiting for all takes every object at once or none. WAIT_FAILED with
// ERROR_INVALID_HANDLE for a handle that is not (or no longer) a waitable object, also
// when it is closed during the wait; ERROR_INVALID_PARAMETER for a bad count.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL bWaitAll, DWORD ms);
