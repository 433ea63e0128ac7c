// One input of the picture loaders' fuzz target, run the same way by the fuzzer and by the
// test that replays its findings. Byte 0 chooses the decoder (its signature is put in
// front unless the file has it), byte 1 the fit mode, the box and the keep flag; the rest
// is the file.
#pragma once

#include "common/display.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the file under fs (the host folder of the phone's "\"), then loads it as a still
// picture and as an animated GIF. False when the file could not be written.
bool RunImageInput(const std::string& fs, const Display& display, const uint8_t* data, size_t size);
