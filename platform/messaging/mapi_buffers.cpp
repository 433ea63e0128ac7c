// Buffers handed to the caller: a block with its own list of the blocks allocated "more"
// onto it, all freed together.
#include "messaging/mapi.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr uint32_t kMagic = 0x4D415049; // marks a block of ours

struct alignas(16) Block {
    Block* more = nullptr; // the chain of blocks allocated onto this one
    uint32_t magic = kMagic;
};

std::atomic<int> g_buffers{0};

Block* NewBlock(ULONG size) {
    void* p = malloc(sizeof(Block) + (size ? size : 1));
    if (!p) return nullptr;
    return new (p) Block;
}

Block* BlockOf(void* buffer) {
    Block* b = reinterpret_cast<Block*>(static_cast<char*>(buffer) - sizeof(Block));
    return b->magic == kMagic ? b : nullptr;
}

} // namespace

HRESULT MAPIAllocateBuffer(ULONG size, void** buffer) {
    if (!buffer) return E_INVALIDARG;
    *buffer = nullptr;
    Block* b = NewBlock(size);
    if (!b) return MAPI_E_NOT_ENOUGH_MEMORY;
    g_buffers++;
    *buffer = b + 1;
    return S_OK;
}

HRESULT MAPIAllocateMore(ULONG size, void* parent, void** buffer) {
    if (!buffer || !parent) return E_INVALIDARG;
    *buffer = nullptr;
    Block* p = BlockOf(parent);
    if (!p) return E_INVALIDARG;
    Block* b = NewBlock(size);
    if (!b) return MAPI_E_NOT_ENOUGH_MEMORY;
    b->more = p->more;
    p->more = b;
    *buffer = b + 1;
    return S_OK;
}

ULONG MAPIFreeBuffer(void* buffer) {
    if (!buffer) return 0;
    Block* b = BlockOf(buffer);
    if (!b) return 0;
    for (Block* m = b->more; m;) {
        Block* next = m->more;
        m->magic = 0;
        free(m);
        m = next;
    }
    b->magic = 0;
    free(b);
    g_buffers--;
    return 0;
}

void FreeProws(LPSRowSet rows) {
    if (!rows) return;
    for (ULONG i = 0; i < rows->cRows; i++)
        MAPIFreeBuffer(rows->aRow[i].lpProps);
    MAPIFreeBuffer(rows);
}

int MapiLiveBuffers() {
    return g_buffers;
}
