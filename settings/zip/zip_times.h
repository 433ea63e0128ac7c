// The archive's times: MS-DOS date and time (local time) and the "UT" extended timestamp
// (signed 32-bit seconds since 1970, UTC).
#pragma once

#include "base/types.h"

#include <cstddef>
#include <cstdint>

FILETIME UnixTimeToFileTime(int32_t seconds);
// Clamped to the range "UT" can hold.
int32_t FileTimeToUnixTime(const FILETIME& ft);

// The DOS date and time of an archive, read as local time, in UTC; a zero FILETIME when
// the fields are no valid date and time.
FILETIME DosToUtcFileTime(uint16_t date, uint16_t time);
// A UTC time as local DOS fields, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
void UtcFileTimeToDos(const FILETIME& utc, uint16_t* date, uint16_t* time);

struct ZipTimes {
    FILETIME access, creation, modification;
};
// Walks a local extra field for the first "UT" block and takes the times it holds.
void ApplyExtendedTimestamp(const uint8_t* extra, size_t length, ZipTimes* times);

bool IsZeroFileTime(const FILETIME& ft);
