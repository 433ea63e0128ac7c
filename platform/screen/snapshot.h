// What the screen shows, for tests and for people: the user view at the current
// orientation (or the native memory) as RGB565 rows, and as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels; // RGB565, row after row from the top
};

// False without a phone.
bool ScreenUserSnapshot(ScreenPicture* picture);
bool ScreenNativeSnapshot(ScreenPicture* picture);
// Writes the picture as an 8-bit RGB PNG; false with a reason in error.
bool ScreenWritePng(const ScreenPicture& picture, const std::string& path, std::string* error);
