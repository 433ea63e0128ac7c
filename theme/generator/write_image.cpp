/*
 * Encodes a Cairo image surface as PNG or JPEG. Both writers fill a ".part" file next to the
 * target and rename it only when it is complete, so a failed write leaves an earlier picture at
 * that path as it was. Pixels are read straight from the surface's memory, so drawing on it must
 * be flushed before the call.
 */
#include "write_image.h"

#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace theme {

namespace {

// The rename replaces an existing target, and stays within one folder because the temporary name
// only adds a suffix. The message is taken from ec before the removal reuses it.
bool move_into_place(const std::string& temporary, const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace

bool write_png(cairo_surface_t* surface, const std::string& path, std::string& error) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // ARGB32 keeps its alpha channel; other formats are read as xRGB words and written with three
    // channels.
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const int channels = alpha ? 4 : 3;

    // Cairo keeps a pixel as one native-endian 32-bit word, colour premultiplied by alpha.
    std::vector<unsigned char> pixels(size_t(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        // Rows are found by Cairo's stride, which may be more than width * 4, while the output
        // rows are packed without gaps.
        const uint32_t* in = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        unsigned char* out = &pixels[size_t(y) * width * channels];
        for (int x = 0; x < width; ++x, out += channels) {
            // The top byte of an RGB24 pixel is undefined, so alpha is taken as 255, with which
            // the division below returns each channel unchanged.
            const uint32_t a = alpha ? in[x] >> 24 : 255;
            // PNG stores straight colour, so the premultiplication is undone, with a / 2 added to
            // round: 100 at alpha 128 gives (25500 + 64) / 128 = 199. Alpha 0 gives 0 instead of a
            // division by zero.
            auto straight = [a](uint32_t c) { return a ? (c * 255 + a / 2) / a : 0; };
            out[0] = straight((in[x] >> 16) & 0xFF);
            out[1] = straight((in[x] >> 8) & 0xFF);
            out[2] = straight(in[x] & 0xFF);
            if (alpha) out[3] = a;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::string temporary = path + ".part";
    // The second 0 is the row stride and tells libpng that the rows are packed.
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, pixels.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return move_into_place(temporary, path, error);
}

bool write_jpeg(cairo_surface_t* surface, const std::string& path, int quality,
                std::string& error) {
    std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = path + ": cannot be created";
        return false;
    }
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg needs its error handler in place before jpeg_create_compress, which may already
    // report through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality and coding
    // options come after, or the defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        // Cairo keeps a pixel as one native-endian 32-bit xRGB word.
        const uint32_t* in = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = (in[x] >> 16) & 0xFF;
            row[x * 3 + 1] = (in[x] >> 8) & 0xFF;
            row[x * 3 + 2] = in[x] & 0xFF;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Writes out the last buffered data, so it comes before the flush and close. libjpeg does not
    // close the file itself.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    // fclose stands first in the condition so that the file is closed even when the flush has
    // failed.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        error = path + ": write failed";
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return move_into_place(temporary, path, error);
}

} // namespace theme
