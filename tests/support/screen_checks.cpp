/*
 * Compares a test phone's screen with what should be on it. A shot is taken through devicectl,
 * read back from PNG and reduced to RGB565; the checks then lay a picture, or a text rendered on
 * the host, over it and return the first pixel that differs, or an empty string. A check that met
 * no opaque or glyph pixel fails too, so an empty expectation cannot pass. Stepping the frozen
 * clock brings the screen to the state a test wants to look at.
 */
#include "screen_checks.h"

#include "common/blend.h"
#include "common/display.h"
#include "common/image.h"
#include "common/tests/test_display.h"
#include "common/text_render.h"
#include "font/font.h"
#include "image_read.h"

#include <cstdlib>
#include <sstream>

// Cuts the low bits off without rounding: (255, 128, 0) becomes the fields 31, 32 and 0, which is
// 0xFC00.
uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b) {
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

bool TakeShot(TestPhone& p, Shot& shot) {
    const std::string file = p.folder + "/shot.png";
    if (TestPhoneCtl(p, {"screenshot", file}) != 0) return false;
    theme::DecodedImage png;
    std::string error;
    if (!theme::read_png(file, png, error)) return false;
    shot.width = png.width;
    shot.height = png.height;
    // The loops below write every element, so a Shot can be filled again from a screenshot of
    // another size.
    shot.pixels.resize((size_t)png.width * png.height);
    for (int y = 0; y < png.height; y++)
        for (int x = 0; x < png.width; x++) {
            const uint8_t* c = png.pixel(x, y);
            shot.pixels[(size_t)y * png.width + x] = Rgb565(c[0], c[1], c[2]);
        }
    return true;
}

// The fields are compared apart because one step of red is 0x0800 in the whole number while one
// step of blue is 1.
static bool Near(uint16_t a, uint16_t b) {
    auto far = [&](int shift, int mask) {
        return std::abs(((a >> shift) & mask) - ((b >> shift) & mask)) > 1;
    };
    return !far(11, 31) && !far(5, 63) && !far(0, 31);
}

static std::string Where(const char* what, int x, int y, uint16_t got, uint16_t want) {
    std::ostringstream s;
    s << what << " at " << x << "," << y << ": 0x" << std::hex << got << " instead of 0x" << want;
    return s.str();
}

std::string CheckPicture(const Shot& shot, const PictureCheck& c) {
    theme::DecodedImage png;
    std::string error;
    if (!theme::read_png(c.png, png, error)) return error;
    // With a PNG 100 wide, source_x 30 and width 0, the 70 columns right of the source corner are
    // checked.
    const int w = c.width ? c.width : png.width - c.source_x;
    const int h = c.height ? c.height : png.height - c.source_y;
    int opaque = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int sx = x + c.x, sy = y + c.y;
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height)
                return "the picture leaves the screen";
            const uint8_t* p = png.pixel(c.source_x + x, c.source_y + y);
            const uint8_t alpha = png.has_alpha ? p[3] : 255;
            // The phone's alpha plane keeps (A + 1) / 8: only 255 is opaque, only below 7
            // fully clear.
            if (alpha == 255) {
                opaque++;
                const uint16_t want =
                    BlendPixel(c.background, Rgb565(p[0], p[1], p[2]), c.alpha, {16, 0x07E0F81F});
                if (shot.at(sx, sy) != want) return Where("picture", sx, sy, shot.at(sx, sy), want);
            } else if (alpha < 7 && c.clear && shot.at(sx, sy) != c.background) {
                return Where("background", sx, sy, shot.at(sx, sy), c.background);
            } else if (alpha >= 7 && c.partial) {
                opaque++;
                // The pixel's own alpha becomes 1 to 31 and is then scaled by the picture's: alpha
                // 127 gives 16, and with c.alpha 16 the blend uses 16 * 16 / 32 = 8.
                const uint32_t a = ((alpha + 1) >> 3) * (uint32_t)c.alpha / 32;
                const uint16_t want =
                    BlendPixel(c.background, Rgb565(p[0], p[1], p[2]), a, {16, 0x07E0F81F});
                if (!Near(shot.at(sx, sy), want))
                    return Where("blended picture", sx, sy, shot.at(sx, sy), want);
            }
        }
    return opaque ? "" : "the picture has no opaque pixels there";
}

static bool Render(Image& text, const TextCheck& c) {
    static Display display;
    if (!display.back_buffer) MakeTestDisplay(display, 480, 800);
    return RenderText(text, display, c.height, c.weight, c.colour, (LPCWSTR)c.text.c_str(),
                      DT_SINGLELINE, 0, 0, 0, 0, c.shadow, c.shadow_offset) &&
           text.pixels;
}

std::pair<int, int> TextSize(const TextCheck& c) {
    Image text;
    if (!Render(text, c)) return {0, 0};
    return {text.width, text.height};
}

std::string CheckText(const Shot& shot, const TextCheck& c) {
    Image text;
    if (!Render(text, c)) return "the text could not be rendered";
    // The top-left pixel is taken as the key colour, which relies on no glyph reaching that
    // corner.
    const WORD key = text.pixels[0];
    // The division drops a half pixel: a text 101 wide on a screen 480 wide starts at 189, and
    // x_offset 5 moves it to 194. The offset plays no part when x is given.
    const int x0 = c.x == -1 ? (shot.width - text.width) / 2 + c.x_offset : c.x;
    int glyph = 0;
    for (int y = 0; y < text.height; y++)
        for (int x = 0; x < text.width; x++) {
            const int sx = x0 + x, sy = c.y + y;
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height)
                return "the text leaves the screen";
            const WORD p = text.pixels[y * text.width + x];
            const uint16_t want = p == key ? c.background : p;
            if (p != key) glyph++;
            // Skipped only after the bounds test, so the text's whole box must lie on the screen
            // even when its key pixels do not count.
            if (p == key && !c.keys) continue;
            if (shot.at(sx, sy) != want)
                return Where(p == key ? "key" : "glyph", sx, sy, shot.at(sx, sy), want);
        }
    return glyph ? "" : "the text has no glyph pixels";
}

bool StepFramesUntil(TestPhone& p, const std::function<bool()>& cond, int max_frames,
                     const std::function<void()>& settle) {
    // With max_frames 2 the condition is checked three times around two steps. A failed clock
    // command ends the loop without another check.
    for (int i = 0; i <= max_frames; i++) {
        if (cond()) return true;
        if (i == max_frames || TestPhoneCtl(p, {"clock", "advance", "66"}) != 0) break;
        if (settle) settle();
    }
    return false;
}
