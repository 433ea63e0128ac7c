// Checks of what the phone's screen shows: a theme picture or a text at a position in a
// screenshot, and the frozen clock stepped frame by frame until a condition holds.
#pragma once

#include "test_phone.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A screenshot in RGB565, as the screen memory holds it.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    uint16_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

bool TakeShot(TestPhone& p, Shot& shot);
uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b);

// A part of a PNG (source x, y, width, height; 0 width or height: the rest) drawn at
// (x, y): its opaque pixels must show its colour, its clear ones the background (as the
// phone's alpha plane keeps them: 255 opaque, below 7 clear). "" when they do, else where
// they do not.
struct PictureCheck {
    std::string png; // host path
    int x = 0, y = 0;
    uint16_t background = 0;
    int source_x = 0, source_y = 0, width = 0, height = 0;
    int alpha = 32;       // drawn at alpha / 32 over the background
    bool clear = true;    // false: something else is drawn over its clear pixels
    bool partial = false; // also the partly clear pixels, blended, within one step a field
};
std::string CheckPicture(const Shot& shot, const PictureCheck& check);

// A text as the library renders it (a Tahoma of that height and weight in colour
// 0x00BBGGRR on black, optionally shadowed) with its top-left corner at (x, y), or
// centred on the screen when x is -1: its glyph pixels must be there, its key pixels
// must show the background. "" when they do.
struct TextCheck {
    std::u16string text;
    int height = 0, weight = 400;
    uint32_t colour = 0xFFFFFF;
    int x = -1, y = 0;
    int x_offset = 0; // added to the centred x
    uint16_t background = 0;
    bool shadow = false;
    int shadow_offset = 0;
    bool keys = true; // false: only the glyph pixels count (a text over a picture)
};
std::string CheckText(const Shot& shot, const TextCheck& check);
// The size the text renders at (width, height).
std::pair<int, int> TextSize(const TextCheck& check);

// Advances the frozen phone clock by one 66 ms frame at a time, settle() after each step,
// until cond holds (checked before the first step too); false after max_frames.
bool StepFramesUntil(TestPhone& p, const std::function<bool()>& cond, int max_frames,
                     const std::function<void()>& settle = {});
