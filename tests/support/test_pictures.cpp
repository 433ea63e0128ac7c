#include "test_pictures.h"

#include <filesystem>
#include <stdexcept>

uint32_t ArgbOf565(uint16_t p) {
    uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

TestPicture SolidTestPicture(unsigned width, unsigned height, uint16_t pixel) {
    return SolidPicture(width, height, ArgbOf565(pixel));
}

TestPicture QuadrantPicture(unsigned width, unsigned height, uint16_t tl, uint16_t tr, uint16_t bl,
                            uint16_t br) {
    TestPicture p = SolidPicture(width, height, 0);
    for (unsigned y = 0; y < height; y++)
        for (unsigned x = 0; x < width; x++) {
            bool right = x >= width / 2, bottom = y >= height / 2;
            uint16_t c = bottom ? (right ? br : bl) : (right ? tr : tl);
            p.argb[(size_t)y * width + x] = ArgbOf565(c);
        }
    return p;
}

TestPicture MarkerPicture(unsigned width, unsigned height, uint16_t background, uint16_t marker,
                          unsigned x, unsigned y, unsigned size) {
    TestPicture p = SolidTestPicture(width, height, background);
    for (unsigned j = y; j < y + size && j < height; j++)
        for (unsigned i = x; i < x + size && i < width; i++)
            p.argb[(size_t)j * width + i] = ArgbOf565(marker);
    return p;
}

TestPicture CoordinatePicture(unsigned width, unsigned height) {
    TestPicture p = SolidPicture(width, height, 0);
    for (unsigned y = 0; y < height; y++)
        for (unsigned x = 0; x < width; x++)
            p.argb[(size_t)y * width + x] = ArgbOf565(CoordinatePixel(x, y));
    return p;
}

bool WritePhonePicture(const TestPhone& phone, const std::string& phone_path,
                       const TestPicture& picture, PictureFormat format) {
    std::string rel = phone_path;
    for (char& c : rel)
        if (c == '\\') c = '/';
    while (!rel.empty() && rel[0] == '/')
        rel.erase(0, 1);
    std::filesystem::path host = std::filesystem::path(phone.folder) / "fs" / rel;
    std::error_code ec;
    std::filesystem::create_directories(host.parent_path(), ec);
    Bytes bytes;
    try {
        switch (format) {
        case PictureFormat::Png:
            bytes = PngBytes(picture, false);
            break;
        case PictureFormat::Jpeg:
            bytes = JpegBytes(picture);
            break;
        case PictureFormat::Gif:
            bytes = GifBytes(picture.width, picture.height, {GifFrameSpec{picture}});
            break;
        case PictureFormat::Bmp:
            bytes = BmpBytes(picture);
            break;
        }
    } catch (const std::exception&) {
        return false;
    }
    return WriteBytes(host.string(), bytes);
}
