/*
 * Builds small PNG, JPEG, BMP and GIF files in memory from 0xAARRGGBB pixels, so that tests know
 * exactly what a decoder should find. PNG, JPEG and GIF go through libpng, libjpeg and giflib,
 * while BMP is written byte by byte. Each builder reorders the channels as its format wants them
 * and returns the finished file as a byte vector, which WriteBytes can put on disk. The pixel
 * vector must hold width × height entries, row by row from the top.
 */
#include "picture_files.h"

#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <map>
#include <png.h>
#include <stdexcept>

TestPicture SolidPicture(unsigned width, unsigned height, uint32_t argb) {
    TestPicture p;
    p.width = width;
    p.height = height;
    // The cast makes the product a size_t, so large sizes do not wrap at 32 bits where size_t is
    // wider.
    p.argb.assign((size_t)width * height, argb);
    return p;
}

namespace {

// Writes in two passes: with a null buffer libpng only reports the size needed, then the second
// call fills a buffer of that size. The caller must have set version, size and format in image. A
// stride of 0 means rows without padding.
Bytes PngWrite(png_image& image, const void* pixels, int stride, const void* colormap) {
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, stride, colormap))
        throw std::runtime_error(image.message);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, stride, colormap))
        throw std::runtime_error(image.message);
    // The second call stores the number of bytes really written, so anything beyond it is cut off.
    out.resize(size);
    return out;
}

} // namespace

Bytes PngBytes(const TestPicture& p, bool with_alpha) {
    png_image image;
    // libpng needs the opaque pointer in png_image to be null before a write, and the zeroing sees
    // to that.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = p.width;
    image.height = p.height;
    image.format = with_alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    std::vector<uint8_t> rows;
    for (uint32_t c : p.argb) {
        // Low byte first gives blue, green, red, matching the BGR formats: 0xFF445566 becomes 66
        // 55 44, then FF if alpha is kept.
        rows.push_back((uint8_t)c);
        rows.push_back((uint8_t)(c >> 8));
        rows.push_back((uint8_t)(c >> 16));
        if (with_alpha) rows.push_back((uint8_t)(c >> 24));
    }
    return PngWrite(image, rows.data(), 0, nullptr);
}

Bytes PalettePngBytes(const TestPicture& p) {
    std::map<uint32_t, uint8_t> index;
    std::vector<uint8_t> palette, pixels;
    for (uint32_t c : p.argb) {
        auto it = index.find(c);
        if (it == index.end()) {
            // The size is read before the insertion, so the first colour gets index 0 and the next
            // 1, matching its place in palette. Indexes are one byte, which limits a picture to
            // 256 different colours.
            it = index.emplace(c, (uint8_t)index.size()).first;
            // Palette entries are red, green, blue, alpha, unlike the BGR order in PngBytes.
            palette.insert(palette.end(),
                           {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 24)});
        }
        pixels.push_back(it->second);
    }
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = p.width;
    image.height = p.height;
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = (png_uint_32)index.size();
    return PngWrite(image, pixels.data(), 0, palette.data());
}

Bytes JpegBytes(const TestPicture& p, int quality) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and may replace it as the output
    // grows; mem and size are final only after jpeg_finish_compress, and the caller frees the
    // memory.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = p.width;
    c.image_height = p.height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(p.width * 3);
    while (c.next_scanline < c.image_height) {
        const uint32_t* src = &p.argb[(size_t)c.next_scanline * p.width];
        for (unsigned x = 0; x < p.width; x++) {
            row[3 * x] = (uint8_t)(src[x] >> 16);
            row[3 * x + 1] = (uint8_t)(src[x] >> 8);
            row[3 * x + 2] = (uint8_t)src[x];
        }
        JSAMPROW r = row.data();
        // This call advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

namespace {

// BMP fields are little-endian; writing by shifts gives that order on any host.
void Put16(Bytes& b, uint32_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

} // namespace

Bytes BmpBytes(const TestPicture& p, int bits, bool top_down) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4, so 16 bytes for 15 bytes of pixels.
    unsigned stride = ((p.width * bits + 31) / 32) * 4;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + stride * p.height);
    Put32(b, 0);
    // Pixels start at byte 54, behind the 14-byte file header and the 40-byte info header.
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, p.width);
    // A negative height marks a BMP whose first stored row is the top one.
    Put32(b, top_down ? (uint32_t) - (int32_t)p.height : p.height);
    Put16(b, 1);
    Put16(b, bits);
    for (int i = 0; i < 6; i++)
        Put32(b, 0);
    for (unsigned i = 0; i < p.height; i++) {
        // Bottom-up files store the last row first: with a height of 3, i = 0 takes row 2.
        unsigned y = top_down ? i : p.height - 1 - i;
        size_t start = b.size();
        for (unsigned x = 0; x < p.width; x++) {
            uint32_t c = p.argb[(size_t)y * p.width + x];
            if (bits == 16) {
                // Keeps the top five bits of each channel, red highest: 0xFF840000 gives red 16,
                // stored as 0x4000.
                Put16(b, ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31));
            } else {
                b.push_back((uint8_t)c);
                b.push_back((uint8_t)(c >> 8));
                b.push_back((uint8_t)(c >> 16));
                if (bits == 32) b.push_back(0);
            }
        }
        // Padding is counted from the row's start, because the 54 header bytes are not a multiple
        // of 4.
        while (b.size() - start < stride)
            b.push_back(0);
    }
    return b;
}

