// Streams of bytes: a cursor over a global memory block (CreateStreamOnHGlobal) and the
// interface the imaging library and the contact store hand out.
#pragma once

#include "base/types.h"
#include "com/unknown.h"

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};

#define STREAM_SEEK_SET 0u
#define STREAM_SEEK_CUR 1u
#define STREAM_SEEK_END 2u

#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005)

extern const IID IID_IStream;

struct IStream : IUnknown {
    // Reads up to bytes from the cursor; S_OK also for a short read at the end.
    virtual HRESULT Read(void* data, ULONG bytes, ULONG* read) = 0;
    virtual HRESULT Write(const void* data, ULONG bytes, ULONG* written) = 0;
    // Moves the cursor; a position before the start is STG_E_INVALIDFUNCTION.
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER bytes) = 0;
};

// A stream over memory (a new, growing block when memory is 0). With delete_on_release
// the block is freed with the stream's last reference; otherwise it stays the caller's.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL delete_on_release, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* memory);
