// The writing half of the settings program's archive API: create an archive file, add
// files one by one (deflated or stored), finish it with the central directory.
#pragma once

#include "zip_handle.h"
#include "zip_result.h"

// Null with the last result set: ZipCannotOpen, or ZipBadArguments for a password
// (encryption is not offered).
ZipHandle* ZipWriterCreateFile(LPCWSTR path, const char* password);
// "\" in archiveName becomes "/".
ZipResult ZipWriterAddFile(ZipHandle* handle, LPCWSTR archiveName, LPCWSTR sourcePath);
// Writes the central directory, closes the file and frees the handle; the first error of
// the writer, if there was one, is returned.
ZipResult ZipWriterClose(ZipHandle* handle);