namespace {

// giflib calls this for each piece of output; UserData is the vector passed to EGifOpen. Returning
// less than n would count as a write error.
int GifOut(GifFileType* gif, const GifByteType* data, int n) {
    Bytes* out = (Bytes*)gif->UserData;
    out->insert(out->end(), data, data + n);
    return n;
}

} // namespace

Bytes GifBytes(unsigned width, unsigned height, const std::vector<GifFrameSpec>& frames) {
    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifOut, &err);
    if (!gif) throw std::runtime_error("EGifOpen");
    // Selects GIF89a, the version that has the graphic control extension written for each frame.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, (int)width, (int)height, 8, 0, nullptr);
    for (const GifFrameSpec& f : frames) {
        // Colour 0 is the transparent one; the others in order of appearance.
        std::map<uint32_t, int> index;
        // giflib wants a colour count that is a power of two, so the map has 256 entries and
        // unused ones stay black.
        std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
        int next = 1;
        std::vector<GifPixelType> pixels;
        for (uint32_t c : f.picture.argb) {
            if ((c >> 24) == 0) {
                pixels.push_back(0);
                continue;
            }
            // Only RGB is the key, so pixels that differ just in a non-zero alpha share one entry.
            auto it = index.find(c & 0xFFFFFF);
            if (it == index.end()) {
                if (next > 255) throw std::runtime_error("a GIF frame holds at most 255 colours");
                colours[next] =
                    GifColorType{(GifByteType)(c >> 16), (GifByteType)(c >> 8), (GifByteType)c};
                it = index.emplace(c & 0xFFFFFF, next++).first;
            }
            pixels.push_back((GifPixelType)it->second);
        }
        bool transparent = false;
        for (uint32_t c : f.picture.argb)
            if ((c >> 24) == 0) transparent = true;
        // Bit 0 of the first byte switches transparency on, and the last byte names colour 0 for
        // it. The delay, in hundredths of a second, goes low byte first: 300 becomes 2C 01.
        GifByteType gce[4] = {(GifByteType)(transparent ? 1 : 0), (GifByteType)(f.delay & 0xFF),
                              (GifByteType)(f.delay >> 8), 0};
        // The extension applies to the image that follows, so it must come before the image
        // descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
        ColorMapObject* map = GifMakeMapObject(256, colours.data());
        EGifPutImageDesc(gif, (int)f.left, (int)f.top, (int)f.picture.width, (int)f.picture.height,
                         f.interlaced, map);
        // An interlaced GIF stores its rows in four passes. For a height of 10 they are 0 8, then
        // 4, then 2 6, then 1 3 5 7 9, each row once.
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        int passes = f.interlaced ? 4 : 1;
        for (int pass = 0; pass < passes; pass++)
            for (unsigned y = f.interlaced ? kStart[pass] : 0; y < f.picture.height;
                 y += f.interlaced ? kStep[pass] : 1)
                EGifPutLine(gif, &pixels[(size_t)y * f.picture.width], (int)f.picture.width);
        GifFreeMapObject(map);
    }
    // Closing writes the trailer through GifOut, so out is complete only after this call.
    EGifCloseFile(gif, &err);
    return out;
}

bool WriteBytes(const std::string& host_path, const Bytes& bytes) {
    FILE* f = fopen(host_path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // errors from flushing buffered bytes.
    return fclose(f) == 0 && ok;
}
