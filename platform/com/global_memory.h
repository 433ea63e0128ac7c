// Global memory blocks: memory named by a handle, locked to get at its bytes. Streams
// over memory are built on them.
#pragma once

#include "base/types.h"

#include <cstddef>

typedef size_t SIZE_T;

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A handle, or 0 (ERROR_NOT_ENOUGH_MEMORY) when the memory cannot be had. A block of
// 0 bytes is allowed.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's bytes (locks nest), or none for an unknown handle (ERROR_INVALID_HANDLE).
LPVOID GlobalLock(HGLOBAL memory);
// FALSE once the last lock is released (GetLastError then ERROR_SUCCESS).
BOOL GlobalUnlock(HGLOBAL memory);
// 0 when freed; the handle itself for an unknown handle.
HGLOBAL GlobalFree(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
// Grows or shrinks the block keeping its bytes (new bytes zeroed with GMEM_ZEROINIT).
// The handle, or 0 when the memory cannot be had (the block is then unchanged).
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);

// Blocks not freed (for leak tests).
int GlobalLiveBlocks();
