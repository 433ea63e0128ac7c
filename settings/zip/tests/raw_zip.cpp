/*
 * Builds zip archives byte by byte from a description and reads finished ones back into their
 * fields. BuildZip writes local headers and payloads to one string and collects the central
 * directory in another, then joins them and adds the end record. Most computed fields can be
 * overridden, so an archive can contradict itself on purpose. ParseZip goes the other way, from
 * the end record through the directory to each local header.
 */
#include "raw_zip.h"

#include <zlib.h>

namespace {

// Writes the low 16 bits, low byte first, and drops the rest: 0x12345 gives 45 23.
void Put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

// Low half first, so 0x04034b50 comes out as the bytes 50 4B 03 04, which begin with "PK".
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

uint32_t Crc(const std::string& data) {
    return uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()),
                          uInt(data.size())));
}

} // namespace

// The caller must make sure that both bytes exist. They go through uint8_t because a plain char
// may be negative and would spill into the upper bits.
uint16_t Le16(const std::string& s, size_t at) {
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

uint32_t Le32(const std::string& s, size_t at) {
    return uint32_t(Le16(s, at)) | uint32_t(Le16(s, at + 2)) << 16;
}

std::string Deflate(const std::string& data) {
    z_stream z{};
    // Negative window bits give a raw deflate stream without the zlib header and trailer, as zip
    // entries store it.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that the single deflate call with Z_FINISH can complete.
    std::string out(deflateBound(&z, uLong(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A negative dataSize writes the true length, for example 5 for the flags byte and one time. Any
// other value is written as given, even when it does not match the body.
std::string UtBlock(uint8_t flags, std::vector<uint32_t> times, int dataSize) {
    std::string body(1, char(flags));
    for (uint32_t t : times)
        Put32(body, t);
    std::string out = "UT";
    Put16(out, dataSize < 0 ? uint32_t(body.size()) : uint32_t(dataSize));
    return out + body;
}

std::string BuildZip(const RawArchive& archive) {
    std::string out, central;
    uint32_t lastOffset = 0;
    for (const RawEntry& e : archive.entries) {
        // A given payload replaces only the stored bytes: the checksum and the uncompressed size
        // still come from the data unless they are overridden too.
        std::string payload = e.payload ? *e.payload : e.deflate ? Deflate(e.data) : e.data;
        uint16_t method = e.method ? *e.method : e.deflate ? 8 : 0;
        uint32_t crc = e.crc ? *e.crc : Crc(e.data);
        uint32_t csize = e.compressedSize ? *e.compressedSize : uint32_t(payload.size());
        uint32_t usize = e.uncompressedSize ? *e.uncompressedSize : uint32_t(e.data.size());
        // Without a local header the directory record below still gets lastOffset, so it points at
        // the latest header written, or at 0 if there is none.
        if (e.writeLocal) {
            lastOffset = uint32_t(out.size());
            Put32(out, 0x04034b50);
            Put16(out, 20);
            Put16(out, e.flags);
            // Can differ from the method in the central directory, which is written without this
            // override.
            Put16(out, e.localMethod ? *e.localMethod : method);
            Put16(out, e.dosTime);
            Put16(out, e.dosDate);
            Put32(out, crc);
            Put32(out, csize);
            Put32(out, usize);
            Put16(out, uint32_t(e.name.size()));
            Put16(out, uint32_t(e.localExtra.size()));
            out += e.name + e.localExtra + payload;
        }
        Put32(central, 0x02014b50);
        Put16(central, e.versionMadeBy);
        Put16(central, 20);
        Put16(central, e.flags);
        Put16(central, method);
        Put16(central, e.dosTime);
        Put16(central, e.dosDate);
        Put32(central, crc);
        Put32(central, csize);
        Put32(central, usize);
        Put16(central, uint32_t(e.name.size()));
        Put16(central, uint32_t(e.centralExtra.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, e.externalAttributes);
        Put32(central, lastOffset);
        central += e.name + e.centralExtra;
    }
    // Offset and size are taken before the cut, so the end record still describes the whole
    // directory.
    uint32_t centralOffset = uint32_t(out.size());
    uint32_t centralSize = uint32_t(central.size());
    if (archive.cutCentral) central.erase(central.size() / 2, archive.cutCentral);
    out += central;
    uint16_t count = archive.endCount ? *archive.endCount : uint16_t(archive.entries.size());
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, count);
    Put16(out, count);
    Put32(out, centralSize);
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

// Sets ok only once every entry and its local header have been read. An early return keeps the
// entries parsed up to then.
ParsedZip ParseZip(const std::string& s) {
    ParsedZip z;
    if (s.size() < 22) return z;
    // The end record is 22 bytes without a comment and is looked for only at the very end, so an
    // archive with a comment is not recognised.
    size_t end = s.size() - 22;
    if (Le32(s, end) != 0x06054b50) return z;
    z.endEntries = Le16(s, end + 8);
    z.endEntriesTotal = Le16(s, end + 10);
    z.centralSize = Le32(s, end + 12);
    z.centralOffset = Le32(s, end + 16);
    size_t at = z.centralOffset;
    for (int i = 0; i < z.endEntriesTotal; ++i) {
        if (at + 46 > s.size() || Le32(s, at) != 0x02014b50) return z;
        ParsedEntry e{};
        e.versionMadeBy = Le16(s, at + 4);
        e.versionNeeded = Le16(s, at + 6);
        e.flags = Le16(s, at + 8);
        e.method = Le16(s, at + 10);
        e.dosTime = Le16(s, at + 12);
        e.dosDate = Le16(s, at + 14);
        e.crc = Le32(s, at + 16);
        e.compressedSize = Le32(s, at + 20);
        e.uncompressedSize = Le32(s, at + 24);
        uint16_t n = Le16(s, at + 28), x = Le16(s, at + 30), c = Le16(s, at + 32);
        e.internalAttributes = Le16(s, at + 36);
        e.externalAttributes = Le32(s, at + 38);
        e.localHeaderOffset = Le32(s, at + 42);
        e.name = s.substr(at + 46, n);
        e.centralExtra = s.substr(at + 46 + n, x);
        // The three variable parts follow the fixed 46 bytes; the entry comment is skipped but not
        // kept.
        at += 46 + n + x + c;
        size_t l = e.localHeaderOffset;
        if (l + 30 > s.size() || Le32(s, l) != 0x04034b50) return z;
        e.localFlags = Le16(s, l + 6);
        e.localMethod = Le16(s, l + 8);
        e.localDosTime = Le16(s, l + 10);
        e.localDosDate = Le16(s, l + 12);
        e.localCrc = Le32(s, l + 14);
        e.localCompressed = Le32(s, l + 18);
        e.localUncompressed = Le32(s, l + 22);
        // Uses the local header's own name and extra lengths, since its extra field may differ
        // from the directory's.
        e.localExtra = s.substr(l + 30 + Le16(s, l + 26), Le16(s, l + 28));
        z.entries.push_back(e);
    }
    z.ok = true;
    return z;
}
