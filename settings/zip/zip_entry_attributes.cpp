/*
 * Turns an entry's external attributes into Windows attribute bits and picks out special files.
 * The host number in the version's high byte decides the reading: DOS-type hosts keep their own
 * low bits, others are read as a Unix mode in the upper half.
 */
#include "file/files.h"
#include "zip_internal.h"

namespace {

// Hosts whose external attributes hold the DOS attribute bits.
bool IsDosHost(unsigned host) {
    return host == 0 || host == 7 || host == 11 || host == 14;
}

} // namespace

DWORD EntryAttributes(const unz_file_info64& fi) {
    uint32_t ext = uint32_t(fi.external_fa);
    if (IsDosHost(unsigned(fi.version >> 8) & 0xFF))
        return ext & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (ext & 0x40000000u) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // This is the owner's write bit, 0200 shifted up by 16.
    if (!(ext & 0x00800000u)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

bool EntryIsSpecialFile(const unz_file_info64& fi) {
    if (IsDosHost(unsigned(fi.version >> 8) & 0xFF)) return false;
    unsigned type = unsigned(fi.external_fa >> 28) & 0xF;
    // 0 means no type given, 4 a folder and 8 a regular file; a symbolic link has 10.
    return type != 0 && type != 4 && type != 8;
}
