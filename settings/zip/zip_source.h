// What minizip reads an archive through: a file handle of the platform layer.
#pragma once

#include "base/types.h"

#include <cstdint>
#include <minizip/ioapi.h>

struct ZipSource {
    HANDLE file;
    bool seekable;
    bool error; // a read failed
    bool closesHandle;
    uint64_t start; // the file position when the source was made
};

// A source over an open file; null when the position cannot be taken.
ZipSource* ZipSourceCreate(HANDLE file, bool closesHandle);
// The operations minizip calls. Its open hands back the ZipSource passed as the "path".
void ZipSourceFileFuncs(zlib_filefunc64_def* funcs);
// Releases the source (closing the handle when it was opened here), as minizip's close does.
void ZipSourceRelease(ZipSource* source);
