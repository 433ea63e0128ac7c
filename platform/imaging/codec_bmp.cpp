// Windows bitmaps: the core and info headers (and the larger versions of the latter),
// 1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit-field masks, bottom-up or
// top-down. Compressed (RLE) bitmaps are refused.
#include "imaging/codecs.h"

#include <cstring>

namespace {

inline uint32_t U16(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
}
inline uint32_t U32(const uint8_t* p) {
    return U16(p) | (U16(p + 2) << 16);
}

struct BmpLayout {
    uint32_t pixel_offset = 0;
    uint32_t header_size = 0;
    int64_t width = 0, height = 0; // height as stored: negative means top down
    uint32_t bits = 0;
    uint32_t compression = 0;
    uint32_t colours = 0; // palette entries
    uint32_t palette_offset = 0;
    uint32_t palette_entry = 4;
    uint32_t masks[3] = {0, 0, 0};
};

constexpr uint32_t kRgb = 0, kBitFields = 3;

bool ReadLayout(const uint8_t* data, size_t size, BmpLayout* l) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    l->pixel_offset = U32(data + 10);
    l->header_size = U32(data + 14);
    if (l->header_size == 12) {
        l->width = U16(data + 18);
        l->height = (int16_t)U16(data + 20);
        if (U16(data + 22) != 1) return false;
        l->bits = U16(data + 24);
        l->palette_entry = 3;
    } else if (l->header_size >= 40 && l->header_size <= 256) {
        if (size < 14 + (size_t)l->header_size) return false;
        l->width = (int32_t)U32(data + 18);
        l->height = (int32_t)U32(data + 22);
        if (U16(data + 26) != 1) return false;
        l->bits = U16(data + 28);
        l->compression = U32(data + 30);
        l->colours = U32(data + 46);
        if (l->compression == kBitFields) {
            // The masks follow a 40-byte header, or lie inside a larger one.
            size_t at = 14 + 40;
            if (size < at + 12) return false;
            for (int i = 0; i < 3; i++)
                l->masks[i] = U32(data + at + 4 * i);
        }
    } else {
        return false;
    }
    l->palette_offset =
        14 + l->header_size + (l->compression == kBitFields && l->header_size == 40 ? 12 : 0);
    if (l->bits <= 8) {
        if (l->colours == 0 || l->colours > (1u << l->bits)) l->colours = 1u << l->bits;
    } else {
        l->colours = 0;
    }
    bool bits_ok = l->bits == 1 || l->bits == 4 || l->bits == 8 || l->bits == 16 || l->bits == 24 ||
                   l->bits == 32;
    if (!bits_ok) return false;
    if (l->compression == kBitFields && l->bits != 16 && l->bits != 32) return false;
    if (l->compression != kRgb && l->compression != kBitFields) return false;
    int64_t h = l->height < 0 ? -l->height : l->height;
    return l->width > 0 && PictureSizeAllowed((uint64_t)l->width, (uint64_t)h);
}

// A channel by its mask, widened to 8 bits.
uint32_t Channel(uint32_t value, uint32_t mask) {
    if (!mask) return 0;
    int shift = __builtin_ctz(mask);
    uint32_t v = (value & mask) >> shift;
    uint32_t max = mask >> shift;
    return max ? (v * 255 + max / 2) / max : 0;
}

} // namespace

bool BmpProbe(const uint8_t* data, size_t size, PictureInfo* info) {
    BmpLayout l;
    if (!ReadLayout(data, size, &l)) return false;
    info->kind = PictureKind::Bmp;
    info->width = (UINT)l.width;
    info->height = (UINT)(l.height < 0 ? -l.height : l.height);
    info->alpha = false;
    return true;
}

bool BmpDecode(const uint8_t* data, size_t size, Raster* out) {
    BmpLayout l;
    if (!ReadLayout(data, size, &l)) return false;
    UINT width = (UINT)l.width;
    UINT height = (UINT)(l.height < 0 ? -l.height : l.height);
    uint64_t stride = (((uint64_t)width * l.bits + 31) / 32) * 4;
    if (l.pixel_offset > size || stride * height > size - l.pixel_offset) return false;

    uint32_t palette[256];
    for (uint32_t& p : palette)
        p = 0xFF000000u; // indices past the palette read as black
    if (l.colours) {
        if ((uint64_t)l.palette_offset + (uint64_t)l.colours * l.palette_entry > size) return false;
        for (uint32_t i = 0; i < l.colours; i++) {
            const uint8_t* p = data + l.palette_offset + i * l.palette_entry;
            palette[i] = 0xFF000000u | ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
        }
    }
    uint32_t masks[3];
    if (l.compression == kBitFields) {
        memcpy(masks, l.masks, sizeof masks);
    } else if (l.bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }

    Raster r;
    if (!RasterAllocate(r, width, height)) return false;
    for (UINT y = 0; y < height; y++) {
        UINT stored = l.height < 0 ? y : height - 1 - y;
        const uint8_t* row = data + l.pixel_offset + stride * stored;
        uint32_t* o = &r.argb[(size_t)y * width];
        for (UINT x = 0; x < width; x++) {
            uint32_t c;
            switch (l.bits) {
            case 1:
                c = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                c = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
                break;
            case 8:
                c = palette[row[x]];
                break;
            case 24:
                c = 0xFF000000u | ((uint32_t)row[3 * x + 2] << 16) |
                    ((uint32_t)row[3 * x + 1] << 8) | row[3 * x];
                break;
            default: {
                uint32_t v = l.bits == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
                c = 0xFF000000u | (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) |
                    Channel(v, masks[2]);
                break;
            }
            }
            o[x] = c;
        }
    }
    *out = std::move(r);
    return true;
}
