// The writer's header bytes: local header (30 + name + 17), central header (46 + name + 9)
// and the end record (22), little-endian as the archive format has them.
#pragma once

#include "zip_internal.h"

#include <cstdint>
#include <vector>

constexpr uint32_t ZIP_LOCAL_EXTRA = 17;
constexpr uint32_t ZIP_CENTRAL_EXTRA = 9;

std::vector<uint8_t> LocalHeaderBytes(const ZipEntryRecord& r);
std::vector<uint8_t> CentralHeaderBytes(const ZipEntryRecord& r);
std::vector<uint8_t> EndRecordBytes(uint16_t entries, uint32_t centralSize, uint32_t centralOffset);
// The two "UT" blocks: all three times locally, the modification time centrally.
void FillExtendedTimestamps(ZipEntryRecord* r, int32_t modification, int32_t access,
                            int32_t creation);
