/*
 * Keeps one heap-allocated recursive mutex behind each section's host pointer: Initialize makes
 * it, Enter and Leave lock and unlock it, and Delete frees it and clears the pointer.
 */
#include "kernel/critical_section.h"

#include <mutex>

namespace {
std::recursive_mutex& Host(LPCRITICAL_SECTION cs) {
    return *static_cast<std::recursive_mutex*>(cs->host);
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    cs->host = new std::recursive_mutex;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    Host(cs).lock();
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    Host(cs).unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    delete static_cast<std::recursive_mutex*>(cs->host);
    cs->host = nullptr;
}
