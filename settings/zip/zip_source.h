// What minizip reads an archive through: a file handle of the platform layer.
#pragma once

#include "base/types.h"

#include <cstdint>
#include <minizip/ioapi.h>
#include <vector>

// minizip reads headers a byte at a time, so reads go through a buffer of their own.
struct ZipSource {
    HANDLE file;
    bool seekable;
    bool error; // a read failed
    bool closesHandle;
    uint64_t start;    // the file position when the source was made
    uint64_t position; // where the next read starts, in file positions
    std::vector<uint8_t> buffer;
    uint64_t bufferStart;
    size_t bufferLength;
};

// A source over an open file; null when the position cannot be taken.
ZipSource* ZipSourceCreate(HANDLE file, bool closesHandle);
// The operations minizip calls. Its open hands back the ZipSource passed as the "path".
void ZipSourceFileFuncs(zlib_filefunc64_def* funcs);
// Releases the source (closing the handle when it was opened here), as minizip's close does.
void ZipSourceRelease(ZipSource* source);
