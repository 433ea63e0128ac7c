// The handle every open and create call returns, and the description of one entry.
#pragma once

#include "base/types.h"

#include <cstdint>

constexpr DWORD ZIP_KIND_READER = 1;
constexpr DWORD ZIP_KIND_WRITER = 2;

// Owned by the caller until the matching close call frees it.
struct ZipHandle {
    DWORD kind;
    void* object; // the ZipReader or the ZipWriter
};

constexpr int ZIP_NAME_CHARS = 260;

struct ZipEntryInfo {
    int32_t index; // -1 after a failed look-up; the entry count for a request of -1
    WCHAR name[ZIP_NAME_CHARS];
    DWORD attributes;
    FILETIME accessTime;
    FILETIME creationTime;
    FILETIME modificationTime;
    int32_t compressedSize;
    int32_t uncompressedSize;
    // The name rules rewrote the stored name (a drive, a leading separator, "..").
    bool nameChanged;
};
