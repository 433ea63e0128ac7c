// Picture files with known pixels for the tests of the programs that show pictures,
// written straight into a test phone's file system. Colours are exact in RGB565 (each
// channel's low bits repeat its high ones), so a decoded pixel can be compared as it is.
#pragma once

#include "picture_files.h"
#include "test_phone.h"

#include <cstdint>
#include <string>

enum class PictureFormat { Png, Jpeg, Gif, Bmp };

// 0xAARRGGBB of an RGB565 value, exact when decoded back to RGB565.
uint32_t ArgbOf565(uint16_t pixel);

TestPicture SolidTestPicture(unsigned width, unsigned height, uint16_t pixel);
// Four quadrants: top-left, top-right, bottom-left, bottom-right.
TestPicture QuadrantPicture(unsigned width, unsigned height, uint16_t tl, uint16_t tr, uint16_t bl,
                            uint16_t br);
// A background with a size × size square at (x, y).
TestPicture MarkerPicture(unsigned width, unsigned height, uint16_t background, uint16_t marker,
                          unsigned x, unsigned y, unsigned size);
// Every pixel codes its own coordinates: CoordinatePixel(x, y).
TestPicture CoordinatePicture(unsigned width, unsigned height);
// x in the high byte, y in the low byte (both modulo 256).
inline uint16_t CoordinatePixel(unsigned x, unsigned y) {
    return (uint16_t)(((x & 0xFF) << 8) | (y & 0xFF));
}

// The picture as a file of the format at phone_path ("\My Pictures\a.png") on the phone;
// missing folders are made. False when it cannot be written (a GIF takes 255 colours).
bool WritePhonePicture(const TestPhone& phone, const std::string& phone_path,
                       const TestPicture& picture, PictureFormat format);

// Files that pass for pictures by their names but cannot be decoded.
enum class DamagedPicture {
    CutShort,           // a JPEG cut after a third of its bytes
    GarbageAfterHeader, // a PNG's signature and header followed by noise
    ZeroBytes,
    HugeBmpHeader, // a BMP header claiming 20000 x 20000 with no pixels behind it
    TextAsGif,     // plain text named as a GIF
};
bool WriteDamagedPicture(const TestPhone& phone, const std::string& phone_path,
                         DamagedPicture kind);
// The host path of a phone path (".jpg" -> "<phone>/fs/a/b.jpg").
std::string PhoneHostPath(const TestPhone& phone, const std::string& phone_path);
