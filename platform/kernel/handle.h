// Closing handles. Values below LOCAL_HANDLE_BASE are phone handles (kernel objects,
// threads, processes); values from it upward belong to the area of this program that
// made them, which registers a closer for them.
#pragma once

#include "base/types.h"

// FALSE with ERROR_INVALID_HANDLE when no one knows the handle.
BOOL CloseHandle(HANDLE handle);

// A closer of program-local handles (>= LOCAL_HANDLE_BASE): returns true when the handle
// was one of its own and is now closed, false when it is not its own. CloseHandle asks
// each registered closer in turn. Registering the same function twice has no effect.
void PlatformRegisterLocalCloser(bool (*closer)(HANDLE handle));
