// A table of program-local handles of one kind, in a range of its own so that a handle
// of one kind is never mistaken for another area's. Thread-safe.
#pragma once

#include "base/types.h"

#include <map>
#include <mutex>

// The ranges of this layer's file and process areas (4M values each, step 4).
constexpr HANDLE LOCAL_RANGE_FILES = 0x4F000000u;
constexpr HANDLE LOCAL_RANGE_FINDS = 0x4F400000u;
constexpr HANDLE LOCAL_RANGE_SNAPSHOTS = 0x4F800000u;
constexpr HANDLE LOCAL_RANGE_MODULES = 0x4FC00000u;
constexpr HANDLE LOCAL_RANGE_SIZE = 0x00400000u;

template <class T> struct LocalTable {
    explicit LocalTable(HANDLE first) : first(first), next(first) {}
    std::mutex lock;
    std::map<HANDLE, T> items;
    HANDLE first;
    HANDLE next;
};

// Adds item and returns its new handle. Caller holds table.lock.
template <class T> HANDLE LocalTableAddLocked(LocalTable<T>& table, T item) {
    HANDLE h;
    do {
        h = table.next;
        table.next += 4;
        if (table.next >= table.first + LOCAL_RANGE_SIZE) table.next = table.first;
    } while (table.items.count(h));
    table.items.emplace(h, std::move(item));
    return h;
}

// The item of h, or null. Caller holds table.lock.
template <class T> T* LocalTableFindLocked(LocalTable<T>& table, HANDLE h) {
    auto it = table.items.find(h);
    return it == table.items.end() ? nullptr : &it->second;
}
