// Whole-file operations: delete, move, copy, folders and attributes.
#include "file/file_internal.h"
#include "file/files.h"
#include "file/path_map.h"
#include "text/utf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The root is the path that splits into no components. A path that cannot be split counts as not
// the root; its error is dropped here and left for the later FileResolve to report.
bool IsRoot(LPCWSTR phone) {
    std::vector<std::u16string> parts;
    DWORD error = 0;
    return PhonePathSplit(phone, parts, error) && parts.empty();
}

// host must contain a slash: "/a/b" gives "/a".
std::string Folder(const std::string& host) {
    return host.substr(0, host.rfind('/'));
}

// The last component of phone as given (in UTF-8).
std::string GivenName(LPCWSTR phone) {
    std::vector<std::u16string> parts;
    DWORD error = 0;
    if (!PhonePathSplit(phone, parts, error) || parts.empty()) return "";
    return Utf16ToUtf8(parts.back());
}

// Copies from the current positions until the end of from. On false errno holds the reason, so the
// caller must save it before its next host call.
bool CopyData(int from, int to) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // A write may take only part of the block, so the rest is offered again from where it
        // stopped.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buf + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

} // namespace

BOOL DeleteFileW(LPCWSTR lpFileName) {
    std::string host;
    if (!FileResolve(lpFileName, false, host)) return FALSE;
    struct stat st;
    // lstat looks at a link itself, which is also what unlink removes.
    if (lstat(host.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // The host asks only for write permission on the folder when it unlinks, so the file's own
    // read-only state has to be checked here.
    if (FileIsReadOnly(host)) return Fail(ERROR_ACCESS_DENIED);
    if (unlink(host.c_str()) != 0) return Fail(FileErrorFromErrno(errno));
    return TRUE;
}

BOOL MoveFileW(LPCWSTR lpExisting, LPCWSTR lpNew) {
    if (!lpExisting || !lpNew) return Fail(ERROR_INVALID_PARAMETER);
    if (IsRoot(lpExisting) || IsRoot(lpNew)) return Fail(ERROR_ACCESS_DENIED);
    std::string from, to;
    bool exists = false;
    if (!FileResolve(lpExisting, false, from)) return FALSE;
    if (!FileResolve(lpNew, true, to, &exists)) return FALSE;
    if (exists) {
        struct stat a, b;
        // The same device and inode mean that both paths lead to one entry, as when "\a.txt" is
        // renamed to "\A.txt". Any other existing target is refused.
        bool same = lstat(from.c_str(), &a) == 0 && lstat(to.c_str(), &b) == 0 &&
                    a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        if (!same) return Fail(ERROR_ALREADY_EXISTS);
        // Only the case of the name changes.
        to = Folder(to) + "/" + GivenName(lpNew);
    }
    // Never over an entry that appeared meanwhile.
    int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // File systems that do not support RENAME_NOREPLACE answer EINVAL; the plain rename serves
    // them.
    if (rc != 0 && errno == EINVAL) rc = rename(from.c_str(), to.c_str());
    if (rc != 0) return Fail(FileErrorFromErrno(errno));
    return TRUE;
}

BOOL CopyFileW(LPCWSTR lpExisting, LPCWSTR lpNew, BOOL bFailIfExists) {
    if (!lpExisting || !lpNew) return Fail(ERROR_INVALID_PARAMETER);
    std::string from, to;
    bool exists = false;
    if (!FileResolve(lpExisting, false, from)) return FALSE;
    if (!FileResolve(lpNew, true, to, &exists)) return FALSE;
    struct stat st;
    // stat follows links, so copying a link copies the data, times and attributes of the file
    // behind it.
    if (stat(from.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (exists) {
        if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
        struct stat dst;
        if (stat(to.c_str(), &dst) != 0) return Fail(FileErrorFromErrno(errno));
        // The final rename would replace a read-only target without complaint, so it is refused
        // before anything is written.
        if (S_ISDIR(dst.st_mode) || FileIsReadOnly(to)) return Fail(ERROR_ACCESS_DENIED);
    }
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(FileErrorFromErrno(errno));
    // Written beside the target and renamed over it: the target is whole or untouched.
    std::string temp = Folder(to) + "/.veyra-copy-XXXXXX";
    // mkostemp replaces the six X in place, so from here on temp holds the real name that the
    // rename and the cleanup need.
    int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        close(in);
        return Fail(FileErrorFromErrno(errno));
    }
    bool ok = CopyData(in, out);
    // Saved at once, because the calls below can change errno. The value counts only when ok is
    // false.
    int error = errno;
    if (ok) {
        // The times are set after the data, since each write would move the modification time
        // again. mkostemp creates the file for its owner alone, hence the fchmod.
        timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        fchmod(out, 0644);
    }
    close(in);
    // A close can report a write that failed late. It counts only if the copy had succeeded so
    // far, so that the first error is the one reported.
    if (close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        // The attributes go on before the rename, so the target never appears under its final name
        // without them.
        DWORD attributes = FileAttributesOf(from, st);
        FileSetHostAttributes(temp, attributes);
        if (rename(temp.c_str(), to.c_str()) != 0) {
            ok = false;
            error = errno;
        }
    }
    // Each failure after the temporary file was made ends here, where it is removed again.
    if (!ok) {
        unlink(temp.c_str());
        return Fail(FileErrorFromErrno(error));
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    std::string host;
    bool exists = false;
    if (!FileResolve(lpPathName, true, host, &exists)) return FALSE;
    if (exists) return Fail(ERROR_ALREADY_EXISTS);
    if (mkdir(host.c_str(), 0755) != 0) return Fail(FileErrorFromErrno(errno));
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
    if (IsRoot(lpPathName)) return Fail(ERROR_ACCESS_DENIED);
    std::string host;
    if (!FileResolve(lpPathName, false, host)) return FALSE;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno));
    // Because of lstat, a link to a folder is not a folder here and gives ERROR_DIRECTORY.
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    // rmdir itself refuses a folder that still has entries, so nothing is counted beforehand.
    if (rmdir(host.c_str()) != 0) return Fail(FileErrorFromErrno(errno));
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    std::string host;
    if (!FileResolve(lpFileName, false, host)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    // Every failure of stat reads as a missing file, including a link whose target is gone.
    if (stat(host.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return FileAttributesOf(host, st);
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
    if (IsRoot(lpFileName)) return Fail(ERROR_ACCESS_DENIED);
    std::string host;
    if (!FileResolve(lpFileName, false, host)) return FALSE;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno));
    // The suite's programs are links to the build: their host files are not the phone's.
    if (S_ISLNK(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    return FileSetHostAttributes(host, dwFileAttributes) ? TRUE : FALSE;
}
