// Searching folders of the phone: FindFirstFileW / FindNextFileW / FindClose.
//
// The last component of the pattern may hold the wildcards * (any run of characters)
// and ? (one character), matched without regard to case; a pattern ending in ".*" also
// matches names without a dot ("*.*" matches every name), as on the phone. A pattern
// without wildcards that names a folder finds that folder's own entry. "." and ".." are
// never listed. Entries come sorted by name without regard to case (ties in byte
// order), read when the search starts. The root itself and a pattern ending in a
// separator find nothing (ERROR_FILE_NOT_FOUND).
#pragma once

#include "base/types.h"

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches, or
// ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// The pattern rule above, for one name.
bool PhoneWildcardMatch(const WCHAR* pattern, const WCHAR* name);
