// Small pictures made on the spot for tests and benchmarks: exact pixels, alpha values,
// palettes and frame delays, in each format the imaging library reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// Pixels are 0xAARRGGBB, rows from the top.
struct TestPicture {
    unsigned width = 0, height = 0;
    std::vector<uint32_t> argb;
};
TestPicture SolidPicture(unsigned width, unsigned height, uint32_t argb);

// RGBA when with_alpha, else RGB (alpha ignored).
Bytes PngBytes(const TestPicture& p, bool with_alpha);
// A palette PNG whose transparency comes from a tRNS chunk (alpha of each colour used).
Bytes PalettePngBytes(const TestPicture& p);
Bytes JpegBytes(const TestPicture& p, int quality = 95);
Bytes BmpBytes(const TestPicture& p, int bits = 24, bool top_down = false);

struct GifFrameSpec {
    TestPicture picture; // pixels with alpha 0 become the transparent colour
    unsigned delay = 10; // hundredths of a second
    unsigned left = 0, top = 0;
    bool interlaced = false;
};
// Frames on a width × height screen, each with its own palette (at most 255 colours).
Bytes GifBytes(unsigned width, unsigned height, const std::vector<GifFrameSpec>& frames);

bool WriteBytes(const std::string& host_path, const Bytes& bytes);
