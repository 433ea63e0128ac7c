#include "zip_source.h"

#include "file/files.h"
#include "kernel/handle.h"

namespace {

bool FilePosition(HANDLE file, uint64_t* position) {
    LONG high = 0;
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

uLong ZCALLBACK SourceRead(voidpf, voidpf stream, void* buf, uLong size) {
    ZipSource* s = static_cast<ZipSource*>(stream);
    DWORD got = 0;
    if (!ReadFile(s->file, buf, DWORD(size), &got, nullptr)) {
        s->error = true;
        return 0;
    }
    return got;
}

uLong ZCALLBACK SourceWrite(voidpf, voidpf, const void*, uLong) {
    return 0; // the reader never writes
}

ZPOS64_T ZCALLBACK SourceTell(voidpf, voidpf stream) {
    ZipSource* s = static_cast<ZipSource*>(stream);
    uint64_t position = 0;
    if (!FilePosition(s->file, &position) || position < s->start) return ZPOS64_T(-1);
    return position - s->start;
}

long ZCALLBACK SourceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    ZipSource* s = static_cast<ZipSource*>(stream);
    if (!s->seekable) return -1;
    bool moved = false;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        moved = MoveTo(s->file, int64_t(s->start + offset), FILE_BEGIN);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        moved = MoveTo(s->file, int64_t(offset), FILE_CURRENT);
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        moved = MoveTo(s->file, int64_t(offset), FILE_END);
        break;
    default:
        return -1;
    }
    return moved ? 0 : -1;
}

int ZCALLBACK SourceClose(voidpf, voidpf stream) {
    ZipSourceRelease(static_cast<ZipSource*>(stream));
    return 0;
}

int ZCALLBACK SourceError(voidpf, voidpf stream) {
    return static_cast<ZipSource*>(stream)->error ? 1 : 0;
}

} // namespace

ZipSource* ZipSourceCreate(HANDLE file, bool closesHandle) {
    uint64_t start = 0;
    if (!FilePosition(file, &start)) return nullptr;
    return new ZipSource{file, true, false, closesHandle, start};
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
