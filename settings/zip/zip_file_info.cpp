/*
 * Gathers what an archive entry records about an open source file, and tells from a name whether
 * its data is already packed. GetZipFileInfo takes the size before it calls IsExecutable, which
 * uses it to keep its reads inside the file. Those reads go through ReadAt and move the file
 * position, so a caller that reads the data next has to seek first.
 */
#include "zip_file_info.h"

#include "file/files.h"
#include "text/wstring.h"
#include "zip_times.h"

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A short read counts as failure. 0xFFFFFFFF can also be the low half of a valid position, so the
// error is cleared first to tell the two cases apart.
bool ReadAt(HANDLE file, uint32_t position, uint8_t* buffer, DWORD size) {
    SetLastError(ERROR_SUCCESS);
    LONG high = 0;
    DWORD low = SetFilePointer(file, LONG(position), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return false;
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

// A DOS, Windows or OS/2 program: "MZ", and the new header the DOS header points at lies
// inside the file and starts with a known signature.
bool IsExecutable(HANDLE file, uint64_t size) {
    uint8_t header[64];
    if (size < 64 || !ReadAt(file, 0, header, sizeof header)) return false;
    if (header[0] != 'M' || header[1] != 'Z') return false;
    uint32_t offset = Le32(header + 60);
    if (uint64_t(offset) + 4 > size) return false;
    uint8_t signature[4];
    if (!ReadAt(file, offset, signature, sizeof signature)) return false;
    uint32_t value = Le32(signature);
    // All four bytes are compared, so a PE signature needs its two zero bytes: 50 45 00 00 reads
    // as 0x4550.
    return value == 0x5A4D || value == 0x454E || value == 0x454C || value == 0x4550;
}

} // namespace

ZipResult GetZipFileInfo(HANDLE source, ZipFileInfo* info) {
    BY_HANDLE_FILE_INFORMATION fi;
    if (!GetFileInformationByHandle(source, &fi)) return ZipCannotOpen;
    DWORD high = 0;
    DWORD low = GetFileSize(source, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return ZipCannotOpen;
    info->size = uint64_t(high) << 32 | low;
    DWORD a = fi.dwFileAttributes;
    uint32_t ext = a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);
    // The high half is a Unix mode: the type, then read, write and execute for the owner. A
    // writable plain file with the archive bit gives 0x81800020.
    ext |= (a & FILE_ATTRIBUTE_DIRECTORY) ? 0x40000000u : 0x80000000u;
    ext |= 0x01000000u;
    if (!(a & FILE_ATTRIBUTE_READONLY)) ext |= 0x00800000u;
    if (IsExecutable(source, info->size)) ext |= 0x00400000u;
    info->externalAttributes = ext;
    info->accessTime = FileTimeToUnixTime(fi.ftLastAccessTime);
    info->modificationTime = FileTimeToUnixTime(fi.ftLastWriteTime);
    info->creationTime = FileTimeToUnixTime(fi.ftCreationTime);
    UtcFileTimeToDos(fi.ftLastWriteTime, &info->dosDate, &info->dosTime);
    return ZipSuccess;
}

bool HasStoredSuffix(LPCWSTR name) {
    static const WCHAR* const kStored[] = {u".Z",   u".zip", u".zoo", u".arc",
                                           u".lzh", u".arj", u".gz",  u".tgz"};
    // Only the last dot counts, so "a.tar.gz" is compared as ".gz"; a null name is not stored.
    const WCHAR* dot = name ? wcsrchr(name, u'.') : nullptr;
    if (!dot) return false;
    for (const WCHAR* suffix : kStored)
        if (_wcsicmp(dot, suffix) == 0) return true;
    return false;
}
