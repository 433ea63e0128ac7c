// PNG through libpng's simplified reader, which handles every colour type, bit depth,
// palette and tRNS chunk and reports alpha for both an alpha channel and tRNS.
#include "imaging/codecs.h"

#include <png.h>

#include <cstring>

bool PngProbe(const uint8_t* data, size_t size, PictureInfo* info) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    info->kind = PictureKind::Png;
    info->width = image.width;
    info->height = image.height;
    info->alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png_image_free(&image);
    return PictureSizeAllowed(info->width, info->height);
}

bool PngDecode(const uint8_t* data, size_t size, Raster* out) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    Raster r;
    if (!RasterAllocateUnfilled(r, image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    // BGRA bytes are the little-endian form of 0xAARRGGBB.
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, r.argb.data(), (png_int_32)(image.width * 4),
                               nullptr)) {
        png_image_free(&image);
        return false;
    }
    *out = std::move(r);
    return true;
}
