// Builds archives byte by byte, with every header field settable, and reads the headers
// of an archive back. For fixtures the writer would never make.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RawEntry {
    std::string name;
    std::string data; // what the entry holds, uncompressed
    bool deflate = false;
    std::optional<std::string> payload; // the bytes after the local header, when not made
    uint16_t versionMadeBy = 20;        // host 0
    uint16_t flags = 0;
    std::optional<uint16_t> method, localMethod;
    uint16_t dosTime = 0, dosDate = 0x0021;
    std::optional<uint32_t> crc, compressedSize, uncompressedSize;
    uint32_t externalAttributes = 0;
    std::string localExtra, centralExtra;
    bool writeLocal = true; // false: the central record reuses the previous local header
};

struct RawArchive {
    std::vector<RawEntry> entries;
    std::optional<uint16_t> endCount; // entries the end record counts
    size_t cutCentral = 0;            // bytes taken out of the central directory's middle
};

std::string BuildZip(const RawArchive& archive);
std::string Deflate(const std::string& data);
// A "UT" block: flags, then up to three times.
std::string UtBlock(uint8_t flags, std::vector<uint32_t> times, int dataSize = -1);

struct ParsedEntry {
    uint16_t versionMadeBy, versionNeeded, flags, method, dosTime, dosDate;
    uint16_t localFlags, localMethod, localDosTime, localDosDate;
    uint32_t crc, compressedSize, uncompressedSize, localCrc, localCompressed, localUncompressed;
    uint16_t internalAttributes;
    uint32_t externalAttributes, localHeaderOffset;
    std::string name, localExtra, centralExtra;
};

struct ParsedZip {
    bool ok = false;
    std::vector<ParsedEntry> entries;
    uint16_t endEntries = 0, endEntriesTotal = 0;
    uint32_t centralSize = 0, centralOffset = 0;
};

ParsedZip ParseZip(const std::string& bytes);
uint32_t Le32(const std::string& s, size_t at);
uint16_t Le16(const std::string& s, size_t at);
