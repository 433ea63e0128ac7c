/*
 * Decodes PNG and JPEG files into one layout, four bytes a pixel in RGBA order. read_picture picks
 * the decoder by file name. libpng's simplified calls return a status, while libjpeg reports a
 * fatal error through a handler that must not return, so read_jpeg gets control back by a jump.
 * The image counts only when the result is true; a failed read may already have set its size.
 */
#include "image_read.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

namespace theme {

bool read_png(const std::string& path, DecodedImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = path + ": " + png.message;
        return false;
    }
    image.width = int(png.width);
    image.height = int(png.height);
    // Taken before the next line overwrites the file's own format with the requested one.
    image.has_alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

namespace {

struct JpegError {
    // Must stay the first member: on_jpeg_error casts the manager's address back to JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void on_jpeg_error(j_common_ptr info) {
    JpegError* e = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, e->message);
    std::longjmp(e->jump, 1);
}

} // namespace

bool read_jpeg(const std::string& path, DecodedImage& image, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    jpeg_decompress_struct info{};
    JpegError e{};
    std::vector<uint8_t> row; // declared before setjmp: a jump must not skip a destructor
    info.err = jpeg_std_error(&e.manager);
    e.manager.error_exit = on_jpeg_error;
    if (setjmp(e.jump)) {
        error = path + ": " + e.message;
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = int(info.output_width);
    image.height = int(info.output_height);
    image.has_alpha = false;
    // The 255 fill supplies the alpha bytes, as the loop below writes just three of every four.
    image.rgba.assign(size_t(image.width) * image.height * 4, 255);
    row.assign(size_t(image.width) * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        // Computed before the read, which advances output_scanline.
        uint8_t* out = &image.rgba[size_t(info.output_scanline) * image.width * 4];
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < image.width; ++x) {
            out[x * 4 + 0] = row[x * 3 + 0];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

bool read_picture(const std::string& path, DecodedImage& image, std::string& error) {
    // Case matters: "a.JPG" goes to the PNG decoder.
    bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    return jpeg ? read_jpeg(path, image, error) : read_png(path, image, error);
}

} // namespace theme
