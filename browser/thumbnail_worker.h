// The thumbnail grid's geometry, the worker's pass and the per-picture thumbnail cache.
#pragma once

#include "base/types.h"

#include <cstdint>

struct Image;

// A cache file's header; the RGB565 pixels follow.
struct ThumbnailCacheHeader {
    int32_t width, height, bytes;
    uint32_t stamp_low, stamp_high;
};
static_assert(sizeof(ThumbnailCacheHeader) == 20);

// The largest cache file read back, and the largest side.
constexpr uint32_t THUMBNAIL_CACHE_MAX_BYTES = 64u << 20;
constexpr int32_t THUMBNAIL_CACHE_MAX_SIDE = 16384;

// The top-left corner of picture index's cell inside the grid image.
void ThumbnailCellOrigin(LONG index, LONG* x, LONG* y);
void ShiftThumbnailCell(LONG index);
// The cache name of path into name (MAX_PATH); false, name empty, when it does not fit.
bool MakeThumbnailCacheName(LPCWSTR path, LPWSTR name);
BOOL WriteThumbnailFile(const Image& image, LPCWSTR path);
BOOL ReadThumbnailFile(Image& image, LPCWSTR path, FILETIME* stamp);
