/*
 * Converts between FILETIME, 32-bit Unix seconds and DOS fields, and picks the times out of an
 * archive's extra field. The functions keep no state and return no error codes: a failed
 * conversion shows as a zero time, which IsZeroFileTime detects, or as a value clamped to the
 * nearest limit.
 */
#include "zip_times.h"

#include "time/calendar.h"
#include "time/dos_time.h"
#include "time/time.h"

namespace {

constexpr uint64_t TICKS_PER_SECOND = 10000000;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

FILETIME Ticks(int64_t ticks) {
    return FileTimeFromTicks(uint64_t(ticks));
}

} // namespace

FILETIME UnixTimeToFileTime(int32_t seconds) {
    return Ticks(int64_t(seconds) * int64_t(TICKS_PER_SECOND) + int64_t(FILETIME_UNIX_EPOCH));
}

int32_t FileTimeToUnixTime(const FILETIME& ft) {
    // Signed arithmetic keeps times before 1970 negative; the division drops the fraction toward
    // zero.
    int64_t seconds =
        (int64_t(FileTimeTicks(ft)) - int64_t(FILETIME_UNIX_EPOCH)) / int64_t(TICKS_PER_SECOND);
    if (seconds < INT32_MIN) return INT32_MIN;
    if (seconds > INT32_MAX) return INT32_MAX;
    return int32_t(seconds);
}

FILETIME DosToUtcFileTime(uint16_t date, uint16_t time) {
    FILETIME local{}, utc{};
    if (!DosDateTimeToFileTime(date, time, &local) || !LocalFileTimeToFileTime(&local, &utc))
        return FILETIME{};
    return utc;
}

void UtcFileTimeToDos(const FILETIME& utc, uint16_t* date, uint16_t* time) {
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
    SYSTEMTIME st{};
    // DOS years count from 1980, so earlier times take the lowest value. At the upper limit the
    // seconds field holds 29 for 58, since DOS time counts in steps of two seconds.
    if (!FileTimeToSystemTime(&local, &st) || st.wYear < 1980) {
        *date = 0x0021; // 1980-01-01
        *time = 0;
    } else if (st.wYear > 2107 || !FileTimeToDosDateTime(&local, date, time)) {
        *date = uint16_t((2107 - 1980) << 9 | 12 << 5 | 31);
        *time = uint16_t(23 << 11 | 59 << 5 | 29);
    }
}

void ApplyExtendedTimestamp(const uint8_t* extra, size_t length, ZipTimes* times) {
    size_t pos = 0;
    // Room for the 4-byte block header and the flags byte.
    while (length - pos >= 5) {
        uint16_t id = uint16_t(extra[pos] | extra[pos + 1] << 8);
        size_t size = size_t(extra[pos + 2] | extra[pos + 3] << 8);
        if (id == 0x5455) {
            // A time is taken only when its 4 bytes lie inside the block and the field.
            size_t end = pos + 4 + size < length ? pos + 4 + size : length;
            uint8_t flags = extra[pos + 4];
            size_t at = pos + 5;
            FILETIME* slots[] = {&times->modification, &times->access, &times->creation};
            // Bits 0, 1 and 2 match the slots in order; a clear bit uses no bytes and leaves its
            // time alone. With flags 7 and size 5, modification takes the 4 bytes after the flags,
            // then access would pass end and the loop stops.
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1 << bit))) continue;
                if (at + 4 > end) break;
                *slots[bit] = UnixTimeToFileTime(int32_t(Le32(extra + at)));
                at += 4;
            }
            return;
        }
        pos += 4 + size;
        // Without this, a size reaching past the field would make length - pos wrap to a huge
        // value.
        if (pos > length) return;
    }
}

bool IsZeroFileTime(const FILETIME& ft) {
    return ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0;
}
