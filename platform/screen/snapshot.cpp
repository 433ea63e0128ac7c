/*
 * Copies the shared screen memory into a ScreenPicture and writes such a picture as a PNG. The
 * user snapshot follows the steps of the current ScreenView, while the native one takes the memory
 * as it lies. Both give packed RGB565 rows, which ScreenWritePng widens to three bytes per pixel,
 * one row at a time.
 */
#include "screen/snapshot.h"

#include "screen/screen.h"

#include <cstdio>
#include <png.h>

bool ScreenUserSnapshot(ScreenPicture* picture) {
    ScreenView v;
    if (!picture || !ScreenCurrentView(&v)) return false;
    picture->width = v.width;
    picture->height = v.height;
    picture->pixels.resize((size_t)v.width * v.height);
    uint16_t* out = picture->pixels.data();
    for (int y = 0; y < v.height; y++) {
        // At orientation 1 on a 240 by 320 screen, origin is 319 * 240 = 76560 pixels in, x_step
        // is -240 and y_step 1, so the first output row climbs the native left column from the
        // bottom.
        const uint16_t* p = v.origin + y * v.y_step;
        for (int x = 0; x < v.width; x++, p += v.x_step)
            *out++ = *p;
    }
    return true;
}

bool ScreenNativeSnapshot(ScreenPicture* picture) {
    ScreenPage* page = ScreenMap();
    if (!picture || !page) return false;
    picture->width = (int)page->native_width;
    picture->height = (int)page->native_height;
    const uint16_t* p = ScreenPagePixels(page);
    picture->pixels.assign(p, p + (size_t)picture->width * picture->height);
    return true;
}

bool ScreenWritePng(const ScreenPicture& picture, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (picture.width <= 0 || picture.height <= 0) return fail("the picture is empty");
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return fail("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row((size_t)picture.width * 3);
    bool ok = png && info;
    // libpng reports an error by jumping back here, so the cleanup below still runs; row is built
    // earlier so that the jump does not skip its destructor.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, (png_uint_32)picture.width, (png_uint_32)picture.height, 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < picture.height; y++) {
            const uint16_t* p = picture.pixels.data() + (size_t)y * picture.width;
            for (int x = 0; x < picture.width; x++) {
                // The top bits are repeated at the bottom so that full stays full: red 31 becomes
                // 248 | 7 = 255, not 248.
                uint32_t r = p[x] >> 11, g = (p[x] >> 5) & 63, b = p[x] & 31;
                row[3 * x] = (uint8_t)(r << 3 | r >> 2);
                row[3 * x + 1] = (uint8_t)(g << 2 | g >> 4);
                row[3 * x + 2] = (uint8_t)(b << 3 | b >> 2);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Buffered data may be written out only now, so a failed close counts as a failed write.
    bool closed = fclose(f) == 0;
    if (!ok || !closed) return fail("cannot write the PNG " + path);
    return true;
}
