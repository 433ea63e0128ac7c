// The reading half of the settings program's archive API: open an archive file, look
// entries up by index or name, extract an entry into a file under a base folder.
#pragma once

#include "zip_handle.h"
#include "zip_result.h"

// Null with the last result ZipCannotOpen when the file cannot be opened or is refused as
// an archive. password: no caller passes one.
ZipHandle* ZipReaderOpenFile(LPCWSTR path, const char* password);
// At most 258 characters; "\" is appended unless the folder ends in a separator.
ZipResult ZipReaderSetBaseDir(ZipHandle* handle, LPCWSTR folder);
// index -1 asks for the entry count.
ZipResult ZipReaderGetEntry(ZipHandle* handle, int index, ZipEntryInfo* info);
// Looks a stored name up; a non-zero low byte of flags ignores case. indexOut and info may
// be null.
ZipResult ZipReaderFindEntry(ZipHandle* handle, LPCWSTR name, DWORD flags, int* indexOut,
                             ZipEntryInfo* info);
// A relative target lies under the base folder; an old target is replaced only by a
// complete, checked file.
ZipResult ZipReaderExtractToFile(ZipHandle* handle, int index, LPCWSTR target);
ZipResult ZipReaderClose(ZipHandle* handle);
// Stores no result.
bool IsZipReaderHandle(const ZipHandle* handle);
