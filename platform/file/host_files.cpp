// What the file area keeps on the host besides the data: attributes and times, and the
// translation of host errors.
#include "file/file_internal.h"
#include "file/files.h"
#include "file/path_map.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/xattr.h>

namespace {

constexpr char kAttributeName[] = "user.veyra.attributes";
// The bits kept in the extended attribute; READONLY of a file lives in its mode.
constexpr DWORD kKeptBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_TEMPORARY;
constexpr DWORD kSettableBits = kKeptBits | FILE_ATTRIBUTE_READONLY;
// The start of 1970 in FILETIME units, which are steps of 100 ns counted from 1601.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

// The bits are stored as decimal text, so HIDDEN | ARCHIVE is "34". One byte of buf is held back
// for the terminator. An absent attribute, a host without extended attributes and a value too long
// for buf all read as no bits.
DWORD KeptBits(const std::string& host) {
    char buf[32];
    ssize_t n = getxattr(host.c_str(), kAttributeName, buf, sizeof buf - 1);
    if (n <= 0) return 0;
    buf[n] = 0;
    return (DWORD)strtoul(buf, nullptr, 10);
}

} // namespace

DWORD FileErrorFromErrno(int e) {
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// For a file the owner's write bit alone decides READONLY, whatever the stored value says; a
// folder's READONLY comes from the stored value. NORMAL is returned only when no other bit is set.
DWORD FileAttributesOf(const std::string& host, const struct stat& st) {
    DWORD a = KeptBits(host);
    if (S_ISDIR(st.st_mode)) {
        a |= FILE_ATTRIBUTE_DIRECTORY;
    } else {
        a &= ~FILE_ATTRIBUTE_READONLY;
        if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    }
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// A path that stat cannot reach counts as not read-only, so a file still to be created passes.
bool FileIsReadOnly(const std::string& host) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return false;
    return (FileAttributesOf(host, st) & FILE_ATTRIBUTE_READONLY) != 0;
}

bool FileSetHostAttributes(const std::string& host, DWORD attributes) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        SetLastError(FileErrorFromErrno(errno));
        return false;
    }
    // Bits that cannot be set, such as DIRECTORY or NORMAL, are dropped without an error.
    attributes &= kSettableBits;
    // A folder keeps its read-only bit with the others: its mode stays usable.
    DWORD kept = attributes & (S_ISDIR(st.st_mode) ? kSettableBits : kKeptBits);
    if (!S_ISDIR(st.st_mode)) {
        mode_t mode = st.st_mode & 07777;
        // Setting READONLY takes away write permission for everyone, clearing it gives it back to
        // the owner only: 0664 becomes 0444, then 0644.
        mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
        if (mode != (st.st_mode & 07777) && chmod(host.c_str(), mode) != 0) {
            SetLastError(FileErrorFromErrno(errno));
            return false;
        }
    }
    if (kept) {
        char buf[32];
        int n = snprintf(buf, sizeof buf, "%u", (unsigned)kept);
        // Without extended attributes on the host these bits are not kept (files.h).
        setxattr(host.c_str(), kAttributeName, buf, (size_t)n, 0);
    } else {
        removexattr(host.c_str(), kAttributeName);
    }
    return true;
}

FILETIME FileTimeFromTimespec(const timespec& t) {
    // Anything finer than 100 ns is cut off, and times before 1601 become 0 because FILETIME is
    // unsigned.
    int64_t v = (int64_t)t.tv_sec * 10000000LL + t.tv_nsec / 100 + kUnixEpochAsFileTime;
    if (v < 0) v = 0;
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)((uint64_t)v & 0xFFFFFFFFu);
    ft.dwHighDateTime = (DWORD)((uint64_t)v >> 32);
    return ft;
}

timespec TimespecFromFileTime(const FILETIME& ft) {
    int64_t v = (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
    v -= kUnixEpochAsFileTime;
    timespec t;
    t.tv_sec = (time_t)(v / 10000000LL);
    long rest = (long)(v % 10000000LL);
    // Division rounds toward zero, so a time before 1970 can leave a negative rest, but tv_nsec
    // must not be negative. With v = -1 the quotient is 0 and rest is -1; borrowing a second gives
    // tv_sec -1 and tv_nsec 999999900.
    if (rest < 0) {
        rest += 10000000L;
        t.tv_sec -= 1;
    }
    t.tv_nsec = rest * 100;
    return t;
}

bool FileResolve(LPCWSTR phone, bool for_create, std::string& host, bool* exists) {
    if (!phone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    DWORD error = PathResolveUnder(PhoneFsRoot(), phone, for_create, host, exists);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return false;
    }
    return true;
}
