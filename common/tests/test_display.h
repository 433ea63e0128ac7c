// A Display with a back buffer and no screen, for the drawing tests: the layout the raw
// buffer and DirectDraw modes use (rows of the unturned screen, steps 2 and 2w).
#pragma once

#include "common/display.h"

#include <cstdlib>
#include <cstring>
#include <vector>

inline void MakeTestDisplay(Display& d, LONG w, LONG h, BYTE turn = 0,
                            BYTE mode = DisplayModeRawBuffer) {
    free(d.back_buffer);
    d.mode = mode;
    d.screen_width = w;
    d.screen_height = h;
    d.x_step = 2;
    d.y_step = 2 * w;
    d.pixel_count = (DWORD)(w * h);
    d.back_buffer_bytes = (DWORD)(w * h * 2);
    d.back_buffer = (WORD*)calloc((size_t)w * h, 2);
    ComputeDisplayOrigins(d);
    ApplyRotationGeometry(d, turn);
}

// The back-buffer pixel at logical (x, y), found through the logical steps.
inline WORD& LogicalPixel(Display& d, LONG x, LONG y) {
    return *(WORD*)(d.current_origin + x * d.logical_x_step + y * d.logical_y_step);
}

// The back-buffer pixel at physical column x, row y of the unturned screen.
inline WORD& PhysicalPixel(Display& d, LONG x, LONG y) {
    return d.back_buffer[y * d.screen_width + x];
}

constexpr WORD kWhite = 0xFFFF, kBlack = 0, kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

inline void FieldsOf(WORD p, int& r, int& g, int& b) {
    r = p >> 11;
    g = (p >> 5) & 63;
    b = p & 31;
}

// An Image of w × h with the given pixels (row after row; one value: all of them) and,
// when given, an alpha plane. False when it cannot be made.
inline bool FillImage(Image& i, LONG w, LONG h, std::vector<WORD> px,
                      std::vector<BYTE> alpha = {}) {
    Display d;
    if (!CreateBlankImage(i, d, w, h, 0, !alpha.empty(), 0)) return false;
    if (px.size() == 1) px.assign((size_t)w * h, px[0]);
    if (alpha.size() == 1) alpha.assign((size_t)w * h, alpha[0]);
    if (px.size() != (size_t)w * h || (!alpha.empty() && alpha.size() != (size_t)w * h))
        return false;
    memcpy(i.pixels, px.data(), px.size() * 2);
    if (!alpha.empty()) memcpy(i.alpha, alpha.data(), alpha.size());
    return true;
}
