// The phone's files: handles over files of the phone's file system (DIR/fs on the host,
// see file/path_map.h), whole-file operations and attributes.
//
// File handles are private to the program. Share modes are accepted and not enforced:
// two handles on one file see each other's writes, as with shared access on the phone.
// Attributes: FILE_ATTRIBUTE_DIRECTORY comes from the host; READONLY is the host's write
// permission (and the layer refuses writes itself, so it holds for any user); HIDDEN,
// SYSTEM, ARCHIVE and TEMPORARY are kept in a host extended attribute of the file. On a
// host file system without extended attributes those four bits are not kept.
#pragma once

#include "base/errors.h"
#include "base/types.h"

// Codes of this area that the common list does not carry.
#define ERROR_DISK_FULL 112L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIRECTORY 267L

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// Flags of CreateFileW beside the attributes: accepted, writes always reach the host.
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// Asynchronous file access does not exist on the phone: the pointer must be NULL.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
    DWORD dwOID;
};
typedef BY_HANDLE_FILE_INFORMATION* LPBY_HANDLE_FILE_INFORMATION;

// INVALID_HANDLE_VALUE on failure. CREATE_ALWAYS and OPEN_ALWAYS on an existing file
// succeed with GetLastError() == ERROR_ALREADY_EXISTS. A folder cannot be opened
// (ERROR_ACCESS_DENIED), nor a read-only file for writing. The attribute bits of
// dwFlagsAndAttributes apply to a file this call creates.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// At the end of the file: TRUE with 0 bytes read.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// The new position's low 32 bits (high ones in *lpDistanceToMoveHigh when given), or
// INVALID_SET_FILE_POINTER with the error set (ERROR_SUCCESS after a real success).
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                     DWORD dwMoveMethod);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
// Cuts or extends the file at the current position.
BOOL SetEndOfFile(HANDLE hFile);
BOOL FlushFileBuffers(HANDLE hFile);
// The host keeps no separate creation time on every file system: creation may read as
// the last write. SetFileTime sets the access and write times; the creation time is
// accepted and not kept.
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime);
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);
BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation);

// Closes a file handle of this area; false when h is not one. CloseHandle calls it.
bool FileCloseLocalHandle(HANDLE h);
bool FileIsLocalHandle(HANDLE h);

// Whole files. A read-only file cannot be deleted, replaced or written
// (ERROR_ACCESS_DENIED).
BOOL DeleteFileW(LPCWSTR lpFileName);
// Files and folders; the target must not exist (ERROR_ALREADY_EXISTS), except that a
// name may change its case only.
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
// Copies the data and the attributes; the target appears whole or not at all. An
// existing target with bFailIfExists: ERROR_FILE_EXISTS.
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
// The parent must exist (ERROR_PATH_NOT_FOUND); an existing name: ERROR_ALREADY_EXISTS.
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Only an empty folder (ERROR_DIR_NOT_EMPTY); never the root.
BOOL RemoveDirectoryW(LPCWSTR lpPathName);

// INVALID_FILE_ATTRIBUTES (0xFFFFFFFF) when the path does not exist. FILE_ATTRIBUTE_NORMAL
// when no other bit is set.
DWORD GetFileAttributesW(LPCWSTR lpFileName);
// Sets READONLY, HIDDEN, SYSTEM, ARCHIVE and TEMPORARY as given; other bits are ignored.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
