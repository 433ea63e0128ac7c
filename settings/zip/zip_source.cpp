/*
 * Gives minizip its file operations over a platform file handle. ZipSourceCreate notes the
 * handle's current position as the archive's start, and the callbacks from ZipSourceFileFuncs get
 * the ZipSource back as their stream. A seek changes just the stored position; the file pointer
 * itself is moved in ReadDirect, right before a read. Positions are stored as file positions,
 * while minizip is told them counted from start.
 */
#include "zip_source.h"

#include "file/files.h"
#include "kernel/handle.h"

#include <algorithm>
#include <cstring>

namespace {

bool FilePosition(HANDLE file, uint64_t* position) {
    LONG high = 0;
    // 0xFFFFFFFF can be a valid low half, so the last error has to tell it from a failure. It is
    // cleared first so that an old error does not count.
    SetLastError(ERROR_SUCCESS);
    DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return false;
    *position = uint64_t(uint32_t(high)) << 32 | low;
    return true;
}

bool MoveTo(HANDLE file, int64_t distance, DWORD method) {
    LONG high = LONG(distance >> 32);
    SetLastError(ERROR_SUCCESS);
    DWORD low = SetFilePointer(file, LONG(uint32_t(distance)), &high, method);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS);
}

voidpf ZCALLBACK SourceOpen(voidpf, const void* path, int) {
    return const_cast<void*>(path);
}

constexpr size_t SOURCE_BUFFER = 16384;

// Reads at the source's position straight from the file; false on a failed read.
bool ReadDirect(ZipSource* s, uint8_t* to, size_t size, size_t* got) {
    DWORD n = 0;
    if (!MoveTo(s->file, int64_t(s->position), FILE_BEGIN) ||
        !ReadFile(s->file, to, DWORD(size), &n, nullptr))
        return false;
    *got = n;
    return true;
}

uLong ZCALLBACK SourceRead(voidpf, voidpf stream, void* buf, uLong size) {
    ZipSource* s = static_cast<ZipSource*>(stream);
    uint8_t* to = static_cast<uint8_t*>(buf);
    size_t done = 0;
    while (done < size) {
        // An empty buffer has length 0 and never matches. A 4-byte read at position 0 first fills
        // the buffer with up to 16384 bytes, then comes round to this copy; small reads that
        // follow are served from memory until the buffer is used up.
        if (s->position >= s->bufferStart && s->position < s->bufferStart + s->bufferLength) {
            size_t at = size_t(s->position - s->bufferStart);
            size_t n = std::min<size_t>(size - done, s->bufferLength - at);
            std::memcpy(to + done, s->buffer.data() + at, n);
            done += n;
            s->position += n;
            continue;
        }
        size_t got = 0;
        // Large remainders bypass the buffer: with 1000 bytes buffered, a read of 20000 copies
        // those and reads 19000 straight into the caller's memory. One such read ends the call,
        // even when it comes up short.
        if (size - done >= SOURCE_BUFFER) {
            if (!ReadDirect(s, to + done, size - done, &got)) {
                s->error = true;
                break;
            }
            done += got;
            s->position += got;
            break;
        }
        s->buffer.resize(SOURCE_BUFFER);
        // Emptied before the read, so that a failed one cannot leave overwritten bytes that still
        // count as valid.
        s->bufferLength = 0;
        if (!ReadDirect(s, s->buffer.data(), SOURCE_BUFFER, &got)) {
            s->error = true;
            break;
        }
        s->bufferStart = s->position;
        s->bufferLength = got;
        // End of file gives a short count and does not set error.
        if (got == 0) return uLong(done);
    }
    return uLong(done);
}

uLong ZCALLBACK SourceWrite(voidpf, voidpf, const void*, uLong) {
    return 0; // the reader never writes
}

ZPOS64_T ZCALLBACK SourceTell(voidpf, voidpf stream) {
    ZipSource* s = static_cast<ZipSource*>(stream);
    return s->position - s->start;
}

long ZCALLBACK SourceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    ZipSource* s = static_cast<ZipSource*>(stream);
    if (!s->seekable) return -1;
    int64_t target = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        // With start 100, offset 50 becomes file position 150, which SourceTell reports as 50.
        target = int64_t(s->start + offset);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        target = int64_t(s->position) + int64_t(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_END: {
        DWORD high = 0;
        SetLastError(ERROR_SUCCESS);
        DWORD low = GetFileSize(s->file, &high);
        if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
        target = int64_t(uint64_t(high) << 32 | low) + int64_t(offset);
        break;
    }
    default:
        return -1;
    }
    // Nothing before the archive's start can be reached, and a refused seek leaves the position as
    // it was.
    if (target < int64_t(s->start)) return -1;
    s->position = uint64_t(target);
    return 0;
}

int ZCALLBACK SourceClose(voidpf, voidpf stream) {
    ZipSourceRelease(static_cast<ZipSource*>(stream));
    return 0;
}

int ZCALLBACK SourceError(voidpf, voidpf stream) {
    // Once a read has failed the flag stays set; later good reads do not clear it.
    return static_cast<ZipSource*>(stream)->error ? 1 : 0;
}

} // namespace

ZipSource* ZipSourceCreate(HANDLE file, bool closesHandle) {
    uint64_t start = 0;
    // On null the handle is still the caller's to close.
    if (!FilePosition(file, &start)) return nullptr;
    return new ZipSource{file, true, false, closesHandle, start, start, {}, 0, 0};
}

void ZipSourceFileFuncs(zlib_filefunc64_def* funcs) {
    funcs->zopen64_file = SourceOpen;
    funcs->zread_file = SourceRead;
    funcs->zwrite_file = SourceWrite;
    funcs->ztell64_file = SourceTell;
    funcs->zseek64_file = SourceSeek;
    funcs->zclose_file = SourceClose;
    funcs->zerror_file = SourceError;
    funcs->opaque = nullptr;
}

void ZipSourceRelease(ZipSource* source) {
    if (!source) return;
    if (source->closesHandle) CloseHandle(source->file);
    delete source;
}
