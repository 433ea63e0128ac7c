// Whole folders of the phone: deleted or copied with everything below them.
#pragma once

#include "base/types.h"

// Deletes every file and folder below path, then path itself. True when nothing is left.
bool DeleteFolderTree(LPCWSTR path);
// Copies every file and folder below from into to (made when missing), never over an
// existing name. True when every copy succeeded.
bool CopyFolderTree(LPCWSTR from, LPCWSTR to);
// Whether path names an existing folder / an existing file.
bool IsFolderPath(LPCWSTR path);
bool IsFilePath(LPCWSTR path);
