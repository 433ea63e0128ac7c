/*
 * Answers look-ups by index and by name. Minizip has one current entry, so reader->current mirrors
 * it and has to change with every move; ReaderPositionOn steps from there to the wanted index.
 * ReaderDescribeCurrent builds the description and keeps it as the cached one, which
 * ZipReaderGetEntry returns without touching the archive when the same index is asked for again.
 * ZipReaderFindEntry locates the entry, records the new position and hands over to
 * ZipReaderGetEntry.
 */
#include "text/codepage.h"
#include "zip_internal.h"
#include "zip_names.h"
#include "zip_reader.h"
#include "zip_times.h"

#include <cstring>

namespace {

void ClearInfo(ZipEntryInfo* info, int32_t index) {
    if (!info) return;
    *info = ZipEntryInfo{};
    info->index = index;
}

} // namespace

void ReaderCloseOpenEntry(ZipReader* reader) {
    if (reader->openIndex < 0) return;
    unzCloseCurrentFile(reader->archive);
    reader->openIndex = -1;
}

// Minizip steps forwards only, so an earlier index starts again from the first entry. From 5 to 7
// takes two steps; from 5 to 3 goes to entry 0 and takes three. After a failed step, current still
// names the last entry reached.
bool ReaderPositionOn(ZipReader* reader, int index) {
    ReaderCloseOpenEntry(reader);
    if (index < reader->current) {
        if (unzGoToFirstFile(reader->archive) != UNZ_OK) return false;
        reader->current = 0;
    }
    while (reader->current < index) {
        if (unzGoToNextFile(reader->archive) != UNZ_OK) return false;
        ++reader->current;
    }
    return true;
}

ZipResult ReaderDescribeCurrent(ZipReader* reader, int index, ZipEntryInfo* info) {
    unz_file_info64 fi;
    // A longer name is cut by minizip, but size_filename keeps its full length, so the check below
    // refuses it before a byte past the buffer is read.
    char raw[ZIP_NAME_CHARS + 1] = {};
    if (unzGetCurrentFileInfo64(reader->archive, &fi, raw, ZIP_NAME_CHARS, nullptr, 0, nullptr,
                                0) != UNZ_OK)
        return ZipCorrupt;
    // A cut or hidden name would turn into another name.
    if (!StoredNameAcceptable(raw, fi.size_filename)) return ZipCorrupt;
    std::u16string name;
    // Bit 11 of the flags marks a UTF-8 name.
    if (!DecodeStoredName(raw, fi.size_filename, (fi.flag & 0x0800) != 0, &name)) return ZipCorrupt;
    std::u16string stored = name;
    SanitiseEntryName(&name);

    // Raw mode checks the local header and gives access to its extra field without needing a
    // password or a supported method.
    int err = unzOpenCurrentFile2(reader->archive, nullptr, nullptr, 1);
    if (err == UNZ_BADZIPFILE) return ZipCorrupt;
    if (err != UNZ_OK) return ZipReadFailed;
    // With a null buffer the call returns the length, which sizes the vector for the second call.
    int extraLength = unzGetLocalExtrafield(reader->archive, nullptr, 0);
    std::vector<uint8_t> extra(extraLength > 0 ? size_t(extraLength) : 0);
    int got = extraLength > 0
                  ? unzGetLocalExtrafield(reader->archive, extra.data(), unsigned(extraLength))
                  : 0;
    // Closed before the results are checked, so no return leaves an entry open that openIndex does
    // not show.
    unzCloseCurrentFile(reader->archive);
    if (extraLength < 0 || got != extraLength) return ZipReadFailed;

    ClearInfo(info, index);
    // The name has at most 259 characters and ClearInfo zeroed the array, so a terminator remains.
    std::memcpy(info->name, name.data(), name.size() * sizeof(WCHAR));
    info->nameChanged = name != stored;
    info->attributes = EntryAttributes(fi);
    if (!name.empty() && (name.back() == u'/' || name.back() == u'\\'))
        info->attributes |= 0x10; // a folder, whatever its attributes say
    ZipTimes times;
    // The date is in the high 16 bits and the time in the low 16. All three times start from it,
    // so each has a value before the extra field is applied.
    FILETIME dos = DosToUtcFileTime(uint16_t(fi.dosDate >> 16), uint16_t(fi.dosDate & 0xFFFF));
    times.access = times.creation = times.modification = dos;
    ApplyExtendedTimestamp(extra.data(), extra.size(), &times);
    info->accessTime = times.access;
    info->creationTime = times.creation;
    info->modificationTime = times.modification;
    // The sizes fit because ReaderArchiveAcceptable refuses entries above 16 MiB.
    info->compressedSize = int32_t(fi.compressed_size);
    info->uncompressedSize = int32_t(fi.uncompressed_size);
    // Set after the last possible failure, so an entry that cannot be described does not disturb
    // the cached one.
    reader->cached = *info;
    reader->cachedIndex = index;
    return ZipSuccess;
}

ZipResult ZipReaderGetEntry(ZipHandle* handle, int index, ZipEntryInfo* info) {
    // Cleared before the handle is checked, so a caller never reads garbage.
    ClearInfo(info, 0);
    ZipReader* reader = nullptr;
    ZipResult r = CheckReaderHandle(handle, &reader);
    if (r != ZipSuccess) return ReaderResult(r);
    if (!info || index < -1 || index >= reader->entryCount) return ReaderResult(ZipBadArguments);
    ReaderCloseOpenEntry(reader);
    if (index == -1) {
        info->index = reader->entryCount;
        return ReaderResult(ZipSuccess);
    }
    if (index == reader->cachedIndex) {
        *info = reader->cached;
        return ReaderResult(ZipSuccess);
    }
    if (!ReaderPositionOn(reader, index)) return ReaderResult(ZipCorrupt);
    ZipEntryInfo described;
    r = ReaderDescribeCurrent(reader, index, &described);
    if (r == ZipSuccess) *info = described;
    return ReaderResult(r);
}

ZipResult ZipReaderFindEntry(ZipHandle* handle, LPCWSTR name, DWORD flags, int* indexOut,
                             ZipEntryInfo* info) {
    if (indexOut) *indexOut = -1;
    ClearInfo(info, -1);
    ZipReader* reader = nullptr;
    ZipResult r = CheckReaderHandle(handle, &reader);
    if (r != ZipSuccess) return ReaderResult(r);
    if (!name) return ReaderResult(ZipBadArguments);
    char narrow[ZIP_NAME_CHARS] = {};
    // A name too long for the buffer converts to 0 and is reported as not found, not as a bad
    // argument.
    bool converted =
        WideCharToMultiByte(CP_OEMCP, 0, name, -1, narrow, ZIP_NAME_CHARS, nullptr, nullptr) > 0;
    ReaderCloseOpenEntry(reader);
    // 2 compares ignoring ASCII case, 1 exactly.
    if (!converted || reader->entryCount == 0 ||
        unzLocateFile(reader->archive, narrow, (flags & 0xFF) ? 2 : 1) != UNZ_OK)
        return ReaderResult(ZipEntryNotFound);
    unz64_file_pos position;
    if (unzGetFilePos64(reader->archive, &position) != UNZ_OK) return ReaderResult(ZipCorrupt);
    // The locate call moved minizip, so current has to follow. When nothing matches, minizip
    // restores its old position and current stays right.
    reader->current = int(position.num_of_file);
    if (indexOut) *indexOut = reader->current;
    if (!info) return ReaderResult(ZipSuccess);
    return ZipReaderGetEntry(handle, reader->current, info);
}
