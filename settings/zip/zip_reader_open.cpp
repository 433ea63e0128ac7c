/*
 * Opens an archive for reading, sets its base folder and frees it again. Ownership moves along a
 * chain: the file handle goes to a ZipSource, the source to minizip, and the archive to a
 * ZipReader inside the returned handle. A failure is therefore undone at the last owner reached,
 * not piece by piece. Results go through ReaderResult, and the calls on an open handle check its
 * kind before they touch the reader.
 */
#include "file/files.h"
#include "kernel/handle.h"
#include "zip_internal.h"
#include "zip_reader.h"
#include "zip_source.h"

ZipResult CheckReaderHandle(const ZipHandle* handle, ZipReader** reader) {
    if (!handle) return ZipBadArguments;
    // The kind decides whether the cast below is valid, so it is checked first; on failure *reader
    // stays unset.
    if (handle->kind != ZIP_KIND_READER) return ZipMixedUse;
    *reader = static_cast<ZipReader*>(handle->object);
    return ZipSuccess;
}

bool IsZipReaderHandle(const ZipHandle* handle) {
    return handle && handle->kind == ZIP_KIND_READER;
}

ZipHandle* ZipReaderOpenFile(LPCWSTR path, const char* password) {
    if (!path) {
        ReaderResult(ZipCannotOpen);
        return nullptr;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) {
        ReaderResult(ZipCannotOpen);
        return nullptr;
    }
    ZipSource* source = ZipSourceCreate(file, true);
    if (!source) {
        CloseHandle(file);
        ReaderResult(ZipCannotOpen);
        return nullptr;
    }
    zlib_filefunc64_def funcs;
    ZipSourceFileFuncs(&funcs);
    // minizip takes the source as its path and releases it (and the file) on close, also
    // when it refuses the archive.
    unzFile archive = unzOpen2_64(source, &funcs);
    if (!archive) {
        ReaderResult(ZipCannotOpen);
        return nullptr;
    }
    ZipReader* reader = new ZipReader{};
    reader->archive = archive;
    reader->current = 0;
    reader->openIndex = -1;
    reader->cachedIndex = -2;
    reader->password = password ? password : "";
    reader->baseDir.assign(1, u'\\');
    if (!ReaderArchiveAcceptable(reader, file)) {
        // This also closes file through the source, so a CloseHandle here would close it twice.
        unzClose(archive);
        delete reader;
        ReaderResult(ZipCannotOpen);
        return nullptr;
    }
    ReaderResult(ZipSuccess);
    return new ZipHandle{ZIP_KIND_READER, reader};
}

ZipResult ZipReaderSetBaseDir(ZipHandle* handle, LPCWSTR folder) {
    ZipReader* reader = nullptr;
    ZipResult r = CheckReaderHandle(handle, &reader);
    if (r != ZipSuccess) return ReaderResult(r);
    std::u16string base = folder ? folder : u"";
    // Null and empty both end here and leave the old base in place. Otherwise \Temp becomes
    // \Temp\, while \Temp/ is kept as it is.
    if (base.empty() || base.size() > ZIP_MAX_PATH - 1) return ReaderResult(ZipBadArguments);
    if (base.back() != u'\\' && base.back() != u'/') base += u'\\';
    reader->baseDir = base;
    return ReaderResult(ZipSuccess);
}

ZipResult ZipReaderClose(ZipHandle* handle) {
    ZipReader* reader = nullptr;
    ZipResult r = CheckReaderHandle(handle, &reader);
    if (r != ZipSuccess) return ReaderResult(r);
    // Works on the reader, so it must run before the archive and the reader are gone.
    ReaderCloseOpenEntry(reader);
    unzClose(reader->archive);
    delete reader;
    delete handle;
    return ReaderResult(ZipSuccess);
}
