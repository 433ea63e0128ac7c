/*
 * Keeps heap memory behind handles in one table. Allocation enters a block, a lock turns its
 * handle into a pointer and raises its count, and freeing removes both bytes and entry. One mutex
 * guards the table and the handle counter. A block whose count is above 0 cannot change its size,
 * so users must unlock before they resize and fetch the pointer again afterwards.
 */
#include "com/global_memory.h"

#include "base/errors.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// bytes is the size asked for and may be 0 although data then holds one byte. There is no
// destructor, so erasing an entry does not release data.
struct Block {
    void* data = nullptr;
    SIZE_T bytes = 0;
    int locks = 0;
};

// Never destroyed: programs use these from the destructors of their own globals.
std::mutex& g_lock = *new std::mutex;
std::unordered_map<HGLOBAL, Block>& g_blocks = *new std::unordered_map<HGLOBAL, Block>;
// This area's own range of the program's private handles.
constexpr HGLOBAL kFirst = LOCAL_HANDLE_BASE + 0x0E000000u;
constexpr HGLOBAL kLast = LOCAL_HANDLE_BASE + 0x0EFFFFF0u;
HGLOBAL g_next = kFirst;

// The caller holds g_lock. After the counter wraps to kFirst, the loop steps over handles whose
// blocks are still alive.
HGLOBAL NewHandle() {
    HGLOBAL h;
    do {
        h = g_next;
        g_next = g_next >= kLast ? kFirst : g_next + 4;
    } while (g_blocks.count(h));
    return h;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // Every block gets at least one byte so that a lock of an empty block is not null.
    void* data = (flags & GMEM_ZEROINIT) ? calloc(bytes ? bytes : 1, 1) : malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    HGLOBAL h = NewHandle();
    g_blocks[h] = Block{data, bytes, 0};
    return h;
}

LPVOID GlobalLock(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_blocks.find(memory);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    it->second.locks++;
    return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_blocks.find(memory);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The count stops at 0, so unlocking a block that is not locked answers like the last unlock.
    if (it->second.locks > 0) it->second.locks--;
    if (it->second.locks == 0) {
        // FALSE is also the answer for an unknown handle. The last error tells the two apart, so
        // it has to be set here.
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_blocks.find(memory);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    free(it->second.data);
    g_blocks.erase(it);
    return 0;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_blocks.find(memory);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second.bytes;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_blocks.find(memory);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    Block& b = it->second;
    // A locked block must stay where its users see it.
    if (b.locks > 0 && bytes != b.bytes) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    // A failed realloc leaves the old memory valid, so b.data is replaced only after the check.
    void* grown = realloc(b.data, bytes ? bytes : 1);
    if (!grown) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // realloc leaves added bytes undefined. Growing from 16 to 32 clears bytes 16 to 31 and keeps
    // the rest.
    if ((flags & GMEM_ZEROINIT) && bytes > b.bytes)
        memset((BYTE*)grown + b.bytes, 0, bytes - b.bytes);
    b.data = grown;
    b.bytes = bytes;
    return memory;
}

int GlobalLiveBlocks() {
    std::lock_guard<std::mutex> lock(g_lock);
    return (int)g_blocks.size();
}
