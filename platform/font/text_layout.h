// DrawTextW's layout: prefixes, line breaks, word wrapping and ellipses, on the widths
// of the characters alone (no drawing), so it can be tested by itself.
#pragma once

#include "base/types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct LayoutLine {
    std::u16string text; // as drawn, "..." included
    int width = 0;
    int underline = -1; // the character to underline (a "&x" prefix), or -1
};

// The width of each UTF-16 unit of a text.
typedef std::function<std::vector<int>(std::u16string_view)> AdvanceFn;

// The lines of text in a box box_width wide, by the DT_ flags of format.
std::vector<LayoutLine> LayoutText(std::u16string_view text, UINT format, int box_width,
                                   const AdvanceFn& advances);
