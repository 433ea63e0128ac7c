// The two text renderers of the lock screen's labels, chosen once at start-up by the
// TextShadow setting: the common library's plain text, or the text over a soft dark halo
// (an alpha plane with the text at 32 and the halo up to 14 or 16).
#pragma once

#include "common/display.h"
#include "common/image.h"

typedef BOOL (*LabelTextRenderer)(Image& image, LONG height, LONG weight, COLORREF colour,
                                  LPCWSTR text, UINT flags, LONG box_width, LONG box_height,
                                  LONG extra_width, COLORREF background);
typedef BOOL (*LabelTextFontRenderer)(Image& image, HFONT font, COLORREF colour, LPCWSTR text,
                                      UINT flags, LONG box_width, LONG box_height, LONG extra_width,
                                      COLORREF background);

// The four targets; they draw in the lock screen's Display and read its TextShadow.
BOOL RenderTextPlain(Image& image, LONG height, LONG weight, COLORREF colour, LPCWSTR text,
                     UINT flags, LONG box_width, LONG box_height, LONG extra_width,
                     COLORREF background);
BOOL RenderTextPlainWithFont(Image& image, HFONT font, COLORREF colour, LPCWSTR text, UINT flags,
                             LONG box_width, LONG box_height, LONG extra_width,
                             COLORREF background);
BOOL RenderTextShadowed(Image& image, LONG height, LONG weight, COLORREF colour, LPCWSTR text,
                        UINT flags, LONG box_width, LONG box_height, LONG extra_width,
                        COLORREF background);
BOOL RenderTextShadowedWithFont(Image& image, HFONT font, COLORREF colour, LPCWSTR text, UINT flags,
                                LONG box_width, LONG box_height, LONG extra_width,
                                COLORREF background);

// One text as the halo renderer lays it out: the caller's font and DrawText box.
struct HaloText {
    HFONT font;
    LPCWSTR text;
    UINT flags;
    LONG box_width, box_height, extra_width;
    COLORREF background;
};

// The text in colour over its halo for shadow style 1 (soft) or any other value (wide),
// with the unit m (at least 1) and the near-black second layer.
BOOL RenderWithHalo(Image& image, const Display& display, BYTE style, LONG m, COLORREF second_layer,
                    const HaloText& text, COLORREF colour);
