/*
 * Turns entry records into the byte sequences of a zip archive and fills their timestamp blocks.
 * The builders append fields in the fixed order of the format, so moving one line shifts the
 * fields after it. FillExtendedTimestamps has to run before the two header builders, which copy
 * its blocks as they stand.
 */
#include "zip_headers.h"

#include <cstring>

namespace {

// Keeps the low 16 bits and drops the rest: 0x12345 is stored as 45 23.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Overwrites four bytes in place where Put32 appends, so the caller provides the room.
void Put32At(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

} // namespace

std::vector<uint8_t> LocalHeaderBytes(const ZipEntryRecord& r) {
    std::vector<uint8_t> out;
    Put32(out, 0x04034b50);
    Put16(out, r.versionNeeded);
    Put16(out, r.flags);
    Put16(out, r.method);
    Put16(out, r.dosTime);
    Put16(out, r.dosDate);
    Put32(out, r.crc);
    Put32(out, r.compressedSize);
    Put32(out, r.uncompressedSize);
    Put16(out, uint32_t(r.name.size()));
    Put16(out, ZIP_LOCAL_EXTRA);
    PutBytes(out, r.name.data(), r.name.size());
    PutBytes(out, r.localExtra, ZIP_LOCAL_EXTRA);
    return out;
}

std::vector<uint8_t> CentralHeaderBytes(const ZipEntryRecord& r) {
    std::vector<uint8_t> out;
    Put32(out, 0x02014b50);
    Put16(out, r.versionMadeBy);
    Put16(out, r.versionNeeded);
    Put16(out, r.flags);
    Put16(out, r.method);
    Put16(out, r.dosTime);
    Put16(out, r.dosDate);
    Put32(out, r.crc);
    Put32(out, r.compressedSize);
    Put32(out, r.uncompressedSize);
    Put16(out, uint32_t(r.name.size()));
    Put16(out, ZIP_CENTRAL_EXTRA);
    Put16(out, 0); // comment
    Put16(out, 0); // disk
    Put16(out, r.internalAttributes);
    Put32(out, r.externalAttributes);
    Put32(out, r.localHeaderOffset);
    PutBytes(out, r.name.data(), r.name.size());
    PutBytes(out, r.centralExtra, ZIP_CENTRAL_EXTRA);
    return out;
}

std::vector<uint8_t> EndRecordBytes(uint16_t entries, uint32_t centralSize,
                                    uint32_t centralOffset) {
    std::vector<uint8_t> out;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The count goes in twice, for this disk and for the whole archive, which agree when there is
    // one disk.
    Put16(out, entries);
    Put16(out, entries);
    Put32(out, centralSize);
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

void FillExtendedTimestamps(ZipEntryRecord* r, int32_t modification, int32_t access,
                            int32_t creation) {
    // The length 13 covers the flag byte and three four-byte times; with the tag and the length
    // itself that makes 4 + 13 = 17 bytes, ZIP_LOCAL_EXTRA.
    const uint8_t local[] = {'U', 'T', 13, 0, 7};
    std::memcpy(r->localExtra, local, sizeof local);
    Put32At(r->localExtra + 5, uint32_t(modification));
    Put32At(r->localExtra + 9, uint32_t(access));
    Put32At(r->localExtra + 13, uint32_t(creation));
    // The length is 5 here, one flag byte and one time. The flags stay 7 because they tell which
    // times the local block holds.
    const uint8_t central[] = {'U', 'T', 5, 0, 7};
    std::memcpy(r->centralExtra, central, sizeof central);
    Put32At(r->centralExtra + 5, uint32_t(modification));
}
