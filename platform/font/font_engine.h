// Inside the font area: faces found through fontconfig, opened with FreeType, and their
// glyphs rendered monochrome and kept in a cache shared by every font. One lock guards
// FreeType and the cache, so any thread may measure and draw.
#pragma once

#include "font/font.h"

#include <memory>
#include <string>
#include <vector>

struct FontMetrics {
    int height = 0; // cell: ascent + descent, the height of a line
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int ave_width = 0;
    int max_width = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
};

// A glyph's pixels: width × height bytes of 0 or 1, rows from the top; (left, top) is
// the top-left pixel's offset from the pen position on the baseline (top upward).
struct Glyph {
    int left = 0, top = 0;
    int width = 0, height = 0;
    int advance = 0;
    std::vector<uint8_t> bits;
};

struct FontData;

// A font for lf, or none when no face can be had.
std::shared_ptr<FontData> FontCreate(const LOGFONTW& lf);
// The font of a DC that has none selected.
std::shared_ptr<FontData> FontDefault();
const FontMetrics& FontMetricsOf(const FontData& font);
std::string FontFileOf(const FontData& font);

// The glyphs of a text, one per UTF-16 unit (the second unit of a surrogate pair holds
// the character; the first is empty).
std::vector<std::shared_ptr<const Glyph>> FontGlyphs(FontData& font, const WCHAR* text, size_t n);
