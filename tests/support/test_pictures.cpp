/*
 * Builds pictures from RGB565 colours and writes them, whole or damaged, as image files into a
 * phone's folder. Pixels are kept as ARGB in memory and encoded only when written. Both writers
 * turn a phone path into a host path below fs and make the missing parent folders first.
 */
#include "test_pictures.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

// The top bits are repeated in the low ones, so 31 becomes 255 and 0 stays 0. Red 16 gives 128 | 4
// = 132, and 132 >> 3 is 16 again, so cutting back to 565 loses nothing.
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
            // An odd size gives the extra column or row to the right or bottom: at width 5 the
            // left part is columns 0 and 1, the right part 2 to 4.
            bool right = x >= width / 2, bottom = y >= height / 2;
            uint16_t c = bottom ? (right ? br : bl) : (right ? tr : tl);
            p.argb[(size_t)y * width + x] = ArgbOf565(c);
        }
    return p;
}

TestPicture MarkerPicture(unsigned width, unsigned height, uint16_t background, uint16_t marker,
                          unsigned x, unsigned y, unsigned size) {
    TestPicture p = SolidTestPicture(width, height, background);
    // The marker is clipped at the right and bottom edges; one that starts beyond them leaves only
    // the background.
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

std::string PhoneHostPath(const TestPhone& phone, const std::string& phone_path) {
    std::string rel = phone_path;
    for (char& c : rel)
        if (c == '\\') c = '/';
    // Joining a path with an absolute one drops the left side, so a leading slash would lose the
    // phone's folder. "\a\b.png" becomes "a/b.png" below fs.
    while (!rel.empty() && rel[0] == '/')
        rel.erase(0, 1);
    return (std::filesystem::path(phone.folder) / "fs" / rel).string();
}

bool WriteDamagedPicture(const TestPhone& phone, const std::string& phone_path,
                         DamagedPicture kind) {
    std::filesystem::path host = PhoneHostPath(phone, phone_path);
    std::error_code ec;
    std::filesystem::create_directories(host.parent_path(), ec);
    Bytes bytes;
    TestPicture picture = SolidTestPicture(64, 64, 0xF800);
    switch (kind) {
    case DamagedPicture::CutShort:
        bytes = JpegBytes(picture);
        // The front third keeps the start of the file, which then breaks off before its end.
        bytes.resize(bytes.size() / 3);
        break;
    case DamagedPicture::GarbageAfterHeader:
        bytes = PngBytes(picture, false);
        bytes.resize(33); // signature and IHDR
        // The filler follows a fixed formula, starting 11, 48, 85, so every run writes the same
        // bytes.
        for (int i = 0; i < 200; i++)
            bytes.push_back((uint8_t)(i * 37 + 11));
        break;
    case DamagedPicture::ZeroBytes:
        break;
    case DamagedPicture::HugeBmpHeader: {
        bytes = BmpBytes(picture);
        // 54 bytes are the 14-byte file header and the 40-byte info header, so no pixel data
        // remains. Width and height stand at 18 and 22, low byte first, and now claim 20000 by
        // 20000.
        bytes.resize(54);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; i++)
                bytes[at + i] = (uint8_t)(v >> (8 * i));
        };
        put32(18, 20000);
        put32(22, 20000);
        break;
    }
    case DamagedPicture::TextAsGif: {
        const char* text = "this is not a picture\n";
        bytes.assign(text, text + strlen(text));
        break;
    }
    }
    return WriteBytes(host.string(), bytes);
}

bool WritePhonePicture(const TestPhone& phone, const std::string& phone_path,
                       const TestPicture& picture, PictureFormat format) {
    std::filesystem::path host = PhoneHostPath(phone, phone_path);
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
        // An encoder that throws is reported like a failed write, and WriteBytes is not reached.
        return false;
    }
    return WriteBytes(host.string(), bytes);
}
