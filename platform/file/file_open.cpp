// CreateFileW: opening and creating files of the phone.
#include "file/file_handles.h"
#include "file/file_internal.h"
#include "file/files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

} // namespace

// Checks the arguments, resolves the path, applies the phone's rules to an existing entry, and
// only then turns the disposition into host flags. The three unnamed parameters have no effect.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    DWORD disposition = dwCreationDisposition;
    // The range check relies on the five dispositions being the consecutive values 1 to 5.
    if (!lpFileName || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER);
    bool writing = (dwDesiredAccess & GENERIC_WRITE) != 0;
    bool reading = (dwDesiredAccess & GENERIC_READ) != 0;
    if (disposition == TRUNCATE_EXISTING && !writing) return Fail(ERROR_INVALID_PARAMETER);
    bool may_create =
        disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    std::string host;
    bool exists = false;
    if (!FileResolve(lpFileName, may_create, host, &exists)) return INVALID_HANDLE_VALUE;
    if (exists) {
        struct stat st;
        if (stat(host.c_str(), &st) != 0) return Fail(FileErrorFromErrno(errno));
        // Tested before the folder check, so CREATE_NEW on an existing folder reports
        // ERROR_FILE_EXISTS and not ERROR_ACCESS_DENIED.
        if (disposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        bool truncating = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
        if ((writing || truncating) && (FileAttributesOf(host, st) & FILE_ATTRIBUTE_READONLY))
            return Fail(ERROR_ACCESS_DENIED);
    }
    int flags = O_CLOEXEC;
    switch (disposition) {
    case CREATE_NEW:
        // O_EXCL makes the host refuse a file that appeared after the exists check; that EEXIST
        // becomes ERROR_FILE_EXISTS below.
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    }
    // Truncation needs a writable descriptor even when the caller only reads.
    flags |= (writing || (flags & O_TRUNC)) ? O_RDWR : O_RDONLY;
    int fd = open(host.c_str(), flags, 0644);
    if (fd < 0) {
        DWORD error = errno == EEXIST ? (DWORD)ERROR_FILE_EXISTS : FileErrorFromErrno(errno);
        return Fail(error);
    }
    // The low 16 bits hold the attributes, the flags lie above them. This follows the open, so a
    // new file marked READONLY can still be written through this handle.
    if (!exists && (dwFlagsAndAttributes & 0xFFFF) != FILE_ATTRIBUTE_NORMAL &&
        (dwFlagsAndAttributes & 0xFFFF) != 0)
        FileSetHostAttributes(host, dwFlagsAndAttributes & 0xFFFF);
    OpenFile f;
    f.fd = fd;
    f.host = host;
    // Access follows the request, not the host flags: a handle opened only for writing has an
    // O_RDWR descriptor, yet ReadFile refuses it.
    f.can_read = reading;
    f.can_write = writing;
    HANDLE h = FileHandleAdd(std::move(f));
    // Set last, so the calls above cannot overwrite the error that the caller reads after a
    // success.
    bool opened_existing = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(opened_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}
