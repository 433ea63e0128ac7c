// Shared by the file area's sources: host errors, attributes and times.
#pragma once

#include "base/types.h"

#include <string>
#include <sys/stat.h>
#include <time.h>

// The phone's error for a failed host call (errno).
DWORD FileErrorFromErrno(int e);

// The phone's attributes of an existing host entry (st from stat of host).
DWORD FileAttributesOf(const std::string& host, const struct stat& st);
// Sets the settable attribute bits on host; false with the error set on failure.
bool FileSetHostAttributes(const std::string& host, DWORD attributes);
// Whether the phone sees host as read-only (only for existing entries).
bool FileIsReadOnly(const std::string& host);

FILETIME FileTimeFromTimespec(const timespec& t);
timespec TimespecFromFileTime(const FILETIME& ft);

// Resolves phone with the calling program's phone; sets the error and returns false
// when it does not resolve.
bool FileResolve(LPCWSTR phone, bool for_create, std::string& host, bool* exists = nullptr);
