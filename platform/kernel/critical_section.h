// Critical sections: locks private to one program, over a host mutex. As on the phone
// the owning thread may enter again; each Enter needs its Leave.
#pragma once

#include "base/types.h"

struct CRITICAL_SECTION {
    void* host = nullptr; // set by InitializeCriticalSection
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
// Only for a section no thread holds; it may be initialised again afterwards.
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
