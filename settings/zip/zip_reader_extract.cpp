/*
 * Extracts one entry into a file or folder under the base folder. ZipReaderExtractToFile positions
 * the reader, gets the description and checks the caller's target; a folder entry ends there with
 * CreateFolderPath. For a file, ExtractFile writes the data to a temporary file beside the target,
 * and it takes the target's name once CopyEntryData has confirmed size and CRC. On failure the
 * temporary file is deleted, while folders already created stay.
 */
#include "file/files.h"
#include "kernel/handle.h"
#include "text/wprintf.h"
#include "zip_internal.h"
#include "zip_names.h"
#include "zip_reader.h"
#include "zip_times.h"

#include <atomic>

namespace {

// Numbers the temporary files of all threads apart.
std::atomic<unsigned> g_tempNumber{0};

bool Exists(const std::u16string& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Creates base, then each folder of path under it from the outermost inwards; existing
// ones are left alone and failures show only when the file cannot be created.
void CreateFolderPath(const std::u16string& base, const std::u16string& path) {
    if (!Exists(base)) CreateDirectoryW(base.c_str(), nullptr);
    if (path.empty()) return;
    size_t cut = path.find_last_of(u"\\/");
    // The recursion makes the parents first: for "a\b\c" it creates "a", then "a\b", then the full
    // path. base has to end in a separator, since path is simply appended.
    if (cut != std::u16string::npos && cut > 0) CreateFolderPath(base, path.substr(0, cut));
    std::u16string folder = base + path;
    if (!Exists(folder)) CreateDirectoryW(folder.c_str(), nullptr);
}

// The file goes into the target's own folder, so the later move is a rename on the same volume.
// CREATE_NEW fails on a name already in use, and the next number is tried, up to 100 times; other
// errors stop at once.
HANDLE CreateTempFile(const std::u16string& folder, std::u16string* path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        WCHAR name[16];
        wsprintfW(name, u"~zip%04u.tmp", g_tempNumber.fetch_add(1) % 10000);
        *path = folder + name;
        // The name takes 12 characters, so a folder path of more than 247 leaves no room for it.
        if (path->size() > ZIP_MAX_PATH) return INVALID_HANDLE_VALUE;
        HANDLE file = CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_ARCHIVE, 0);
        if (file != INVALID_HANDLE_VALUE) return file;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// Inflates or copies the open entry into file, checking its size and CRC-32 as it goes.
ZipResult CopyEntryData(ZipReader* reader, const unz_file_info64& fi, HANDLE file) {
    // The buffer is kept in the reader for later extractions.
    if (reader->buffer.empty()) reader->buffer.resize(ZIP_BUFFER_SIZE);
    uint64_t written = 0;
    uLong crc = crc32(0, nullptr, 0);
    for (;;) {
        int n = unzReadCurrentFile(reader->archive, reader->buffer.data(), ZIP_BUFFER_SIZE);
        if (n < 0) return ZipFlateError;
        if (n == 0) break;
        written += uint64_t(n);
        // Tested before the write, so the file on disk does not grow beyond the declared size.
        if (written > fi.uncompressed_size) return ZipCorrupt;
        crc = crc32(crc, reader->buffer.data(), uInt(n));
        DWORD done = 0;
        if (!WriteFile(file, reader->buffer.data(), DWORD(n), &done, nullptr) || done != DWORD(n))
            return ZipWriteFailed;
    }
    // The data ended early. 20,000 declared bytes should arrive as 16384 and 3616; fewer in total
    // are reported as a flate error, more as a corrupt entry.
    if (written < fi.uncompressed_size) return ZipFlateError;
    if (crc != fi.crc) return ZipCorrupt;
    return ZipSuccess;
}

void SetEntryTimes(HANDLE file, const ZipEntryInfo& info) {
    // A null pointer tells SetFileTime to leave that time alone. The lambda returns the address of
    // its argument, so it has to take it by reference for the pointer to stay valid.
    auto given = [](const FILETIME& ft) { return IsZeroFileTime(ft) ? nullptr : &ft; };
    if (IsZeroFileTime(info.modificationTime) && IsZeroFileTime(info.accessTime)) return;
    SetFileTime(file, given(info.creationTime), given(info.accessTime),
                given(info.modificationTime));
}

ZipResult ExtractFile(ZipReader* reader, int index, const unz_file_info64& fi,
                      const ZipEntryInfo& info, const std::u16string& relative) {
    // RelativeTargetPath has already turned each "/" into "\", so one separator is enough to look
    // for. "docs\a.txt" gives the folder part "docs"; a bare file name gives an empty one.
    size_t cut = relative.find_last_of(u'\\');
    std::u16string folderPart = cut == std::u16string::npos ? u"" : relative.substr(0, cut);
    std::u16string folder = reader->baseDir + (folderPart.empty() ? u"" : folderPart + u"\\");
    std::u16string path = reader->baseDir + relative;
    if (path.size() > ZIP_MAX_PATH) return ZipCannotOpen;
    // Kept until after the extraction, where it decides whether an old file has to be deleted. A
    // folder or a read-only file in the target's place is refused before anything is created.
    DWORD old = GetFileAttributesW(path.c_str());
    if (old != INVALID_FILE_ATTRIBUTES &&
        (old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return ZipCannotOpen;
    // Bit 0 of the flags marks an encrypted entry.
    if (fi.flag & 0x0001) {
        if (reader->password.empty()) return ZipPasswordRequired;
    }
    if (fi.compression_method != 0 && fi.compression_method != Z_DEFLATED) return ZipCorrupt;

    CreateFolderPath(reader->baseDir, folderPart);
    std::u16string tempPath;
    HANDLE file = CreateTempFile(folder, &tempPath);
    if (file == INVALID_HANDLE_VALUE) return ZipCannotOpen;

    int err = unzOpenCurrentFilePassword(
        reader->archive, reader->password.empty() ? nullptr : reader->password.c_str());
    ZipResult r = ZipSuccess;
    if (err != UNZ_OK) {
        r = err == UNZ_BADZIPFILE ? ZipCorrupt : ZipReadFailed;
    } else {
        // Marks the entry as open in minizip while its data is read, and is reset right after the
        // close.
        reader->openIndex = index;
        r = CopyEntryData(reader, fi, file);
        int closed = unzCloseCurrentFile(reader->archive);
        reader->openIndex = -1;
        // Minizip compares the CRC itself when the entry is closed; its verdict counts only if the
        // copy found no error of its own.
        if (r == ZipSuccess && closed == UNZ_CRCERROR) r = ZipCorrupt;
    }
    // Has to follow the last write, which would change the modification time again, and come
    // before the handle is closed.
    if (r == ZipSuccess) SetEntryTimes(file, info);
    // The file was opened without sharing, so it could be neither moved nor deleted while this
    // handle is open.
    CloseHandle(file);
    // Only a complete, checked file replaces the old target.
    if (r == ZipSuccess && old != INVALID_FILE_ATTRIBUTES && !DeleteFileW(path.c_str()))
        r = ZipCannotOpen;
    // MoveFileW does not overwrite an existing file, which is why the old target is deleted first.
    if (r == ZipSuccess && !MoveFileW(tempPath.c_str(), path.c_str())) r = ZipCannotOpen;
    if (r != ZipSuccess) DeleteFileW(tempPath.c_str());
    return r;
}

} // namespace

ZipResult ZipReaderExtractToFile(ZipHandle* handle, int index, LPCWSTR target) {
    ZipReader* reader = nullptr;
    ZipResult r = CheckReaderHandle(handle, &reader);
    if (r != ZipSuccess) return ReaderResult(r);
    if (!target || index < 0 || index >= reader->entryCount) return ReaderResult(ZipBadArguments);
    // Needed even when the description is cached: the file information and the data below are read
    // from minizip's current entry.
    if (!ReaderPositionOn(reader, index)) return ReaderResult(ZipCorrupt);
    ZipEntryInfo info;
    if (reader->cachedIndex == index) {
        info = reader->cached;
    } else {
        r = ReaderDescribeCurrent(reader, index, &info);
        if (r != ZipSuccess) return ReaderResult(r);
    }
    unz_file_info64 fi;
    if (unzGetCurrentFileInfo64(reader->archive, &fi, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ReaderResult(ZipCorrupt);
    if (EntryIsSpecialFile(fi)) return ReaderResult(ZipCorrupt);

    std::u16string given(target);
    std::u16string relative;
    if (!RelativeTargetPath(given, &relative)) return ReaderResult(ZipCannotOpen);
    // The description sets this bit for a stored name that ends in a separator too. Such an entry
    // has no data to write, so creating the path completes it.
    if (info.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if ((reader->baseDir + relative).size() > ZIP_MAX_PATH) return ReaderResult(ZipCannotOpen);
        CreateFolderPath(reader->baseDir, relative);
        return ReaderResult(ZipSuccess);
    }
    // RelativeTargetPath drops a trailing separator, so the target as given is tested; otherwise
    // "docs\" would produce a file called "docs".
    if (given.back() == u'\\' || given.back() == u'/') return ReaderResult(ZipCannotOpen);
    return ReaderResult(ExtractFile(reader, index, fi, info, relative));
}
