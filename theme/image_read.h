// Decoders for the generated pictures, used by the theme test and the contact sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace theme {

struct DecodedImage {
    int width = 0;
    int height = 0;
    bool has_alpha = false;    // the file carries an alpha channel
    std::vector<uint8_t> rgba; // width x height pixels, straight (not premultiplied) alpha

    const uint8_t* pixel(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Each returns false with a readable reason when the file is missing or not a valid picture.
bool read_png(const std::string& path, DecodedImage& image, std::string& error);
bool read_jpeg(const std::string& path, DecodedImage& image, std::string& error);

// By extension: .jpg is JPEG, anything else PNG.
bool read_picture(const std::string& path, DecodedImage& image, std::string& error);

} // namespace theme
