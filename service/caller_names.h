// The ringing caller's name: the contact store first, then the service's copy of the
// SIM card's phone book.
#pragma once

#include "base/types.h"

#include <cstddef>
#include <memory>

constexpr size_t SIM_TEXT_CHARS = 30; // 29 characters and the terminator
constexpr size_t SIM_MAX_ENTRIES = 255;

// A whole copy of the SIM's phone book. A reload builds a new one and publishes it at
// once, so a lookup on another thread reads one copy from start to end.
struct SimCopy {
    DWORD count;
    WCHAR numbers[SIM_MAX_ENTRIES][SIM_TEXT_CHARS];
    WCHAR names[SIM_MAX_ENTRIES][SIM_TEXT_CHARS];
};

// The copy lookups read now (null before the first load).
std::shared_ptr<const SimCopy> CurrentSimCopy();
void CALLBACK SimNotifyCallback(DWORD code, const void* data, DWORD size, DWORD param);
void LookupCallerName(HWND window, LPCWSTR number);
void FindSimName(LPCWSTR number);
bool TrailingDigitsMatch(LPCWSTR sim_number, LPCWSTR caller_number);
// Makes a whole copy the one lookups read from now on.
void PublishSimCopy(std::shared_ptr<const SimCopy> copy);
// Drops every copy (at exit and between tests).
void FreeSimCopies();
