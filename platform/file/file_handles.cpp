// Open files: the program's table of file handles and the calls on them.
#include "file/file_handles.h"

#include "file/file_internal.h"
#include "file/files.h"
#include "file/local_table.h"
#include "kernel/handle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The table is built on first use, so globals of other sources can open files whatever the order
// of their construction.
LocalTable<OpenFile>& Files() {
    // Never destroyed: programs close handles from the destructors of their globals.
    static LocalTable<OpenFile>& table = *new LocalTable<OpenFile>(LOCAL_RANGE_FILES);
    return table;
}

// A copy of the entry of h, or false with ERROR_INVALID_HANDLE.
bool Lookup(HANDLE h, OpenFile& out) {
    // Callers work on the copy after the lock is released, so a slow read or write does not hold
    // up calls on other handles. The descriptor in the copy still belongs to the table and must
    // not be closed through it.
    auto& t = Files();
    std::lock_guard<std::mutex> lock(t.lock);
    OpenFile* f = LocalTableFindLocked(t, h);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    out = *f;
    return true;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

} // namespace

// The closer is registered once, before the first handle is handed out, so it is in place by the
// time a program has a file handle to close.
HANDLE FileHandleAdd(OpenFile file) {
    static std::once_flag once;
    std::call_once(once, [] { PlatformRegisterLocalCloser(FileCloseLocalHandle); });
    auto& t = Files();
    std::lock_guard<std::mutex> lock(t.lock);
    return LocalTableAddLocked(t, std::move(file));
}

bool FileIsLocalHandle(HANDLE h) {
    auto& t = Files();
    std::lock_guard<std::mutex> lock(t.lock);
    return LocalTableFindLocked(t, h) != nullptr;
}

