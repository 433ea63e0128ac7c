/*
 * Writes an archive front to back: each added file becomes a local header followed by its data,
 * and closing appends the central directory built from the kept records. byteCount is both the
 * length so far and the position of the next bytes, so it must stay in step with the file.
 * AddEntry writes the header before the data and again after it, and cuts the entry off on
 * failure. A failed write or seek in the archive blocks further additions, while a refused source
 * file does not.
 */
#include "zip_writer.h"

#include "file/files.h"
#include "kernel/handle.h"
#include "zip_file_info.h"
#include "zip_headers.h"
#include "zip_internal.h"
#include "zip_names.h"

namespace {

BOOL PlainRead(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, void*) {
    return ReadFile(file, buffer, size, got, nullptr);
}

bool WriteAll(HANDLE file, const void* data, size_t size) {
    DWORD done = 0;
    // A write that succeeds but takes fewer bytes counts as failed.
    return WriteFile(file, data, DWORD(size), &done, nullptr) && done == DWORD(size);
}

bool WriteAll(HANDLE file, const std::vector<uint8_t>& bytes) {
    return WriteAll(file, bytes.data(), bytes.size());
}

bool MoveTo(HANDLE file, uint32_t position) {
    SetLastError(ERROR_SUCCESS);
    // With a high half given, the low half is taken as unsigned, so position 0x90000000 moves
    // forward past 2 GiB instead of backward.
    LONG high = 0;
    DWORD low = SetFilePointer(file, LONG(position), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS);
}

void SetFirstError(ZipWriter* w, ZipResult r) {
    // These two results put the archive file itself in doubt, so the first of them is kept.
    // Others, such as ZipReadFailed, are undone by RollBack and the next file can still be added.
    if (w->firstError == ZipSuccess && (r == ZipWriteFailed || r == ZipCannotSeek))
        w->firstError = r;
}

// Cuts a failed entry off, so that no bytes stand in the archive that no record names.
void RollBack(ZipWriter* w, uint32_t headerPosition, uint32_t byteCount) {
    // SetEndOfFile cuts at the current position, so the seek has to succeed first.
    if (!MoveTo(w->file, headerPosition))
        SetFirstError(w, ZipCannotSeek);
    else if (!SetEndOfFile(w->file))
        SetFirstError(w, ZipWriteFailed);
    w->byteCount = byteCount;
}

struct EntryData {
    uint64_t read = 0;
    uint32_t written = 0;
    uLong crc = crc32(0, nullptr, 0);
    bool text = false;
};

// Counts what was read; a source that grows past the bounds is refused.
ZipResult TakeChunk(ZipWriter* w, DWORD got, EntryData* d) {
    d->read += got;
    // OpenSource checked the size at opening; here the bytes really read are checked, before the
    // chunk is written.
    if (d->read > ZIP_MAX_ENTRY_SIZE) return ZipCannotOpen;
    if (w->totalUncompressed + d->read > ZIP_MAX_TOTAL_SIZE) return ZipBadArguments;
    d->crc = crc32(d->crc, w->buffer.data(), uInt(got));
    return ZipSuccess;
}

ZipResult StoreData(ZipWriter* w, HANDLE source, EntryData* d) {
    for (;;) {
        DWORD got = 0;
        if (!g_zipWriterRead(source, w->buffer.data(), ZIP_BUFFER_SIZE, &got, nullptr))
            return ZipReadFailed;
        if (got == 0) return ZipSuccess;
        ZipResult r = TakeChunk(w, got, d);
        if (r != ZipSuccess) return r;
        if (!WriteAll(w->file, w->buffer.data(), got)) return ZipWriteFailed;
        d->written += got;
    }
}

ZipResult DeflateData(ZipWriter* w, HANDLE source, EntryData* d) {
    z_stream& z = w->deflater;
    if (!w->deflaterReady) {
        z = z_stream{};
        // Negative window bits give raw deflate data without the zlib header and checksum, as a
        // zip entry requires. Later entries reuse the stream through deflateReset.
        if (deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return ZipFlateError;
        w->deflaterReady = true;
    } else if (deflateReset(&z) != Z_OK) {
        return ZipFlateError;
    }
    for (;;) {
        DWORD got = 0;
        if (!g_zipWriterRead(source, w->buffer.data(), ZIP_BUFFER_SIZE, &got, nullptr))
            return ZipReadFailed;
        ZipResult r = TakeChunk(w, got, d);
        if (r != ZipSuccess) return r;
        // An empty read becomes Z_FINISH, so even an empty source yields a complete deflate
        // stream.
        int flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = w->buffer.data();
        z.avail_in = got;
        int ret = Z_OK;
        // A full output buffer may mean that more is waiting, so deflate runs again until space is
        // left over. When finishing, Z_STREAM_END must have come as well, or the tail of the data
        // would be lost.
        do {
            z.next_out = w->output.data();
            z.avail_out = ZIP_BUFFER_SIZE;
            ret = deflate(&z, flush);
            if (ret == Z_STREAM_ERROR) return ZipFlateError;
            uint32_t produced = ZIP_BUFFER_SIZE - z.avail_out;
            if (produced && !WriteAll(w->file, w->output.data(), produced)) return ZipWriteFailed;
            d->written += produced;
        } while (z.avail_out == 0 || (flush == Z_FINISH && ret != Z_STREAM_END));
        if (got == 0) break;
    }
    d->text = z.data_type == Z_TEXT;
    return ZipSuccess;
}

// Opens and describes the source; ZipSuccess leaves it open at its start.
ZipResult OpenSource(ZipWriter* w, LPCWSTR sourcePath, HANDLE* source, ZipFileInfo* info) {
    if (!sourcePath) return ZipCannotOpen;
    *source = CreateFileW(sourcePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    if (*source == INVALID_HANDLE_VALUE) return ZipCannotOpen;
    ZipResult r = GetZipFileInfo(*source, info);
    if (r == ZipSuccess && info->size > ZIP_MAX_ENTRY_SIZE) r = ZipCannotOpen;
    if (r == ZipSuccess && w->totalUncompressed + info->size > ZIP_MAX_TOTAL_SIZE)
        r = ZipBadArguments;
    if (r == ZipSuccess && !MoveTo(*source, 0)) r = ZipCannotOpen;
    // A failed open leaves nothing for the caller to close.
    if (r != ZipSuccess) CloseHandle(*source);
    return r;
}

ZipResult AddEntry(ZipWriter* w, const std::string& name, bool stored, LPCWSTR sourcePath) {
    HANDLE source = INVALID_HANDLE_VALUE;
    ZipFileInfo info;
    ZipResult r = OpenSource(w, sourcePath, &source, &info);
    if (r != ZipSuccess) return r;

    ZipEntryRecord e{};
    e.versionMadeBy = 0x0B17;
    e.versionNeeded = 20;
    // Bit 3 says that CRC and sizes follow the data. The second header drops it, because by then
    // the real values stand in the header itself.
    e.flags = 8;
    e.method = stored ? 0 : 8;
    e.dosTime = info.dosTime;
    e.dosDate = info.dosDate;
    e.compressedSize = stored ? uint32_t(info.size) : 0;
    e.uncompressedSize = uint32_t(info.size);
    e.name = name;
    e.externalAttributes = info.externalAttributes;
    e.localHeaderOffset = w->byteCount + w->startOffset;
    FillExtendedTimestamps(&e, info.modificationTime, info.accessTime, info.creationTime);

    // Both are taken before byteCount moves on: one is where the header is rewritten, the other
    // what RollBack restores.
    uint32_t headerPosition = w->byteCount;
    uint32_t countBefore = w->byteCount;
    EntryData d;
    if (!WriteAll(w->file, LocalHeaderBytes(e))) {
        r = ZipWriteFailed;
    } else {
        // Must equal the length of LocalHeaderBytes: 30 fixed bytes, the name and the extra field,
        // so "a.txt" takes 35 plus ZIP_LOCAL_EXTRA.
        w->byteCount += 30 + uint32_t(name.size()) + ZIP_LOCAL_EXTRA;
        r = stored ? StoreData(w, source, &d) : DeflateData(w, source, &d);
    }
    CloseHandle(source);
    if (r == ZipSuccess) {
        w->byteCount += d.written;
        e.crc = d.crc;
        e.compressedSize = d.written;
        e.uncompressedSize = uint32_t(d.read);
        e.flags = stored ? 0 : 2; // bit 1: maximum compression
        e.internalAttributes = d.text ? 1 : 0;
        // The second header has the same length, so it replaces the first without touching the
        // data. The last seek returns to the end, where the next entry or the central directory
        // begins.
        if (!MoveTo(w->file, headerPosition))
            r = ZipCannotSeek;
        else if (!WriteAll(w->file, LocalHeaderBytes(e)))
            r = ZipWriteFailed;
        else if (!MoveTo(w->file, w->byteCount))
            r = ZipCannotSeek;
    }
    if (r != ZipSuccess) {
        SetFirstError(w, r);
        RollBack(w, headerPosition, countBefore);
        return r;
    }
    // Only a finished entry counts toward the total and gets a record, so the central directory
    // does not name one that was cut off.
    w->totalUncompressed += d.read;
    w->records.push_back(e);
    return ZipSuccess;
}

bool WriteCentralDirectory(ZipWriter* w) {
    uint32_t centralStart = w->byteCount;
    for (const ZipEntryRecord& e : w->records) {
        if (!WriteAll(w->file, CentralHeaderBytes(e))) return false;
        // A central record has 46 fixed bytes. After the loop, byteCount - centralStart is the
        // directory's size for the end record.
        w->byteCount += 46 + uint32_t(e.name.size()) + ZIP_CENTRAL_EXTRA;
    }
    if (!WriteAll(w->file, EndRecordBytes(uint16_t(w->records.size()), w->byteCount - centralStart,
                                          centralStart + w->startOffset)))
        return false;
    w->byteCount += 22;
    return true;
}

} // namespace

ZipReadFunction g_zipWriterRead = PlainRead;

ZipResult CheckWriterHandle(const ZipHandle* handle, ZipWriter** writer) {
    if (!handle) return ZipBadArguments;
    if (handle->kind != ZIP_KIND_WRITER) return ZipMixedUse;
    *writer = static_cast<ZipWriter*>(handle->object);
    return ZipSuccess;
}

ZipHandle* ZipWriterCreateFile(LPCWSTR path, const char* password) {
    // Encryption is not offered: a password would be silently ignored.
    if (password && *password) {
        WriterResult(ZipBadArguments);
        return nullptr;
    }
    // CREATE_ALWAYS empties an existing file, and share mode 0 keeps others from opening it
    // meanwhile. A null path takes the same failure branch as a failed open.
    HANDLE file =
        path ? CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0)
             : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        WriterResult(ZipCannotOpen);
        return nullptr;
    }
    ZipWriter* w = new ZipWriter{};
    w->file = file;
    w->closesFile = true;
    w->seekable = true;
    w->buffer.resize(ZIP_BUFFER_SIZE);
    w->output.resize(ZIP_BUFFER_SIZE);
    WriterResult(ZipSuccess);
    return new ZipHandle{ZIP_KIND_WRITER, w};
}

