// The result codes of the archive reader and writer, and their texts.
#pragma once

#include "base/types.h"

#include <atomic>
#include <cstdint>

typedef uint32_t ZipResult;

// 0x100..0x1000: the archive or its files.
constexpr ZipResult ZipSuccess = 0x00000000;
constexpr ZipResult ZipCannotDuplicate = 0x00000100;
constexpr ZipResult ZipCannotOpen = 0x00000200;
constexpr ZipResult ZipOutOfMemory = 0x00000300;
constexpr ZipResult ZipWriteFailed = 0x00000400;
constexpr ZipResult ZipEntryNotFound = 0x00000500;
constexpr ZipResult ZipMoreData = 0x00000600;
constexpr ZipResult ZipCorrupt = 0x00000700;
constexpr ZipResult ZipReadFailed = 0x00000800;
constexpr ZipResult ZipPasswordRequired = 0x00001000;
// 0x10000..0x80000: a misuse by the caller.
constexpr ZipResult ZipBadArguments = 0x00010000;
constexpr ZipResult ZipNotMemoryArchive = 0x00020000;
constexpr ZipResult ZipMemoryTooSmall = 0x00030000;
constexpr ZipResult ZipPreviousError = 0x00040000;
constexpr ZipResult ZipAlreadyEnded = 0x00050000;
constexpr ZipResult ZipSizeMismatch = 0x00060000;
constexpr ZipResult ZipPartlyExtracted = 0x00070000;
constexpr ZipResult ZipMixedUse = 0x00080000;
// 0x1000000 and above: an internal failure.
constexpr ZipResult ZipNotInitialised = 0x01000000;
constexpr ZipResult ZipCannotSeek = 0x02000000;
constexpr ZipResult ZipMethodChanged = 0x04000000;
constexpr ZipResult ZipFlateError = 0x05000000;
// Never returned: as a code for ZipResultText it stands for the half's last result.
constexpr ZipResult ZipLastResult = 1;

// The last result of each half. The theme thread and the interface thread use handles of
// their own at once, hence atomics.
extern std::atomic<ZipResult> g_zipReaderLastResult;
extern std::atomic<ZipResult> g_zipWriterLastResult;

// Length of the code's text; copies at most capacity - 1 characters and a NUL when buffer
// is given and capacity is not 0. The wide form reports the reader half, the narrow form
// the writer half (which knows no ZipPasswordRequired).
int ZipResultText(ZipResult code, WCHAR* buffer, DWORD capacity);
int ZipResultText(ZipResult code, char* buffer, DWORD capacity);
