// The guard that keeps a program from running twice: a named mutex whose existence alone
// is the guard; it lives until the process ends.
#pragma once

#include "base/types.h"

struct InstanceMutex {
    DWORD error = 0;  // GetLastError right after the mutex was created
    HANDLE mutex = 0; // 0: none
    InstanceMutex() = default;
    ~InstanceMutex();
    InstanceMutex(const InstanceMutex&) = delete;
    InstanceMutex& operator=(const InstanceMutex&) = delete;
};

void CreateInstanceMutex(InstanceMutex& guard, LPCWSTR name);
// Another process of the program holds the name.
bool IsAlreadyRunning(const InstanceMutex& guard);
void CloseInstanceMutex(InstanceMutex& guard);
