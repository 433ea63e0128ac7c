/*
 * Decides whether an opened archive may be used at all, by comparing minizip's view of it with the
 * raw bytes of the file. ReaderArchiveAcceptable first matches the end record against minizip,
 * then walks the entries once, adding up sizes and noting the file range of each readable one.
 * After the walk it applies the total and ratio limits and checks that the ranges neither overlap
 * nor reach into the central directory. On success it leaves the reader with its entry count set
 * and positioned on the first entry.
 */
#include "file/files.h"
#include "zip_internal.h"

#include <algorithm>

namespace {

struct Span {
    uint64_t start, end; // a local header and its data, in file positions
};

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadAt(HANDLE file, uint64_t position, uint8_t* buffer, DWORD size) {
    LONG high = LONG(position >> 32);
    SetLastError(ERROR_SUCCESS);
    DWORD low = SetFilePointer(file, LONG(uint32_t(position)), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return false;
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

struct EndRecord {
    uint64_t position;
    uint32_t centralSize, centralOffset;
    uint16_t entries;
};

// The end record minizip settles on: the last signature within 64 KiB of the end.
bool FindEndRecord(HANDLE file, uint64_t fileSize, EndRecord* end) {
    // An archive comment can be 65535 bytes long and follows the 22 fixed bytes, so the record
    // starts within the last 65557 bytes.
    uint64_t back = std::min<uint64_t>(fileSize, 0xFFFF + 22);
    std::vector<uint8_t> tail(back);
    if (back < 22 || !ReadAt(file, fileSize - back, tail.data(), DWORD(back))) return false;
    // Runs backwards from the last place where 22 bytes still fit, which also keeps the field
    // reads below inside tail.
    for (size_t i = back - 22 + 1; i-- > 0;) {
        if (Le32(&tail[i]) != 0x06054b50) continue;
        end->position = fileSize - back + i;
        end->entries = uint16_t(tail[i + 10] | tail[i + 11] << 8);
        end->centralSize = Le32(&tail[i + 12]);
        end->centralOffset = Le32(&tail[i + 16]);
        return true;
    }
    return false;
}

} // namespace

bool ReaderArchiveAcceptable(ZipReader* reader, HANDLE file) {
    unz_global_info64 global;
    if (unzGetGlobalInfo64(reader->archive, &global) != UNZ_OK) return false;
    if (global.number_entry > uint64_t(ZIP_MAX_ENTRIES)) return false;
    reader->entryCount = int(global.number_entry);

    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return false;
    uint64_t fileSize = uint64_t(high) << 32 | low;
    EndRecord end;
    if (!FindEndRecord(file, fileSize, &end) || end.entries != global.number_entry) return false;
    // Entry data positions count the bytes before a prefixed archive; the central
    // directory's offset in the record does not.
    uint64_t centralStart = end.position - end.centralSize;

    std::vector<Span> spans;
    uint64_t total = 0;
    int err = unzGoToFirstFile(reader->archive);
    if (reader->entryCount > 0 && err != UNZ_OK) return false;
    if (reader->entryCount > 0 && unzGetOffset64(reader->archive) != end.centralOffset)
        return false; // minizip read another directory than the record names
    for (int i = 0; i < reader->entryCount; ++i) {
        if (i > 0 && unzGoToNextFile(reader->archive) != UNZ_OK) return false;
        unz_file_info64 fi;
        if (unzGetCurrentFileInfo64(reader->archive, &fi, nullptr, 0, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return false;
        if (fi.uncompressed_size > ZIP_MAX_ENTRY_SIZE || fi.compressed_size > ZIP_MAX_ENTRY_SIZE)
            return false;
        // Cannot overflow: 4096 entries of 16 MiB make 64 GiB. Entries skipped below are counted
        // too.
        total += fi.uncompressed_size;
        // An entry whose local header does not match is described as corrupt later.
        if (unzOpenCurrentFile2(reader->archive, nullptr, nullptr, 1) != UNZ_OK) continue;
        uint64_t dataStart = unzGetCurrentFileZStreamPos64(reader->archive);
        int extra = unzGetLocalExtrafield(reader->archive, nullptr, 0);
        unzCloseCurrentFile(reader->archive);
        // Works back from the data to the header. With data at 45, a name of 5 bytes and an extra
        // field of 10, the header takes 45 bytes and starts at 0.
        uint64_t header = 30 + fi.size_filename + uint64_t(extra < 0 ? 0 : extra);
        if (extra < 0 || dataStart < header) return false;
        spans.push_back(Span{dataStart - header, dataStart + fi.compressed_size});
    }
    // The walk ended on the last entry; current and minizip's position have to agree, because
    // ReaderPositionOn steps from one to the other.
    reader->current = 0;
    if (reader->entryCount > 0 && unzGoToFirstFile(reader->archive) != UNZ_OK) return false;
    if (total > ZIP_MAX_TOTAL_SIZE) return false;
    // A file of 20,000 bytes may hold up to 2,000,000 unpacked bytes; totals up to 1 MiB skip this
    // test.
    if (total > ZIP_RATIO_FLOOR && total > ZIP_MAX_RATIO * fileSize) return false;

    // Once sorted by start, comparing neighbours is enough. Ranges may touch or leave gaps, but
    // two entries that share one local header are refused.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    uint64_t previousEnd = 0;
    for (const Span& s : spans) {
        if (s.start < previousEnd || s.end > centralStart) return false;
        previousEnd = s.end;
    }
    return true;
}