ZipResult ZipWriterAddFile(ZipHandle* handle, LPCWSTR archiveName, LPCWSTR sourcePath) {
    ZipWriter* w = nullptr;
    ZipResult r = CheckWriterHandle(handle, &w);
    if (r != ZipSuccess) return WriterResult(r);
    if (w->firstError != ZipSuccess) return WriterResult(ZipPreviousError);
    if (w->ended) return WriterResult(ZipAlreadyEnded);
    std::string name;
    if (!WriterEntryName(archiveName, &name) || w->records.size() >= size_t(ZIP_MAX_ENTRIES))
        return WriterResult(ZipBadArguments);
    // The suffix of the archive name, not of the source path, decides between storing and
    // deflating.
    return WriterResult(AddEntry(w, name, HasStoredSuffix(archiveName), sourcePath));
}

ZipResult ZipWriterClose(ZipHandle* handle) {
    ZipWriter* w = nullptr;
    ZipResult r = CheckWriterHandle(handle, &w);
    if (r != ZipSuccess) return WriterResult(r);
    if (!w->ended) {
        // Tried even after an earlier error, whose code still wins in the return value. Whatever
        // the outcome, the writer and the handle are freed and must not be used again.
        if (!WriteCentralDirectory(w)) r = ZipWriteFailed;
        w->ended = true;
    }
    if (w->closesFile) CloseHandle(w->file);
    if (w->deflaterReady) deflateEnd(&w->deflater);
    ZipResult first = w->firstError;
    delete w;
    delete handle;
    return WriterResult(first != ZipSuccess ? first : r);
}