// Returns false without setting an error when h is not in the table. The entry is erased under the
// lock and the descriptor closed after it, so a second close of the same handle finds nothing and
// cannot close the descriptor twice.
bool FileCloseLocalHandle(HANDLE h) {
    int fd = -1;
    {
        auto& t = Files();
        std::lock_guard<std::mutex> lock(t.lock);
        auto it = t.items.find(h);
        if (it == t.items.end()) return false;
        fd = it->second.fd;
        t.items.erase(it);
    }
    close(fd);
    return true;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD n, LPDWORD lpRead, LPOVERLAPPED lpOverlapped) {
    if (lpRead) *lpRead = 0;
    OpenFile f;
    if (!Lookup(hFile, f)) return FALSE;
    // A null buffer is accepted only with a length of 0.
    if (lpOverlapped || (!lpBuffer && n)) return Fail(ERROR_INVALID_PARAMETER);
    if (!f.can_read) return Fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    // One host read may return less than asked, so the loop goes on until n bytes or the end of
    // the file. Asking for 10 bytes of a 4-byte file reads 4, then 0, and reports 4 with TRUE.
    while (done < n) {
        ssize_t r = read(f.fd, (char*)lpBuffer + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            // Bytes read before the error are still counted, since the file position has already
            // moved past them.
            if (lpRead) *lpRead = done;
            return Fail(FileErrorFromErrno(errno));
        }
        if (r == 0) break;
        done += (DWORD)r;
    }
    if (lpRead) *lpRead = done;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD n, LPDWORD lpWritten,
               LPOVERLAPPED lpOverlapped) {
    if (lpWritten) *lpWritten = 0;
    OpenFile f;
    if (!Lookup(hFile, f)) return FALSE;
    if (lpOverlapped || (!lpBuffer && n)) return Fail(ERROR_INVALID_PARAMETER);
    if (!f.can_write) return Fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    while (done < n) {
        ssize_t r = write(f.fd, (const char*)lpBuffer + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        // A write that takes 0 bytes leaves errno without meaning and would repeat forever, so it
        // ends the loop with an error of its own.
        if (r <= 0) {
            if (lpWritten) *lpWritten = done;
            return Fail(r < 0 ? FileErrorFromErrno(errno) : ERROR_WRITE_FAULT);
        }
        done += (DWORD)r;
    }
    if (lpWritten) *lpWritten = done;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistance, PLONG lpDistanceHigh, DWORD dwMoveMethod) {
    OpenFile f;
    if (!Lookup(hFile, f)) return INVALID_SET_FILE_POINTER;
    // With a high half given, the two halves form one signed 64-bit distance: high -1 and low
    // 0xFFFFFFF0 mean -16. Without it the low half carries the sign itself, so the cast must widen
    // it as signed.
    int64_t distance =
        lpDistanceHigh
            ? (int64_t)(((uint64_t)(uint32_t)*lpDistanceHigh << 32) | (uint32_t)lDistance)
            : (int64_t)lDistance;
    int64_t base = 0;
    if (dwMoveMethod == FILE_CURRENT) {
        base = lseek(f.fd, 0, SEEK_CUR);
    } else if (dwMoveMethod == FILE_END) {
        struct stat st;
        base = fstat(f.fd, &st) == 0 ? (int64_t)st.st_size : -1;
    } else if (dwMoveMethod != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Both queries above yield -1 on failure and leave the reason in errno; FILE_BEGIN keeps base
    // at 0 and never gets here.
    if (base < 0) {
        SetLastError(FileErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    int64_t target = base + distance;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high half the caller sees only 32 bits, so the target must fit in them and must
    // not be 0xFFFFFFFF, the failure value. The check comes before the seek, so a refused call
    // leaves the position unchanged.
    if (!lpDistanceHigh && target > 0xFFFFFFFELL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(f.fd, (off_t)target, SEEK_SET) < 0) {
        SetLastError(FileErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceHigh) *lpDistanceHigh = (LONG)(uint32_t)((uint64_t)target >> 32);
    // With a high half, a low half of 0xFFFFFFFF is a valid result; the cleared error is what
    // tells it from a failure.
    SetLastError(ERROR_SUCCESS);
    return (DWORD)((uint64_t)target & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    OpenFile f;
    if (!Lookup(hFile, f)) return INVALID_FILE_SIZE;
    struct stat st;
    if (fstat(f.fd, &st) != 0) {
        SetLastError(FileErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    uint64_t size = (uint64_t)st.st_size;
    // A file of 5 GiB (0x140000000 bytes) gives high 1 and low 0x40000000. Without the high
    // pointer the upper part is dropped silently.
    if (lpFileSizeHigh) *lpFileSizeHigh = (DWORD)(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return (DWORD)(size & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE hFile) {
    OpenFile f;
    if (!Lookup(hFile, f)) return FALSE;
    if (!f.can_write) return Fail(ERROR_ACCESS_DENIED);
    // The position itself does not move. If it lies past the end, the file grows to it and the gap
    // reads as zeros.
    off_t at = lseek(f.fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(f.fd, at) != 0) return Fail(FileErrorFromErrno(errno));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
    OpenFile f;
    if (!Lookup(hFile, f)) return FALSE;
    // A handle without write access has written nothing, so it succeeds without a host call.
    if (f.can_write && fdatasync(f.fd) != 0) return Fail(FileErrorFromErrno(errno));
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreation, LPFILETIME lpAccess, LPFILETIME lpWrite) {
    OpenFile f;
    if (!Lookup(hFile, f)) return FALSE;
    struct statx sx;
    // The empty path with AT_EMPTY_PATH queries the descriptor itself, so this works even after
    // the file was renamed. statx is used because plain stat carries no creation time.
    if (statx(f.fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return Fail(FileErrorFromErrno(errno));
    auto ts = [](const statx_timestamp& t) { return timespec{(time_t)t.tv_sec, (long)t.tv_nsec}; };
    // The mask says whether the file system supplied a creation time; if not, the last write time
    // takes its place.
    if (lpCreation)
        *lpCreation =
            FileTimeFromTimespec(ts((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime));
    if (lpAccess) *lpAccess = FileTimeFromTimespec(ts(sx.stx_atime));
    if (lpWrite) *lpWrite = FileTimeFromTimespec(ts(sx.stx_mtime));
    return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpAccess, const FILETIME* lpWrite) {
    OpenFile f;
    if (!Lookup(hFile, f)) return FALSE;
    if (!f.can_write) return Fail(ERROR_ACCESS_DENIED);
    timespec times[2];
    // A time whose pointer is NULL keeps UTIME_OMIT, which tells the host to leave that one as it
    // is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    if (lpAccess) times[0] = TimespecFromFileTime(*lpAccess);
    if (lpWrite) times[1] = TimespecFromFileTime(*lpWrite);
    if (futimens(f.fd, times) != 0) return Fail(FileErrorFromErrno(errno));
    return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION info) {
    OpenFile f;
    if (!Lookup(hFile, f)) return FALSE;
    if (!info) return Fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (fstat(f.fd, &st) != 0) return Fail(FileErrorFromErrno(errno));
    *info = BY_HANDLE_FILE_INFORMATION{};
    info->dwFileAttributes = FileAttributesOf(f.host, st);
    GetFileTime(hFile, &info->ftCreationTime, &info->ftLastAccessTime, &info->ftLastWriteTime);
    info->dwVolumeSerialNumber = (DWORD)st.st_dev;
    info->nFileSizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
    info->nFileSizeLow = (DWORD)((uint64_t)st.st_size & 0xFFFFFFFFu);
    info->nNumberOfLinks = (DWORD)st.st_nlink;
    // The inode number is split over the two index fields, so volume and index together identify
    // the file. dwOID repeats the low half, the same value a folder search puts in its dwOID.
    info->nFileIndexHigh = (DWORD)((uint64_t)st.st_ino >> 32);
    info->nFileIndexLow = (DWORD)((uint64_t)st.st_ino & 0xFFFFFFFFu);
    info->dwOID = info->nFileIndexLow;
    return TRUE;
}
