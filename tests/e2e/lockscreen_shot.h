// Screenshots of the phone for the lock screen's end-to-end tests, and finding the knob
// picture in them.
#pragma once

#include "image_read.h"
#include "lockscreen_phone.h"
#include "screen_checks.h"

#include <cstdint>
#include <string>
#include <vector>

inline uint16_t To565(const uint8_t* rgb) {
    return Rgb565(rgb[0], rgb[1], rgb[2]);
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

struct Knob {
    int x = -1, y = -1, width = 0, height = 0;
};

// The knob where the screen shows it: its picture searched in the bottom bar.
inline Knob FindKnob(const Shot& shot, const theme::DecodedImage& picture) {
    Knob k;
    k.width = picture.width / 2;
    k.height = picture.height;
    for (int y = shot.height - shot.height / 5; y + k.height <= shot.height; y++)
        for (int x = 0; x < shot.width / 2; x++)
            if (KnobShown(shot, picture, x, y)) {
                k.x = x;
                k.y = y;
                return k;
            }
    return k;
}
