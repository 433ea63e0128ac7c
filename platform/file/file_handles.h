// The file area's table of open files (internal to the area).
#pragma once

#include "base/types.h"

#include <string>

struct OpenFile {
    int fd = -1;
    std::string host;
    bool can_read = false;
    bool can_write = false;
};

// Takes ownership of file.fd; returns the new program-local handle.
HANDLE FileHandleAdd(OpenFile file);
