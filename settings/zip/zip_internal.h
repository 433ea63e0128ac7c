// What the reader and the writer keep per handle, and the bounds both halves hold to.
#pragma once

#include "base/types.h"
#include "zip_handle.h"
#include "zip_result.h"

#include <cstdint>
#include <string>
#include <vector>
#include <minizip/unzip.h>
#include <zlib.h>

// An archive holds at most this many entries, each at most 16 MiB and all together at
// most 64 MiB, so that no archive can fill the phone.
constexpr int ZIP_MAX_ENTRIES = 4096;
constexpr uint64_t ZIP_MAX_ENTRY_SIZE = 16u << 20;
constexpr uint64_t ZIP_MAX_TOTAL_SIZE = 64u << 20;
// Above this total, an archive must not pack more than ZIP_MAX_RATIO times smaller.
constexpr uint64_t ZIP_RATIO_FLOOR = 1u << 20;
constexpr uint64_t ZIP_MAX_RATIO = 100;

constexpr DWORD ZIP_BUFFER_SIZE = 16384;
constexpr size_t ZIP_MAX_PATH = 259;

struct ZipReader {
    unzFile archive;
    int entryCount;
    int current;   // minizip's current entry
    int openIndex; // the entry open for reading in minizip, -1 when none
    ZipEntryInfo cached;
    int cachedIndex; // -2 when empty (-1 is the entry count's own request)
    std::string password;
    std::vector<uint8_t> buffer; // allocated at the first extraction
    std::u16string baseDir;
};

struct ZipEntryRecord {
    uint16_t versionMadeBy, versionNeeded, flags, method;
    uint16_t dosTime, dosDate;
    uint32_t crc, compressedSize, uncompressedSize;
    uint16_t internalAttributes;
    uint32_t externalAttributes;
    uint32_t localHeaderOffset;
    std::string name;
    uint8_t localExtra[17];
    uint8_t centralExtra[9];
};

// Reads of the writer's sources go through here, so a test can make one fail midway.
typedef BOOL (*ZipReadFunction)(HANDLE, LPVOID, DWORD, LPDWORD, void*);
extern ZipReadFunction g_zipWriterRead;

struct ZipWriter {
    HANDLE file;
    bool closesFile;
    uint32_t startOffset;
    ZipResult firstError;
    uint32_t byteCount;
    bool seekable;
    bool ended;
    std::vector<ZipEntryRecord> records;
    uint64_t totalUncompressed;
    bool deflaterReady;
    z_stream deflater;
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> output;
};

inline ZipResult ReaderResult(ZipResult r) {
    g_zipReaderLastResult.store(r);
    return r;
}
inline ZipResult WriterResult(ZipResult r) {
    g_zipWriterLastResult.store(r);
    return r;
}

// Null handle: ZipBadArguments; the other kind: ZipMixedUse; else 0 and the object.
ZipResult CheckReaderHandle(const ZipHandle* handle, ZipReader** reader);
ZipResult CheckWriterHandle(const ZipHandle* handle, ZipWriter** writer);

// Reader steps shared by the look-ups and the extraction.
void ReaderCloseOpenEntry(ZipReader* reader);
bool ReaderPositionOn(ZipReader* reader, int index);
ZipResult ReaderDescribeCurrent(ZipReader* reader, int index, ZipEntryInfo* info);
// Refuses what no caller needs and what could fill the phone; run at open.
bool ReaderArchiveAcceptable(ZipReader* reader, HANDLE file);

// Windows attributes of an entry from its external attributes and host system.
DWORD EntryAttributes(const unz_file_info64& fi);
// A Unix-style entry of a type other than a regular file or a folder (a link, a device,
// a pipe, a socket): described, never extracted.
bool EntryIsSpecialFile(const unz_file_info64& fi);
