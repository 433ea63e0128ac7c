// Getting a picture's bytes: the rest of a stream, or a whole phone file.
#include "imaging/objects.h"

#include "base/errors.h"
#include "file/files.h"
#include "kernel/handle.h"

#include <new>

namespace {

// Larger files are no pictures this library would decode.
constexpr size_t kMaxPictureFile = 256u << 20;

HRESULT FromLastError() {
    // Wraps the code's low 16 bits as a Win32 failure: error 2 becomes 0x80070002. With no error
    // recorded it still returns a failure, so callers can rely on FAILED.
    DWORD e = GetLastError();
    return e ? (HRESULT)(0x80070000u | (e & 0xFFFF)) : E_FAIL;
}

} // namespace

bool ReadWholeStream(IStream* stream, std::vector<uint8_t>* out) {
    out->clear();
    BYTE chunk[65536];
    for (;;) {
        ULONG n = 0;
        if (FAILED(stream->Read(chunk, sizeof chunk, &n))) return false;
        // Only a successful read of zero bytes ends the stream; a short chunk just leads to
        // another read.
        if (n == 0) return true;
        if (out->size() + n > kMaxPictureFile) return false;
        try {
            out->insert(out->end(), chunk, chunk + n);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
}

HRESULT ReadWholeFile(LPCWSTR path, std::vector<uint8_t>* out) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) return FromLastError();
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    HRESULT hr = S_OK;
    // 0xFFFFFFFF may also be the low half of a real size, so the last error decides which it is.
    if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
        hr = FromLastError();
    } else if (high || size > kMaxPictureFile) {
        hr = E_OUTOFMEMORY;
    } else {
        try {
            out->resize(size);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        DWORD done = 0;
        // An empty file skips the read and succeeds with no bytes. A short read counts as failure,
        // and its error is fetched before CloseHandle could replace it.
        if (SUCCEEDED(hr) && size &&
            (!ReadFile(file, out->data(), size, &done, nullptr) || done != size))
            hr = FromLastError();
    }
    CloseHandle(file);
    return hr;
}
