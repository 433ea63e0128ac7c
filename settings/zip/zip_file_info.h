// What the writer records of a source file: attributes, size and times.
#pragma once

#include "base/types.h"
#include "zip_result.h"

#include <cstdint>

struct ZipFileInfo {
    uint32_t externalAttributes; // DOS bits low, Unix mode << 16 high
    uint64_t size;
    int32_t accessTime, modificationTime, creationTime; // seconds since 1970, UTC
    uint16_t dosDate, dosTime;                          // of the last write, in local time
};

// ZipCannotOpen when the file cannot be described. Moves the file position.
ZipResult GetZipFileInfo(HANDLE source, ZipFileInfo* info);
// Names whose last "." starts an extension of an already packed format are stored.
bool HasStoredSuffix(LPCWSTR name);
