// Screenshots of the phone for the lock screen's end-to-end tests, and finding the knob
// picture in them.
#pragma once

#include "image_read.h"
#include "lockscreen_phone.h"

#include <cstdint>
#include <string>
#include <vector>

// A screenshot in RGB565, as the screen memory holds it.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    uint16_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

inline uint16_t To565(const uint8_t* rgb) {
    return (uint16_t)(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}

inline bool TakeShot(TestPhone& p, Shot& shot) {
    const std::string file = p.folder + "/shot.png";
    if (TestPhoneCtl(p, {"screenshot", file}) != 0) return false;
    theme::DecodedImage png;
    std::string error;
    if (!theme::read_png(file, png, error)) return false;
    shot.width = png.width;
    shot.height = png.height;
    shot.pixels.resize((size_t)png.width * png.height);
    for (int y = 0; y < png.height; y++)
        for (int x = 0; x < png.width; x++)
            shot.pixels[(size_t)y * png.width + x] = To565(png.pixel(x, y));
    return true;
}

// The opaque pixels of the knob's first frame equal the knob picture's own colour.
inline bool KnobShown(const Shot& shot, const theme::DecodedImage& knob, int x0, int y0) {
    const int width = knob.width / 2;
    if (x0 + width > shot.width || y0 + knob.height > shot.height) return false;
    int opaque = 0;
    for (int y = 0; y < knob.height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t* p = knob.pixel(x, y);
            if (p[3] != 255) continue;
            opaque++;
            if (shot.at(x0 + x, y0 + y) != To565(p)) return false;
        }
    return opaque > 0;
}
