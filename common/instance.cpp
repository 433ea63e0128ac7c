/*
 * Creates a named mutex and keeps the error code read right after it, from which IsAlreadyRunning
 * answers even once the mutex is closed.
 */
#include "common/instance.h"

#include "base/errors.h"
#include "kernel/kernel.h"

InstanceMutex::~InstanceMutex() {
    CloseInstanceMutex(*this);
}

void CreateInstanceMutex(InstanceMutex& guard, LPCWSTR name) {
    // CreateMutexW also succeeds for an existing name; only the last error tells the two apart.
    SetLastError(ERROR_SUCCESS);
    guard.mutex = CreateMutexW(nullptr, FALSE, name);
    guard.error = GetLastError();
}

bool IsAlreadyRunning(const InstanceMutex& guard) {
    return guard.error == ERROR_ALREADY_EXISTS;
}

void CloseInstanceMutex(InstanceMutex& guard) {
    if (!guard.mutex) return;
    CloseHandle(guard.mutex);
    // Cleared, so the destructor does nothing after an explicit close.
    guard.mutex = 0;
}
