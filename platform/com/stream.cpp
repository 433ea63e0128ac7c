/*
 * Puts a read and write cursor over a global memory block. The stream keeps the handle rather than
 * a pointer, and locks the block only around each copy, because a locked block cannot grow and a
 * grown one may have moved. It asks for the block's size at each use, so a resize made through the
 * handle is seen by the next call.
 */
#include "com/stream.h"

#include "com/com.h"
#include "com/global_memory.h"

#include <cstring>

const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// The cursor may stand past the end (a later write fills the gap with zeros), as with
// the phone's streams; reads there read nothing.
class MemoryStream final : public RefCounted<IStream> {
  public:
    MemoryStream(HGLOBAL memory, bool owns) : memory_(memory), owns_(owns) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT Read(void* data, ULONG bytes, ULONG* read) override {
        if (read) *read = 0;
        if (!data && bytes) return E_POINTER;
        SIZE_T size = GlobalSize(memory_);
        ULONG n = 0;
        // The comparison comes first because the unsigned subtraction would wrap for a cursor past
        // the end. With 11 bytes, the cursor at 6 and 16 asked for, n is 5.
        if (position_ < size) n = (ULONG)std::min<ULONGLONG>(bytes, size - position_);
        if (n) {
            BYTE* base = (BYTE*)GlobalLock(memory_);
            if (!base) return E_FAIL;
            memcpy(data, base + position_, n);
            GlobalUnlock(memory_);
        }
        position_ += n;
        if (read) *read = n;
        return S_OK;
    }

    HRESULT Write(const void* data, ULONG bytes, ULONG* written) override {
        if (written) *written = 0;
        if (!data && bytes) return E_POINTER;
        // An empty write returns before the growth step, so a cursor past the end does not
        // lengthen the block.
        if (!bytes) return S_OK;
        ULONGLONG end = position_ + bytes;
        // Growing must come before the lock, since GlobalReAlloc refuses to resize a locked block.
        // One byte written at 13 into 11 bytes makes 14, with 11 and 12 left zero.
        if (end > GlobalSize(memory_) && !GlobalReAlloc(memory_, (SIZE_T)end, GMEM_ZEROINIT))
            return STG_E_MEDIUMFULL;
        BYTE* base = (BYTE*)GlobalLock(memory_);
        if (!base) return E_FAIL;
        memcpy(base + position_, data, bytes);
        GlobalUnlock(memory_);
        position_ = end;
        if (written) *written = bytes;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        LONGLONG base;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = (LONGLONG)position_;
            break;
        case STREAM_SEEK_END:
            base = (LONGLONG)GlobalSize(memory_);
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        LONGLONG target = base + move.QuadPart;
        // Checked before the cursor changes, so a refused seek leaves it where it was.
        if (target < 0) return STG_E_INVALIDFUNCTION;
        position_ = (ULONGLONG)target;
        if (position) position->QuadPart = position_;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER bytes) override {
        // The cursor stays put, so after shrinking it may stand past the end.
        if (!GlobalReAlloc(memory_, (SIZE_T)bytes.QuadPart, GMEM_ZEROINIT)) return STG_E_MEDIUMFULL;
        return S_OK;
    }

    HGLOBAL memory() const { return memory_; }

  private:
    ~MemoryStream() override {
        if (owns_) GlobalFree(memory_);
    }
    HGLOBAL memory_;
    bool owns_;
    ULONGLONG position_ = 0;
};

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL delete_on_release, IStream** stream) {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    if (memory) {
        // The lock only tests that the handle is known; the unlock restores its count.
        if (!GlobalLock(memory)) return E_INVALIDARG;
        GlobalUnlock(memory);
    } else {
        // Starts at 0 bytes and grows with the writes. If delete_on_release is FALSE, the caller
        // must fetch this handle with GetHGlobalFromStream to free it.
        memory = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!memory) return E_OUTOFMEMORY;
    }
    *stream = new MemoryStream(memory, delete_on_release != FALSE);
    return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* memory) {
    if (!stream || !memory) return E_INVALIDARG;
    // Another implementation of IStream gives null here and is refused.
    MemoryStream* s = dynamic_cast<MemoryStream*>(stream);
    if (!s) return E_INVALIDARG;
    *memory = s->memory();
    return S_OK;
}
